// The thumbnail grid: pictures made by ImageMagick's convert, shown with
// their names and sizes; clicks, removal, the path limit, and a loader
// that never holds up the user-interface thread.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "gui_test.h"
#include "locale/locale_manager.h"
#include "platform/path.h"
#include "platform/process.h"
#include "ui/controls/thumbnail_control.h"
#include "ui/core/wx_text.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// Lets decodes through one at a time once opened; counts them.
struct Gate {
    // Guards open and entered. finished is atomic instead, so a test can read it without the lock.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int entered = 0;
    std::atomic<int> finished{0};
    // The returned function holds the gate's address, so the gate must outlive any loader thread
    // that runs it.
    picture::ThumbnailLoader::Decoder Decoder() {
        return [this](const picture::ThumbnailRequest& r) {
            {
                std::unique_lock<std::mutex> lock(m);
                ++entered;
                cv.notify_all();
                // Waiting gives the mutex up, so Entered and Open can be called from the test's
                // thread while a decode is held here. open is never set back, so after Open the
                // held decode and all later ones pass without stopping.
                cv.wait(lock, [&] { return open; });
            }
            // The answer is made up without reading r's file, so paths used with this decoder need
            // not exist. The button and the box size are copied from the request; the size is
            // fixed at 40 x 30.
            picture::ThumbnailPicture p;
            p.button = r.button;
            p.width = 40;
            p.height = 30;
            p.bpp = 24;
            p.boxWidth = r.boxWidth;
            p.boxHeight = r.boxHeight;
            ++finished;
            return p;
        };
    }
    int Entered() {
        std::lock_guard<std::mutex> lock(m);
        return entered;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m);
        open = true;
        cv.notify_all();
    }
};

class ThumbnailGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.ok());
        frame_ = new wxFrame(nullptr, wxID_ANY, "thumbnail grid", wxDefaultPosition, wxSize(700, 520));
        frame_->Show();
        ui_test::Pump(50);
    }
    void TearDown() override {
        gate_.Open();  // a grid still waiting on its decoder can end
        // Destroying the frame takes the grid with it. The pump lets that happen now, while gate_
        // and texts_, which the grid may still use, are alive.
        frame_->Destroy();
        ui_test::Pump(50);
    }
    // By default the real decoder is used, which needs real files. Tests about clicks, layout and
    // threads pass the gate's decoder instead.
    CThumbNailControl* MakeGrid(picture::ThumbnailLoader::Decoder decoder = picture::DecodeThumbnailPicture) {
        grid_ = new CThumbNailControl(frame_, wxID_ANY, texts_, wxPoint(0, 0), frame_->GetClientSize(),
                                      std::move(decoder));
        ui_test::Pump(50);
        // Has to come before any path is added, because a change of size drops the buttons already
        // there.
        grid_->SetThumbnailSize(120, 120);
        return grid_;
    }
    std::wstring Path(const std::string& name) {
        return platform::FromNativePath(folder_.path() + "/" + name);
    }
    // convert <args...> <folder>/<name>
    std::wstring Convert(const std::string& name, std::vector<std::string> args) {
        platform::ProcessCommand command;
        command.program = platform::FindOnPath("convert");
        command.args = std::move(args);
        // convert expects the output file last and chooses the format by its extension, so the
        // name alone decides the type written.
        command.args.push_back(folder_.path() + "/" + name);
        const auto result = platform::RunProcess(command, 60s);
        // EXPECT and not ASSERT, because googletest's fatal checks can only be used in functions
        // that return void.
        EXPECT_TRUE(result.exited && result.exitCode == 0) << name;
        return Path(name);
    }
    // The tests pick pictures out by position (0, 2, 4, 8, 9 and 10), so a new one belongs at the
    // end, and the count of 12 must be changed with it.
    std::vector<std::wstring> TwelvePictures() {
        return {
            Convert("sunset.jpg", {"-size", "640x480", "gradient:orange-purple"}),
            Convert("meadow.png", {"-size", "300x300", "radial-gradient:yellow-green"}),
            Convert("tower.bmp", {"-size", "200x400", "gradient:skyblue-navy"}),
            Convert("banner.tif",
                    {"-size", "500x120", "gradient:white-red", "-rotate", "90", "-rotate", "-90"}),
            Convert("palette.gif", {"-size", "160x120", "plasma:fractal", "-seed", "3", "-colors", "16"}),
            Convert("badge.tga", {"-size", "64x64", "radial-gradient:white-blue"}),
            Convert("scan.pcx", {"-size", "320x240", "pattern:checkerboard"}),
            Convert("grey_levels.png", {"-size", "256x100", "gradient:black-white", "-type", "Grayscale"}),
            Convert("tiny.png", {"-size", "24x24", "xc:crimson"}),
            Convert("mono.bmp", {"-size", "120x90", "pattern:hexagons", "-monochrome"}),
            Convert("a_rather_long_picture_name.jpg", {"-size", "1024x768", "gradient:teal-gold"}),
            Convert("lake.webp", {"-size", "400x300", "gradient:lightblue-darkblue"}),
        };
    }
    // Gives null when no button has the path, so callers must ask for a path they have added.
    CThumbnailButton* ButtonOf(const std::wstring& path) {
        for (CThumbnailButton* b : grid_->Buttons())
            if (b->GetPath() == path) return b;
        return nullptr;
    }
    // Hands the event straight to the window's handler, which has run by the time this returns.
    // The real pointer doesn't move, so a test must send the motion and leave events itself.
    static void Mouse(wxWindow* w, wxEventType type) {
        wxMouseEvent e(type);
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }

    platform::TempFolder folder_{"thumbgrid"};
    locale::LocaleManager texts_{L"/nonexistent"};
    Gate gate_;
    // The frame owns the grid as its child window; both pointers here are plain and delete
    // nothing.
    wxFrame* frame_ = nullptr;
    CThumbNailControl* grid_ = nullptr;
};

TEST_F(ThumbnailGridTest, PicturesOfSeveralTypesShowWithNamesAndSizes) {
    const auto pictures = TwelvePictures();
    MakeGrid();
    // Each column takes the 120 pixels of a thumbnail and a gap of 4.
    EXPECT_EQ(grid_->Columns(), grid_->GetClientSize().x / 124);
    for (const auto& p : pictures) grid_->AddPath(p, true, true);
    grid_->AddPath(Path("bank.qfx"), true, true);  // no picture type: never a button
    EXPECT_EQ(grid_->Buttons().size(), pictures.size());
    // The refused .qfx path is not counted either.
    EXPECT_EQ(grid_->PathsAdded(), 12);
    grid_->StartLoaderThread();
    // Waits only for buttons that begin above the lower edge. Those further down are not loaded
    // until they are scrolled to, so waiting for them here could run into the time limit.
    ASSERT_TRUE(ui_test::PumpUntil(
        [&] {
            for (CThumbnailButton* b : grid_->Buttons())
                if (b->IsShown() && b->GetRect().GetTop() < grid_->GetClientSize().y && !b->Tried())
                    return false;
            return true;
        },
        60000));

    EXPECT_EQ(ButtonOf(pictures[0])->PropertiesText(), L"640 x 480 24 bit");
    // The height is the limit: 67 * 640 / 480 = 89.3, cut to 89, which still fits the width of 90.
    EXPECT_EQ(ButtonOf(pictures[0])->BoxSize(), wxSize(89, 67)) << "90 x 70 box: capped at 67, shape kept";
    // The 200 x 400 picture is limited by its height too: 67 / 2 = 33.5, cut to 33.
    EXPECT_EQ(ButtonOf(pictures[2])->BoxSize(), wxSize(33, 67));
    EXPECT_EQ(ButtonOf(pictures[4])->PictureBpp(), 4u);  // 16 colours
    EXPECT_EQ(ButtonOf(pictures[8])->BoxSize(), wxSize(24, 24)) << "a small picture is not enlarged";
    EXPECT_EQ(ButtonOf(pictures[9])->PictureBpp(), 1u);
    EXPECT_EQ(ButtonOf(pictures[10])->GetTitle(), L"a_rather_long_picture_name.jpg");
    for (CThumbnailButton* b : grid_->Buttons()) {
        EXPECT_EQ(b->GetCursor().IsOk(), true);
        EXPECT_EQ(b->GetSize(), wxSize(120, 120));
    }
    // Placed in rows of the columns that fit, 4 pixels apart.
    EXPECT_EQ(grid_->Buttons()[0]->GetPosition(), wxPoint(4, 4));
    EXPECT_EQ(grid_->Buttons()[1]->GetPosition(), wxPoint(128, 4));
    const int columns = grid_->Columns();
    // The button at index columns is the first of the second row, one step of 124 below the first.
    EXPECT_EQ(grid_->Buttons()[columns]->GetPosition(), wxPoint(4, 128));
    // Rounds up, so a last row that is only partly filled counts: with 5 columns, 16 / 5 gives 3
    // rows.
    EXPECT_EQ(grid_->Rows(), (12 + columns - 1) / columns);
    ui_test::Pump(200);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "thumbnail_grid").empty());
    // One selected, one under the mouse.
    CThumbnailButton* chosen = grid_->Buttons()[1];
    Mouse(chosen, wxEVT_MOTION);
    Mouse(chosen, wxEVT_LEFT_DOWN);
    Mouse(chosen, wxEVT_LEFT_UP);
    // The button is released before the mouse leaves, so what stays for the screenshot is the
    // selection without the hover.
    Mouse(chosen, wxEVT_LEAVE_WINDOW);
    Mouse(grid_->Buttons()[2], wxEVT_MOTION);
    ui_test::Pump(200);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "thumbnail_grid_selected_and_hovered").empty());
    Mouse(grid_->Buttons()[2], wxEVT_LEAVE_WINDOW);

    // A lower grid: the wheel brings the lower rows in; they are loaded too.
    grid_->SetSize(grid_->GetSize().x, 250);
    ui_test::Pump(50);
    grid_->RecalcScrollBars();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // Forty notches of 120 in one event; a negative rotation turns the wheel towards the user,
    // which scrolls down.
    wheel.m_wheelRotation = -120 * 40;
    wheel.m_wheelDelta = 120;
    grid_->GetEventHandler()->ProcessEvent(wheel);
    // The offset is zero or below: it falls as the content moves up.
    EXPECT_LT(grid_->VerticalOffset(), 0);
    // No button is left out this time. The upper ones were tried during the first wait, and the
    // wheel has brought the rest into view.
    ASSERT_TRUE(ui_test::PumpUntil(
        [&] {
            for (CThumbnailButton* b : grid_->Buttons())
                if (!b->Tried()) return false;
            return true;
        },
        60000));
    ui_test::Pump(200);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "thumbnail_grid_scrolled").empty());
}

TEST_F(ThumbnailGridTest, HoverAndClicksSelectMoveAndPostThePathToTheTopWindow) {
    // The loader thread is never started here, so the gate stays unused and the paths need no
    // files.
    MakeGrid(gate_.Decoder());
    for (const char* name : {"one.png", "two.jpg", "three.gif"}) grid_->AddPath(Path(name), false, true);
    std::vector<std::wstring> left, right;
    // Bound to the frame and not to the button or the grid, which shows that the event arrives at
    // the top window with the path as its string.
    frame_->Bind(EVT_THUMBNAIL_LCLICKED, [&](wxCommandEvent& e) { left.push_back(FromWx(e.GetString())); });
    frame_->Bind(EVT_THUMBNAIL_RCLICKED, [&](wxCommandEvent& e) { right.push_back(FromWx(e.GetString())); });
    CThumbnailButton* b = grid_->Buttons()[1];
    const wxPoint home = b->GetPosition();

    Mouse(b, wxEVT_MOTION);
    EXPECT_TRUE(b->IsHovered());
    // Hovering lifts the button by 2 pixels up and to the left.
    EXPECT_EQ(b->GetPosition(), home - wxPoint(2, 2));
    Mouse(b, wxEVT_MOTION);  // already tracked: stays
    EXPECT_EQ(b->GetPosition(), home - wxPoint(2, 2));
    Mouse(b, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(left.empty()) << "posted, not sent";
    ui_test::Pump(20);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], Path("two.jpg"));
    Mouse(b, wxEVT_LEFT_DOWN);  // still pressed: no second toggle, but announced
    EXPECT_TRUE(b->IsSelected());
    Mouse(b, wxEVT_LEFT_UP);
    Mouse(b, wxEVT_LEFT_DCLICK);  // swallowed
    EXPECT_TRUE(b->IsSelected());
    Mouse(b, wxEVT_LEFT_DOWN);
    EXPECT_FALSE(b->IsSelected());
    Mouse(b, wxEVT_LEFT_UP);
    Mouse(b, wxEVT_RIGHT_DOWN);
    // A right click puts the lifted button back in its place at once.
    EXPECT_EQ(b->GetPosition(), home);
    Mouse(b, wxEVT_LEAVE_WINDOW);  // pressed: stays where the right click put it
    EXPECT_EQ(b->GetPosition(), home);
    EXPECT_FALSE(b->IsHovered());
    ui_test::Pump(20);
    // One for each of the three left presses, the repeated one included; the double click posted
    // nothing.
    EXPECT_EQ(left.size(), 3u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0], Path("two.jpg"));

    // A plain hover with no press: the button is lifted, and leaving brings it back.
    Mouse(b, wxEVT_MOTION);
    Mouse(b, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(b->GetPosition(), home);
}

TEST_F(ThumbnailGridTest, RemoveSelectedRearrangesAndRemoveAllEmptiesEverything) {
    MakeGrid(gate_.Decoder());
    std::vector<std::wstring> paths;
    for (int i = 0; i < 8; ++i) paths.push_back(Path("p" + std::to_string(i) + ".png"));
    for (const auto& p : paths) grid_->AddPath(p, false, true);
    // The first, a middle and the last button. Selecting removes nothing, so the indexes stay good
    // through the loop.
    for (int i : {0, 3, 7}) {
        CThumbnailButton* b = grid_->Buttons()[i];
        Mouse(b, wxEVT_MOTION);
        Mouse(b, wxEVT_LEFT_DOWN);
        Mouse(b, wxEVT_LEFT_UP);
        Mouse(b, wxEVT_LEAVE_WINDOW);
    }
    grid_->RemoveSelected();
    ASSERT_EQ(grid_->Buttons().size(), 5u);
    const std::wstring kept[] = {paths[1], paths[2], paths[4], paths[5], paths[6]};
    // The buttons left keep the order in which they were added.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(grid_->Buttons()[i]->GetPath(), kept[i]);
    EXPECT_EQ(grid_->Buttons()[0]->GetPosition(), wxPoint(4, 4));
    // Checked before any events are pumped, so the windows have to be gone when RemoveSelected
    // returns.
    EXPECT_EQ(grid_->GetChildren().size(), 5u) << "removed buttons are destroyed";

    grid_->AddPath(Path("extra.png"), false, false);
    grid_->RemoveAll();
    EXPECT_TRUE(grid_->Buttons().empty());
    EXPECT_EQ(grid_->PathsAdded(), 0);
    // A load still queued would refer to a button that no longer exists, so the queue has to be
    // emptied along with the buttons.
    EXPECT_EQ(grid_->QueuedLoads(), 0u);
    ui_test::Pump(20);
    EXPECT_TRUE(grid_->GetChildren().empty());

    // A new size drops the buttons too, windows and all.
    for (const auto& p : paths) grid_->AddPath(p, false, false);
    grid_->SetThumbnailSize(80, 80);
    ui_test::Pump(20);
    EXPECT_TRUE(grid_->GetChildren().empty());
    EXPECT_EQ(grid_->PathsAdded(), 0);
    // The step follows the new size: 80 and the gap of 4.
    EXPECT_EQ(grid_->Columns(), grid_->GetClientSize().x / 84);

    grid_->FitToParent(0, 600, 700);
    // The width leaves 6 pixels on either side: 600 - 12 = 588.
    EXPECT_EQ(grid_->GetRect(), wxRect(6, 6, 588, 380));
}

TEST_F(ThumbnailGridTest, PathsBeyondTheLimitOnlyWait) {
    MakeGrid(gate_.Decoder());
    for (int i = 0; i < CThumbNailControl::kMaxPaths + 3; ++i)
        grid_->AddPath(Path("n" + std::to_string(i) + ".bmp"), false, false);
    EXPECT_EQ(grid_->Buttons().size(), static_cast<std::size_t>(CThumbNailControl::kMaxPaths));
    EXPECT_EQ(grid_->PendingPaths().size(), 3u);
    // The names count from 0, so n1000 is the path after the first thousand; waiting paths keep
    // their order.
    EXPECT_EQ(grid_->PendingPaths()[0], Path("n1000.bmp"));
    // The waiting paths are counted as added although they have no buttons.
    EXPECT_EQ(grid_->PathsAdded(), CThumbNailControl::kMaxPaths + 3);
    // The paths were added with both flags false, so the test arranges the buttons and sets the
    // scroll bars itself before it measures them.
    grid_->Arrange();
    grid_->RecalcScrollBars();
    const int rows = (CThumbNailControl::kMaxPaths + grid_->Columns() - 1) / grid_->Columns();
    EXPECT_EQ(grid_->Rows(), rows);
    // The part of the content that doesn't fit. With 5 columns there are 200 rows, so the content
    // is 200 * 124 + 8 = 24808 pixels high.
    const int overflow = rows * 124 + 8 - grid_->GetClientSize().y;
    // A wxWidgets scroll bar travels over its range less its thumb. 1.25 less 0.25 leaves the
    // overflow and 14 pixels more, give or take the rounding, so the last row can be reached.
    EXPECT_EQ(grid_->GetScrollRange(wxVERTICAL), static_cast<int>((overflow + 14) * 1.25));
    EXPECT_EQ(grid_->GetScrollThumb(wxVERTICAL), static_cast<int>((overflow + 14) * 0.25));
    EXPECT_EQ(grid_->HorizontalOffset(), 0);
}

// Every decoding is held while the user scrolls: the window keeps handling
// its events, and only what is in view waits for the loader.
TEST_F(ThumbnailGridTest, ScrollingStaysLiveWhileLoadsArePending) {
    MakeGrid(gate_.Decoder());
    for (int i = 0; i < 60; ++i) grid_->AddPath(Path("s" + std::to_string(i) + ".png"), false, true);
    grid_->StartLoaderThread();
    // Once one decode has entered, the loader is known to be held in the gate, and what follows is
    // measured in that state.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return gate_.Entered() == 1; }, 20000));
    const std::size_t firstView = grid_->LoadsInFlight();
    EXPECT_GT(firstView, 0u);
    EXPECT_LT(firstView, 60u) << "only the visible buttons are asked for";

    const int pageBefore = grid_->VerticalOffset();
    int handled = 0;
    // Sixty pages are far more than the rows need, so the grid ends at its bottom whatever the
    // window's exact height.
    for (int step = 0; step < 60; ++step) {
        wxScrollWinEvent down(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
        grid_->GetEventHandler()->ProcessEvent(down);
        // Posted to the grid's own event queue, so it runs only if the user-interface thread comes
        // back to its loop.
        grid_->CallAfter([&] { ++handled; });
        ui_test::Pump(5);
    }
    EXPECT_EQ(handled, 60) << "posted work ran while the decoder was held";
    EXPECT_LT(grid_->VerticalOffset(), pageBefore);
    EXPECT_EQ(gate_.finished.load(), 0);
    EXPECT_EQ(grid_->LoadsReceived(), 0);
    // The buttons now in view are the ones asked for; the first ones left.
    CThumbnailButton* last = grid_->Buttons().back();
    EXPECT_LT(last->GetRect().GetTop(), grid_->GetClientSize().y);

    gate_.Open();
    ASSERT_TRUE(ui_test::PumpUntil([&] { return last->Tried(); }, 20000));
    EXPECT_TRUE(last->IsLoaded());
    // With five columns this button is in the sixth row, below the first view and above the last
    // one. Its request was dropped while the decoder was held.
    EXPECT_FALSE(grid_->Buttons()[25]->Tried()) << "scrolled past before its turn: not loaded";
}

TEST_F(ThumbnailGridTest, DestroyingTheGridWhileADecodeRunsJoinsTheLoader) {
    MakeGrid(gate_.Decoder());
    for (int i = 0; i < 10; ++i) grid_->AddPath(Path("d" + std::to_string(i) + ".png"), false, true);
    grid_->StartLoaderThread();
    // Destroying the grid before a decode has begun would leave nothing to wait for, so the test
    // first makes sure one is held.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return gate_.Entered() == 1; }, 20000));
    std::atomic<bool> destroying{false};
    // Destroy blocks this thread until the held decode ends, so another thread has to open the
    // gate.
    std::thread opener([&] {
        while (!destroying.load()) std::this_thread::yield();
        std::this_thread::sleep_for(50ms);  // the destructor is waiting by now, most likely
        gate_.Open();
    });
    // Must be set before Destroy: otherwise the opener would never open the gate, and Destroy
    // would never return.
    destroying = true;
    // The grid is a child window, so wxWidgets deletes it within this call and doesn't wait for
    // the event loop as it does with a frame.
    grid_->Destroy();
    grid_ = nullptr;
    EXPECT_EQ(gate_.finished.load(), 1) << "the destructor waited for the decoding";
    opener.join();
    ui_test::Pump(50);  // the finished decoding was handed to no one
    // The gate is open by now, yet no further decode has begun: the other nine requests went with
    // the grid.
    EXPECT_EQ(gate_.Entered(), 1);
}

}  // namespace
}  // namespace ui
