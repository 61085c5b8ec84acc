/*
 * Checks a preview control that decodes pictures in the background and a window that shows one
 * picture modally. A request is decoded off the main thread and its result is posted back, so
 * loaded events arrive only while the test pumps the event loop. The tests use that gap: Hold,
 * Release, WaitStarted and WaitFinished fix how far the decoder has got, and pumping decides when
 * a result is handled. Which picture won is read from the pixels of the control's picture.
 */
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "generated_pictures.h"
#include "picture/ui/dib_static.h"
#include "picture/ui/preview_dlg.h"
#include "picture_ui_support.h"

namespace picture {
namespace {

// A frame that holds one preview control and counts its loaded events.
class PreviewHost {
public:
    explicit PreviewHost(std::shared_ptr<picture_test::TestDecoder> decoder, wxSize size = wxSize(200, 150)) {
        frame = new wxFrame(nullptr, wxID_ANY, "preview host", wxPoint(40, 40), wxSize(260, 220));
        auto* panel = new wxPanel(frame);
        control = new CDIBStatic(panel, 1104, wxPoint(10, 10), size, decoder);
        // Command events travel up from a control to its parent, so a handler on the panel
        // receives those of the control.
        panel->Bind(EVT_PREVIEW_LOADED, [this](wxCommandEvent& e) {
            loaded.push_back({e.GetInt(), e.GetExtraLong()});
        });
        frame->Show();
        ui_test::Pump(50);
    }
    // Destroy only queues a top-level window for deletion. The pump lets the deletion happen while
    // this object still exists, since the panel's handler writes to `loaded` through it.
    ~PreviewHost() {
        frame->Destroy();
        ui_test::Pump(20);
    }
    wxFrame* frame;
    CDIBStatic* control;
    // One entry per event: GetInt, which is 1 for a picture and 0 for a failed load, then the
    // packed number from GetExtraLong.
    std::vector<std::pair<int, long>> loaded;
};

// Rows follow each other without padding, three bytes to a pixel: in a picture 200 wide, pixel
// (100, 75) starts at byte (75 * 200 + 100) * 3 = 45300. Nothing checks the range, so the picture
// must not be empty and x and y must lie inside it.
std::array<int, 3> PixelAt(const PreviewImage& p, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* px = &p.rgb[(std::size_t{y} * p.width + x) * 3];
    return {px[0], px[1], px[2]};
}

TEST(PreviewControl, QuickRequestsShowOnlyTheLastFile) {
    auto decoder = std::make_shared<picture_test::TestDecoder>();
    decoder->Add(L"red.png", picture_test::Plain(40, 30, 255, 0, 0));
    decoder->Add(L"green.png", picture_test::Plain(40, 30, 0, 255, 0));
    decoder->Add(L"blue.png", picture_test::Plain(40, 30, 0, 0, 255));
    PreviewHost host(decoder);
    // Red keeps the loader busy until it is released, so green and blue are both requested during
    // its decode. By then red and green are out of date, and only blue may report.
    decoder->Hold(L"red.png");
    host.control->RequestImage(L"red.png");
    ASSERT_TRUE(decoder->WaitStarted(1));
    host.control->RequestImage(L"green.png");
    host.control->RequestImage(L"blue.png");
    decoder->Release(L"red.png");
    ASSERT_TRUE(ui_test::PumpUntil([&] { return !host.loaded.empty(); }));
    // Leaves time for a late event of red or green; without it the count of one would prove
    // little.
    ui_test::Pump(100);
    ASSERT_EQ(host.loaded.size(), 1u);
    EXPECT_EQ(host.loaded[0].first, 1);
    // Two numbers share one long, 72 in the low 16 bits and 72 from bit 16 up: 72 + 72 * 65536 =
    // 4718664.
    EXPECT_EQ(host.loaded[0].second, 72 | (72 << 16));
    EXPECT_EQ(PixelAt(host.control->picture(), 99, 74), (std::array<int, 3>{0, 0, 255}));
}

TEST(PreviewControl, AResultOvertakenOnTheWayIsDroppedWithoutAnEvent) {
    auto decoder = std::make_shared<picture_test::TestDecoder>();
    decoder->Add(L"first.png", picture_test::Plain(40, 30, 255, 0, 0));
    decoder->Add(L"second.png", picture_test::Plain(40, 30, 0, 255, 0));
    PreviewHost host(decoder);
    host.control->RequestImage(L"first.png");
    ASSERT_TRUE(decoder->WaitFinished(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // its result is posted, not yet handled
    // The second decode is held so that it cannot deliver during the pump. Anything that arrived
    // in that time could only be the overtaken first result.
    decoder->Hold(L"second.png");
    host.control->RequestImage(L"second.png");
    ui_test::Pump(100);
    EXPECT_TRUE(host.loaded.empty());
    EXPECT_TRUE(host.control->picture().empty());
    decoder->Release(L"second.png");
    ASSERT_TRUE(ui_test::PumpUntil([&] { return !host.loaded.empty(); }));
    EXPECT_EQ(host.loaded.size(), 1u);
    EXPECT_EQ(PixelAt(host.control->picture(), 99, 74), (std::array<int, 3>{0, 255, 0}));
}

TEST(PreviewControl, AFailedLoadReportsAndKeepsThePicture) {
    auto decoder = std::make_shared<picture_test::TestDecoder>();
    decoder->Add(L"red.png", picture_test::Plain(40, 30, 255, 0, 0));
    PreviewHost host(decoder);
    ASSERT_TRUE(host.control->LoadFile(L"red.png"));
    EXPECT_FALSE(host.control->LoadFile(L"missing.png"));
    host.control->RequestImage(L"missing.png");
    ASSERT_TRUE(ui_test::PumpUntil([&] { return !host.loaded.empty(); }));
    // LoadFile answers by its return value, RequestImage by an event. A first entry of 0 also
    // shows that the successful LoadFile sent no event, as that would have put a 1 in front.
    EXPECT_EQ(host.loaded[0].first, 0);
    EXPECT_EQ(PixelAt(host.control->picture(), 99, 74), (std::array<int, 3>{255, 0, 0}));
}

TEST(PreviewControl, SmallPicturesAreCentredOnTheCanvasColour) {
    picture_test::ResetOptions();
    auto& o = app::AppOptions::Instance();
    auto decoder = std::make_shared<picture_test::TestDecoder>();
    PreviewHost host(decoder, wxSize(202, 152));  // a 200 x 150 target
    struct Case {
        bool useCanvas;
        PreviewImage picture;
        std::array<int, 3> corner;
        double scaleX, scaleY;
    };
    // The scales are target size over source size for each axis, not the factor used for drawing:
    // 200 / 20 = 10 and 150 / 10 = 15, or 200 / 800 = 0.25 and 150 / 200 = 0.75. The 800 x 200
    // picture is drawn 200 x 50, in rows 50 to 99, so pixel (0, 0) lies in a band and (100, 75) in
    // the picture.
    const Case cases[] = {
        {false, picture_test::Plain(20, 10, 0, 0, 0), {255, 255, 255}, 10.0, 15.0},
        {true, picture_test::Plain(20, 10, 0, 0, 0), {10, 200, 30}, 10.0, 15.0},
        // Larger: shrunk to the width, bands of canvas colour above and below.
        {true, picture_test::Plain(800, 200, 0, 0, 0), {10, 200, 30}, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        o.m_useCanvas = c.useCanvas ? 1 : 0;
        // Set even when the canvas is off, so the white corner of the first case shows that the
        // colour is then ignored.
        o.m_canvasColour = app::Rgb(10, 200, 30);
        host.control->SetImage(c.picture);
        const PreviewImage& shown = host.control->picture();
        ASSERT_EQ(shown.width, 200u);
        ASSERT_EQ(shown.height, 150u);
        EXPECT_EQ(PixelAt(shown, 0, 0), c.corner);
        EXPECT_EQ(PixelAt(shown, 100, 75), (std::array<int, 3>{0, 0, 0}));
        EXPECT_DOUBLE_EQ(host.control->scaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(host.control->scaleY(), c.scaleY);
        EXPECT_EQ(host.control->sourceSize(), wxSize(c.picture.width, c.picture.height));
    }
    // The options are one record shared by the whole process, so the canvas settings would
    // otherwise carry over into later tests.
    picture_test::ResetOptions();
}

TEST(PreviewControl, PaintingUsesTheCachedTransformUntilRefresh) {
    auto decoder = std::make_shared<picture_test::TestDecoder>();
    PreviewHost host(decoder);
    host.control->SetImage(picture_test::Generated(120, 90));
    host.control->Update();
    ui_test::Pump(50);
    const int afterFirstPaint = decoder->transforms();
    EXPECT_EQ(afterFirstPaint, 1);
    for (int i = 0; i < 3; ++i) {
        // The qualified call bypasses the control's own Refresh: the area is repainted, but the
        // cached result stays.
        host.control->wxWindow::Refresh();  // a plain repaint, e.g. after being covered
        host.control->Update();
    }
    ui_test::Pump(50);
    EXPECT_EQ(decoder->transforms(), afterFirstPaint);
    // The control's own Refresh drops the cached result, so the next paint transforms once more
    // and the count goes from 1 to 2.
    host.control->Refresh();  // an option changed
    host.control->Update();
    ui_test::Pump(50);
    EXPECT_EQ(decoder->transforms(), afterFirstPaint + 1);
    // With the options not applied, even a dropped cache costs no transform, and the count stays
    // at 2.
    host.control->SetApplyOptions(false);
    host.control->Refresh();
    host.control->Update();
    ui_test::Pump(50);
    EXPECT_EQ(decoder->transforms(), afterFirstPaint + 1);
}

TEST(PreviewControl, StoppingTheLoaderDropsAResultOnItsWay) {
    auto decoder = std::make_shared<picture_test::TestDecoder>();
    decoder->Add(L"red.png", picture_test::Plain(40, 30, 255, 0, 0));
    PreviewHost host(decoder);
    host.control->RequestImage(L"red.png");
    ASSERT_TRUE(decoder->WaitFinished(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // posted, not yet handled
    // The result already sits in the event queue, so ending the loader's work is not enough: the
    // result must also be ignored when the pump reaches it.
    host.control->StopLoader();
    ui_test::Pump(100);
    EXPECT_TRUE(host.loaded.empty());
    EXPECT_TRUE(host.control->picture().empty());
    host.control->RequestImage(L"red.png");  // starts again
    ASSERT_TRUE(ui_test::PumpUntil([&] { return !host.loaded.empty(); }));
}

TEST(PreviewControl, DestroyingTheControlWhileADecodeRunsDeliversNothing) {
    auto decoder = std::make_shared<picture_test::TestDecoder>(std::chrono::milliseconds(200));
    decoder->Add(L"slow.png", picture_test::Generated(400, 300));
    int events = 0;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "host");
    // Bound on the frame, which outlives the control, so an event that came late would still be
    // counted.
    frame->Bind(EVT_PREVIEW_LOADED, [&](wxCommandEvent&) { ++events; });
    auto* control = new CDIBStatic(frame, wxID_ANY, wxDefaultPosition, wxSize(100, 100), decoder);
    control->RequestImage(L"slow.png");
    ASSERT_TRUE(decoder->WaitStarted(1));
    control->Destroy();  // waits for the decode, which ends within the wait
    ui_test::Pump(300);
    EXPECT_EQ(events, 0);
    frame->Destroy();
    // The frame is deleted during this pump, while `events`, which its handler holds by reference,
    // is still in scope.
    ui_test::Pump(20);
}

TEST(PreviewWindow, SizeFollowsThePictureWithinTheScreen) {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    {
        const PreviewImage small = picture_test::Plain(30, 30, 0, 0, 0);
        CPreviewDlg dialog(nullptr, small);
        EXPECT_EQ(dialog.GetSize(), wxSize(50, 50));
    }
    {
        // One side that is too large is enough: the picture is only 100 high, yet the window takes
        // the whole screen rectangle.
        const PreviewImage huge = picture_test::Plain(screen.width + 10, 100, 0, 0, 0);
        CPreviewDlg dialog(nullptr, huge);
        EXPECT_EQ(dialog.GetRect(), screen);
    }
}

TEST(PreviewWindow, ShowsAGeneratedPictureAndClosesOnAClick) {
    const PreviewImage picture = picture_test::Generated(640, 400);
    wxFrame frame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(100, 100));
    frame.Show();
    CPreviewDlg dialog(&frame, picture);
    EXPECT_EQ(dialog.GetTitle(), "Resized Image Preview");
    const int answer = picture_test::RunModal(dialog, [](wxDialog* d) {
        ui_test::Pump(300);
        auto* self = dynamic_cast<CPreviewDlg*>(d);
        // The canvas keeps the picture's aspect ratio inside the client area.
        const wxRect canvas = self->canvas()->GetRect();
        const wxSize client = d->GetClientSize();
        // A fitted canvas touches the client area on at least one axis. The ratio is 400 / 640 =
        // 0.625, and the 0.01 leaves room for rounding to whole pixels.
        EXPECT_TRUE(canvas.width == client.x || canvas.height == client.y);
        EXPECT_NEAR(static_cast<double>(canvas.height) / canvas.width, 400.0 / 640.0, 0.01);
        EXPECT_FALSE(ui_test::SaveScreenshot(d, "preview_window").empty());
        // Sent straight to the canvas's handler. This click is what ends the modal loop, with
        // wxID_OK as the answer.
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(self->canvas());
        self->canvas()->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(answer, wxID_OK);
}

TEST(PreviewControl, Screenshot) {
    auto decoder = std::make_shared<picture_test::TestDecoder>();
    decoder->Add(L"scene.png", picture_test::Generated(900, 500));
    PreviewHost host(decoder, wxSize(240, 180));
    host.control->RequestImage(L"scene.png");
    ASSERT_TRUE(ui_test::PumpUntil([&] { return !host.loaded.empty(); }));
    // 300 sits in the low 16 bits and 200 above them. As the two differ, swapped halves would show
    // here, which the 72 and 72 of the plain pictures cannot reveal.
    EXPECT_EQ(host.loaded[0].second, 300 | (200 << 16));
    EXPECT_FALSE(ui_test::SaveScreenshot(host.frame, "preview_control").empty());
}

}  // namespace
}  // namespace picture
