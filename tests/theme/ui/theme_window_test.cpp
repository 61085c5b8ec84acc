#include "theme/theme_window.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include "gui_test.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "theme/ext_button_my.h"
#include "theme/ext_paint_manager_kestovan_new.h"
#include "theme/funny_tool_button.h"
#include "theme/wx_color.h"

namespace theme {
namespace {

using app::Rgb;

// What is on screen now at a point of a window's client area.
ColorRef ScreenPixel(wxWindow* window, wxPoint clientPoint) {
    const wxImage image = ui_test::ScreenImage(wxRect(window->ClientToScreen(clientPoint), wxSize(1, 1)));
    return image.IsOk() ? Rgb(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)) : 0;
}

// Within `tolerance` on every channel (the gradient's steps are the toolkit's).
::testing::AssertionResult Near(ColorRef actual, ColorRef expected, int tolerance = 3) {
    const int d[] = {app::RedOf(actual) - app::RedOf(expected), app::GreenOf(actual) - app::GreenOf(expected),
                     app::BlueOf(actual) - app::BlueOf(expected)};
    for (int x : d)
        if (x > tolerance || x < -tolerance)
            return ::testing::AssertionFailure()
                   << "rgb(" << int(app::RedOf(actual)) << "," << int(app::GreenOf(actual)) << ","
                   << int(app::BlueOf(actual)) << ") is not near rgb(" << int(app::RedOf(expected)) << ","
                   << int(app::GreenOf(expected)) << "," << int(app::BlueOf(expected)) << ")";
    return ::testing::AssertionSuccess();
}

// The screen at a point becomes `expected` within a few seconds: what a window
// paints reaches the virtual screen a little after the paint handler ran.
::testing::AssertionResult ShowsSoon(wxWindow* window, wxPoint clientPoint, ColorRef expected,
                                     int tolerance = 3) {
    ui_test::PumpUntil([&] { return bool(Near(ScreenPixel(window, clientPoint), expected, tolerance)); },
                       3000);
    return Near(ScreenPixel(window, clientPoint), expected, tolerance);
}

// A frame laid out like a main window: one panel, an 80-pixel band across its
// top holding a tool button, a labelled box and a push button below.
struct TestFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "theme test", wxPoint(40, 40), wxSize(600, 400));
    wxPanel* panel = new wxPanel(frame);
    wxPanel* band = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 80));
    CFunnyToolButton* tool = new CFunnyToolButton(band, 5001, "Convert", -2.0);
    wxStaticBox* box = new wxStaticBox(panel, wxID_ANY, "Destination");
    CExtButtonMy* button = new CExtButtonMy(panel, 5002, "Start", wxDefaultPosition, wxSize(120, 36));

    TestFrame() {
        wxImage icon(24, 24);
        icon.SetRGB(wxRect(0, 0, 24, 24), 255, 160, 0);
        tool->SetIcon(wxBitmap(icon));
        auto* bandSizer = new wxBoxSizer(wxHORIZONTAL);
        bandSizer->Add(tool, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 200);
        band->SetSizer(bandSizer);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(band, 0, wxEXPAND);
        box->SetMinSize(wxSize(-1, 80));
        sizer->Add(box, 0, wxEXPAND | wxALL, 10);
        sizer->AddStretchSpacer();
        sizer->Add(button, 0, wxALL, 10);
        panel->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        ui_test::Pump(300);
    }
    ~TestFrame() {
        frame->Destroy();
        ui_test::Pump(50);
    }
};

class ThemeWindow : public ::testing::Test {
protected:
    platform::TempFolder folder_{"themewin"};
    std::string keyFile_ = folder_.path() + "/Ledvane";

    void StoreState(const wchar_t* name) {
        platform::RegistryKey key;
        ASSERT_EQ(key.Create(keyFile_), platform::RegistryKey::Status::Ok);
        key.SetString(kThemeStateValue, name);
        ASSERT_TRUE(key.Flush());
    }
    void TearDown() override { Install(nullptr); }

    // Moves the pointer over `window` (or away from it) and waits for the hover state.
    static void Hover(HoverControl* window, bool over) {
        wxUIActionSimulator sim;
        const wxRect r = window->GetScreenRect();
        sim.MouseMove(over ? r.GetPosition() + wxPoint(r.width / 2, r.height / 2) : wxPoint(5, 5));
        ASSERT_TRUE(ui_test::PumpUntil([&] { return window->IsHovered() == over; }, 3000));
        ui_test::Pump(100);
    }
};

TEST_F(ThemeWindow, WithoutAStoredStateNoThemeIsMadeAndWindowsKeepTheirLook) {
    EXPECT_EQ(ApplyStoredThemeState(keyFile_), nullptr);  // no file
    EXPECT_EQ(ApplyStoredThemeState(), nullptr);          // the fresh settings key
    StoreState(L"CExtPaintManager_White");                // a state naming no theme of ours
    EXPECT_EQ(ApplyStoredThemeState(keyFile_), nullptr);
    EXPECT_EQ(Current(), nullptr);

    TestFrame t;
    const wxColour before = t.panel->GetBackgroundColour();
    ApplyToWindow(t.frame);
    EXPECT_EQ(t.panel->GetBackgroundColour(), before);
    EXPECT_EQ(t.panel->GetBackgroundStyle(), wxBG_STYLE_ERASE);  // no painter of ours
    ui_test::SaveScreenshot(t.frame, "default_look");
}

TEST_F(ThemeWindow, TheStoredBlueThemeAppliesAtStartUp) {
    StoreState(CExtPaintManagerKestovanNew::kClassName);
    CExtPaintManagerKestovan* manager = ApplyStoredThemeState(keyFile_);
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->ClassName(), CExtPaintManagerKestovanNew::kClassName);
    EXPECT_EQ(Current(), manager);
    EXPECT_EQ(manager->GetThemeColor(kColorLookProbe), kAccent);
    EXPECT_EQ(manager->GetThemeColor(kColorButtonFace),
              FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));

    TestFrame t;
    ApplyToWindow(t.frame);
    ui_test::Pump(300);
    EXPECT_EQ(FromWx(t.frame->GetBackgroundColour()), kWhite);
    EXPECT_EQ(FromWx(t.panel->GetBackgroundColour()), kWhite);
    EXPECT_EQ(FromWx(t.box->GetForegroundColour()), manager->GetThemeColor(kColorGrayText));
    // The tall panel is white; the band runs from the accent to the dark accent.
    const int width = t.frame->GetClientSize().x;
    EXPECT_TRUE(ShowsSoon(t.panel, {width / 2, t.panel->GetClientSize().y - 3}, kWhite, 0));
    EXPECT_TRUE(ShowsSoon(t.band, {1, 30}, kAccent));
    EXPECT_TRUE(ShowsSoon(t.band, {width / 2, 30}, MainWindowGradientAt(0.5)));
    EXPECT_TRUE(ShowsSoon(t.band, {width - 2, 30}, kDarkAccent));
    // The tool button's own background continues the band's gradient.
    const wxPoint toolLeft = t.band->ScreenToClient(t.tool->GetScreenPosition());
    EXPECT_TRUE(ShowsSoon(t.tool, {0, 1}, ScreenPixel(t.band, {toolLeft.x - 1, toolLeft.y + 1}), 4));
    ui_test::SaveScreenshot(t.frame, "blue_theme");
}

TEST_F(ThemeWindow, TheStoredLightThemeAppliesAtStartUp) {
    StoreState(CExtPaintManagerKestovan::kClassName);
    CExtPaintManagerKestovan* manager = ApplyStoredThemeState(keyFile_);
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->ClassName(), CExtPaintManagerKestovan::kClassName);
    EXPECT_EQ(manager->GetThemeColor(kColorCaptionText), kLightTint);

    TestFrame t;
    ApplyToWindow(t.frame);
    ui_test::Pump(300);
    const ColorRef face = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(FromWx(t.frame->GetBackgroundColour()), face);
    EXPECT_EQ(FromWx(t.panel->GetBackgroundColour()), face);
    // Both gradient ends are white in the light theme: the band is plain white too.
    EXPECT_TRUE(ShowsSoon(t.band, {1, 30}, kWhite, 0));
    EXPECT_TRUE(ShowsSoon(t.band, {t.band->GetClientSize().x - 2, 30}, kWhite, 0));
    EXPECT_TRUE(ShowsSoon(t.tool, {0, 1}, kWhite, 0));  // the tool button shows the band behind it
    ui_test::SaveScreenshot(t.frame, "light_theme");
}

// The push button's face: normal, hover, highlighted, on each theme and on none.
class ExtButtonFaces : public ThemeWindow, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(ExtButtonFaces, HoverOverHighlightOverNormal) {
    StoreState(GetParam());
    ApplyStoredThemeState(keyFile_);
    TestFrame t;
    ApplyToWindow(t.frame);
    const wxPoint facePoint(4, 4);  // inside the one-pixel frame, clear of the caption
    Hover(t.button, false);
    EXPECT_EQ(t.button->CurrentFace(), kWhite);
    EXPECT_TRUE(ShowsSoon(t.button, facePoint, kWhite, 0));

    Hover(t.button, true);
    EXPECT_EQ(t.button->CurrentFace(), Rgb(237, 240, 244));
    EXPECT_TRUE(ShowsSoon(t.button, facePoint, Rgb(237, 240, 244), 0));
    const std::wstring name = GetParam();
    ui_test::SaveScreenshot(t.button, "ext_button_my_hover_" + std::string(name.begin(), name.end()));

    t.button->SetHighlight(true);
    ui_test::Pump(100);
    EXPECT_TRUE(ShowsSoon(t.button, facePoint, Rgb(237, 240, 244), 0));  // hover still wins
    Hover(t.button, false);
    EXPECT_TRUE(ShowsSoon(t.button, facePoint, Rgb(226, 240, 252), 0));

    // The caption is drawn in a colour that reads on the face.
    const wxImage shot(
        wxImage(ui_test::SaveScreenshot(t.button, "ext_button_my_highlight"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(shot.IsOk());
    int dark = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) < 300) ++dark;
    EXPECT_GT(dark, 20);
}

INSTANTIATE_TEST_SUITE_P(Themes, ExtButtonFaces,
                         ::testing::Values(CExtPaintManagerKestovan::kClassName,
                                           CExtPaintManagerKestovanNew::kClassName, L"none"));

TEST_F(ThemeWindow, PushButtonClickSendsButtonEvent) {
    TestFrame t;
    int clicks = 0;
    t.button->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 5002);
        ++clicks;
    });
    Hover(t.button, true);
    wxUIActionSimulator sim;
    sim.MouseClick();
    ASSERT_TRUE(ui_test::PumpUntil([&] { return clicks == 1; }, 3000));
}

TEST_F(ThemeWindow, ToolButtonCaptionUnderTheIconTurnsAccentOnHover) {
    StoreState(CExtPaintManagerKestovanNew::kClassName);
    ApplyStoredThemeState(keyFile_);
    TestFrame t;
    ApplyToWindow(t.frame);
    t.tool->SetCaptionColor(std::nullopt);

    // The layout: the icon's size with its margin, grown by the content height plus 4.
    const ToolButtonLayout& l = t.tool->Layout();
    EXPECT_EQ(l.size.height, 24 + 6 + l.contentHeight + 4);
    EXPECT_EQ(l.size.width, std::max(30, l.contentWidth));
    EXPECT_EQ(t.tool->GetSize(), wxSize(l.size.width, l.size.height));
    EXPECT_GT(l.captionHeight, 0);

    Hover(t.tool, false);
    EXPECT_EQ(t.tool->CaptionColor(), kWhite);
    ui_test::Pump(500);
    ui_test::SaveScreenshot(t.tool, "funny_tool_button_normal");
    Hover(t.tool, true);
    EXPECT_EQ(t.tool->CaptionColor(), kAccent);
    EXPECT_TRUE(ShowsSoon(t.tool, {1, 1}, kWhite, 0));  // the white hot face
    ui_test::SaveScreenshot(t.tool, "funny_tool_button_hover");
    t.tool->SetCaptionColor(Rgb(200, 0, 0));
    EXPECT_EQ(t.tool->CaptionColor(), Rgb(200, 0, 0));
    t.tool->Disable();
    EXPECT_EQ(t.tool->CaptionColor(), Rgb(83, 140, 226));

    int clicks = 0;
    t.tool->Enable();
    t.tool->Bind(wxEVT_TOOL, [&](wxCommandEvent& e) { clicks += e.GetId() == 5001; });
    wxUIActionSimulator sim;
    sim.MouseClick();
    ASSERT_TRUE(ui_test::PumpUntil([&] { return clicks == 1; }, 3000));

    // Compact: the height grows by the caption's height only.
    t.tool->SetCompact(true);
    EXPECT_EQ(t.tool->Layout().size.height, 24 + 6 + l.captionHeight + 4);
}

TEST_F(ThemeWindow, ToolButtonWithoutCaptionKeepsTheIconSize) {
    TestFrame t;
    auto* plain = new CFunnyToolButton(t.band, 5003, "", -2.0);
    EXPECT_EQ(plain->Layout().size, (Extent{16 + 6, 16 + 6}));
    wxImage icon(32, 20);
    plain->SetIcon(wxBitmap(icon));
    EXPECT_EQ(plain->Layout().size, (Extent{38, 26}));
    plain->SetIcon(wxNullBitmap);  // an invalid icon changes nothing
    EXPECT_EQ(plain->GetIcon().GetSize(), wxSize(32, 20));
}

TEST_F(ThemeWindow, LabeledFrameAndProgramFont) {
    CExtPaintManagerKestovanNew blue;
    blue.InitTranslatedColors(PaletteFromSystem(), ScreenFromSystem());
    wxBitmap bitmap(200, 80, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        blue.PaintLabeledFrame(dc, wxRect(0, 0, 200, 80), "Label", true);
    }
    const wxImage image = bitmap.ConvertToImage();
    // Highlighted: frame and label area in the window colour.
    const ColorRef window = blue.GetThemeColor(kColorWindow);
    EXPECT_EQ(Rgb(image.GetRed(0, 79), image.GetGreen(0, 79), image.GetBlue(0, 79)), window);
    EXPECT_EQ(Rgb(image.GetRed(9, 1), image.GetGreen(9, 1), image.GetBlue(9, 1)), window);

    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxFont& font = CExtPaintManagerKestovan::ProgramFont();
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(font.GetFractionalPointSize(), static_cast<int>(gui.GetFractionalPointSize() * 1.5));
    EXPECT_EQ(&font, &CExtPaintManagerKestovan::ProgramFont());  // made once
}

}  // namespace
}  // namespace theme
