/*
 * Tests the watermark editor, a sheet with a text page (0) and a logo page (1) that edit separate
 * settings records. The pages write to their records while the sheet is still open, and Cancel
 * puts both records back. The editor is not handed a decoder, so the fixture installs a test
 * decoder as the global default before the sheet opens and removes it at the end. Both pages use
 * the same control ids, so controls are looked up from a page and not from the sheet.
 */
#include "picture/ui/watermark_dlg.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "generated_pictures.h"
#include "picture/ui/dib_static.h"
#include "picture/ui/kit_preview_decoder.h"
#include "picture_ui_support.h"
#include "platform/path.h"
#include "ui/core/wx_prompt.h"

namespace picture {
namespace {

using picture_test::Get;

// Supplies default options, a scripted prompt and a decoder that knows one scene and one logo by
// path. Run opens the editor on the scene unless a test passes another path.
class WatermarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        picture_test::ResetOptions();
        ui::SetPrompt(&prompt_);
        decoder_ = std::make_shared<picture_test::TestDecoder>();
        decoder_->Add(L"/pictures/scene.png", picture_test::Generated(800, 600));
        decoder_->Add(L"/pictures/logo.png", picture_test::Plain(64, 32, 200, 30, 30));
        SetDefaultPreviewDecoder(decoder_);
    }
    // Both globals outlive the fixture. The prompt is a member, so its pointer would dangle if it
    // were left installed.
    void TearDown() override {
        SetDefaultPreviewDecoder(nullptr);
        ui::SetPrompt(nullptr);
    }

    // Runs the editor with `inside` on its sheet, then the button.
    int Run(std::function<void(CWatermarkDlg*)> inside, int button = wxID_OK,
            const std::wstring& currentFile = L"/pictures/scene.png") {
        // Must be registered before RunWatermarkEditor, which returns only after the sheet has
        // closed. The driver clicks no button but ends the modal loop with the given id, which
        // comes back as the editor's answer.
        ui_test::ExpectModal([inside, button](wxDialog* d) {
            inside(dynamic_cast<CWatermarkDlg*>(d));
            d->EndModal(button);
        });
        return RunWatermarkEditor(nullptr, "Watermarks", currentFile);
    }

    app::AppOptions& o = app::AppOptions::Instance();
    ui_test::ScriptedPrompt prompt_;
    std::shared_ptr<picture_test::TestDecoder> decoder_;
};

TEST_F(WatermarkTest, TypingTheTextEnablesClearAndReachesTheRecord) {
    Run([](CWatermarkDlg* d) {
        CWatermarkPage* page = d->page(0);
        EXPECT_FALSE(page->FindWindow(kIdWmClear)->IsEnabled());
        picture_test::Type(page, kIdWmText, "(c) 2026\nOstrilla");
        EXPECT_TRUE(page->FindWindow(kIdWmClear)->IsEnabled());
        // Read while the sheet is still open: the text is already in the record, with the edit's
        // single newline stored as a carriage return and newline pair.
        EXPECT_EQ(app::AppOptions::Instance().m_textWatermark.m_text, L"(c) 2026\r\nOstrilla");
        picture_test::Type(page, kIdWmText, "");
        EXPECT_FALSE(page->FindWindow(kIdWmClear)->IsEnabled());
        // 1200 characters are typed and the record keeps the first 999.
        picture_test::Type(page, kIdWmText, wxString('w', 1200));
    });
    EXPECT_EQ(o.m_textWatermark.m_text, std::wstring(999, L'w'));
}

TEST_F(WatermarkTest, LogoPathsOfUnknownTypeAreNotTaken) {
    o.m_logoWatermark.m_text = L"left over";
    // 10 + 300 + 4 = 314 characters. The decoder knows this path, so the refusal comes from its
    // length and not from a failed decode.
    const std::wstring tooLong = L"/pictures/" + std::wstring(300, L'l') + L".png";
    decoder_->Add(tooLong, picture_test::Plain(8, 8, 0, 0, 0));
    // The three file answers are used in order, one for each OnLogoImage call below. The single Ok
    // answers the note about the long path.
    prompt_.ChooseFilesNext({L"/pictures/logo.xyz"});
    prompt_.ChooseFilesNext({L"/pictures/logo.png"});
    prompt_.ChooseFilesNext({tooLong});
    prompt_.AnswerNext(app::PromptAnswer::Ok);
    Run([this](CWatermarkDlg* d) {
        CWatermarkPage* page = d->page(1);
        EXPECT_FALSE(page->FindWindow(kIdWmText));  // no text controls in logo mode
        page->OnLogoImage();
        EXPECT_EQ(o.m_logoWatermark.m_logoPath, L"");
        EXPECT_FALSE(page->FindWindow(kIdWmClear)->IsEnabled());
        EXPECT_TRUE(page->logoPicture()->picture().empty());

        page->OnLogoImage();
        EXPECT_EQ(o.m_logoWatermark.m_logoPath, L"/pictures/logo.png");
        EXPECT_TRUE(page->FindWindow(kIdWmClear)->IsEnabled());
        EXPECT_FALSE(page->logoPicture()->picture().empty());

        // Too long to keep: refused with a note, never cut.
        page->OnLogoImage();
        EXPECT_EQ(o.m_logoWatermark.m_logoPath, L"/pictures/logo.png");

        // Clear empties the path and also the text left over in the logo record, for which this
        // page has no control.
        picture_test::Click(page, kIdWmClear);
        EXPECT_EQ(o.m_logoWatermark.m_logoPath, L"");
        EXPECT_EQ(o.m_logoWatermark.m_text, L"");
        EXPECT_FALSE(page->FindWindow(kIdWmClear)->IsEnabled());
    });
    ASSERT_FALSE(prompt_.messages().empty());
    EXPECT_NE(prompt_.messages().back().text.find(L"too long"), std::wstring::npos);
}

TEST_F(WatermarkTest, OffsetsAreTakenAsTypedAndOnlyTheSpinsStopAtTheRange) {
    o.m_textWatermark.m_offsetX = 5;
    Run([this](CWatermarkDlg* d) {
        CWatermarkPage* page = d->page(0);
        EXPECT_EQ(Get<wxTextCtrl>(page, kIdWmX)->GetValue(), "5");
        EXPECT_EQ(Get<wxSpinButton>(page, kIdWmXSpin)->GetMin(), -500);
        EXPECT_EQ(Get<wxSpinButton>(page, kIdWmYSpin)->GetMax(), 500);
        // The order matters: a lone minus sign is not a number and leaves the 700 of the entry
        // before it. 700 and -640 lie outside the spin range of -500 to 500 and are stored
        // unclamped, and the blanks around 12 are ignored.
        const std::pair<const char*, int> typed[] = {{"700", 700}, {"-", 700}, {"-640", -640}, {" 12 ", 12}};
        for (const auto& [text, value] : typed) {
            picture_test::Type(page, kIdWmX, text);
            EXPECT_EQ(o.m_textWatermark.m_offsetX, value) << text;
        }
        // The same kind of field on the logo page goes to the logo record; -501 is one step past
        // the lower end of the spins.
        picture_test::Type(d->page(1), kIdWmY, "-501");
        EXPECT_EQ(o.m_logoWatermark.m_offsetY, -501);
    });
    EXPECT_EQ(o.m_textWatermark.m_offsetX, 12);
}

TEST_F(WatermarkTest, EditsReachTheRecordsWithOrWithoutACurrentPicture) {
    // No file, a file the decoder knows and one it does not: the preview is filled only for the
    // second, but the edits must be stored alike in all three passes.
    for (const std::wstring current : {L"", L"/pictures/scene.png", L"/pictures/unknown.xyz"}) {
        // The reset unticks the background box again; without it the click in the second pass
        // would switch the box off. The colour and font answers are used up in each pass, so they
        // are queued inside the loop.
        picture_test::ResetOptions();
        prompt_.ChooseColourNext(app::Rgb(1, 2, 3));
        app::LogFont font;
        font.faceName = L"DejaVu Sans";
        // A negative height is a character height in pixels. At 96 pixels to the inch, 32 * 72 /
        // 96 = 24 points, the size shown in the label and stored in m_fontPointSize.
        font.height = -32;
        prompt_.ChooseFontNext(font);
        Run(
            [&](CWatermarkDlg* d) {
                CWatermarkPage* page = d->page(0);
                EXPECT_EQ(page->preview()->picture().empty(), current != L"/pictures/scene.png");
                picture_test::Click(page, kIdWmBox);
                EXPECT_TRUE(page->FindWindow(kIdWmBoxColour)->IsShown());
                page->OnBackgroundColour();
                page->OnFont();
                EXPECT_EQ(Get<wxStaticText>(page, kIdWmFontLabel)->GetLabel(), "DejaVu Sans, 24");
                picture_test::Click(page, kIdWmAlignRight);
                picture_test::Choose(page, kIdWmPosition, 6);
                auto* slider = Get<wxSlider>(page, kIdWmTransparency);
                // SetValue moves the slider without an event, so the end of a drag is sent by
                // hand. The page answers by copying the 40 to the edit and to the record.
                slider->SetValue(40);
                wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, kIdWmTransparency, 40);
                release.SetEventObject(slider);
                slider->GetEventHandler()->ProcessEvent(release);
                EXPECT_EQ(Get<wxTextCtrl>(page, kIdWmTransparencyEdit)->GetValue(), "40");
            },
            wxID_OK, current);
        const app::WatermarkSettings& t = o.m_textWatermark;
        EXPECT_TRUE(t.m_backgroundBox);
        EXPECT_EQ(t.m_backgroundColour, app::Rgb(1, 2, 3));
        EXPECT_EQ(t.m_font.faceName, L"DejaVu Sans");
        EXPECT_EQ(t.m_fontPointSize, 24);
        // The right alignment button is stored as 2, and row 6 of the position list as
        // kBottomRight.
        EXPECT_EQ(t.m_align, 2);
        EXPECT_EQ(t.m_position, app::kBottomRight);
        EXPECT_EQ(t.m_transparency, 40);
        // All edits were made on the text page, so the logo record must still equal its defaults.
        EXPECT_EQ(o.m_logoWatermark, app::WatermarkSettings::LogoDefaults());
    }
}

TEST_F(WatermarkTest, CancelPutsBackOnlyTheWatermarkRecords) {
    o.m_textWatermark.m_text = L"before";
    EXPECT_EQ(Run(
                  [this](CWatermarkDlg* d) {
                      // One edit on each page, so that both records have something to put back.
                      picture_test::Type(d->page(0), kIdWmText, "after");
                      picture_test::Type(d->page(1), kIdWmX, "33");
                      // Written meanwhile by others: the update worker and the resolution.
                      o.settings.SetLastUpdate(1'700'000'000);
                      o.m_xDpi = 300;
                  },
                  wxID_CANCEL),
              wxID_CANCEL);
    // Only the two watermark records go back. Restoring the whole option record would also undo
    // the update time and m_xDpi, which were written while the sheet was open.
    EXPECT_EQ(o.m_textWatermark.m_text, L"before");
    EXPECT_EQ(o.m_logoWatermark.m_offsetX, app::WatermarkSettings::LogoDefaults().m_offsetX);
    EXPECT_EQ(o.settings.lastUpdate, 1'700'000'000);
    EXPECT_EQ(o.m_xDpi, 300);

    // The counterpart of the cancelled run: after OK the typed text stays.
    Run([](CWatermarkDlg* d) { picture_test::Type(d->page(0), kIdWmText, "kept"); });
    EXPECT_EQ(o.m_textWatermark.m_text, L"kept");
}

TEST_F(WatermarkTest, Screenshot) {
    // The real engine draws the watermark over a generated picture.
    SetDefaultPreviewDecoder(nullptr);
    // Without the test decoder the editor needs a real file, so the generated scene is converted
    // to a CxImage and saved as a PNG, whose path is passed in below.
    platform::TempFolder folder("wmshot");
    ASSERT_TRUE(folder.ok());
    CxImage scene;
    ASSERT_TRUE(FromPreviewImage(picture_test::Generated(800, 600), scene));
    const std::wstring path = platform::FromNativePath(folder.path() + "/scene.png");
    ASSERT_TRUE(scene.Save(path, kTypePng));
    // Set directly in the record, so the line break is written in the form the text page stores.
    o.m_textWatermark.m_text = L"Ostrilla\r\nsample";
    o.m_textWatermark.m_textColour = app::Rgb(200, 20, 20);
    o.m_textWatermark.m_transparency = 0;
    o.m_textWatermark.m_backgroundBox = true;
    o.m_textWatermark.m_backgroundColour = app::Rgb(250, 240, 200);
    o.m_textWatermark.m_position = app::kCenter;
    wxFrame frame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(100, 100));
    frame.Show();
    ui_test::ExpectModal([](wxDialog* d) {
        // Lets the sheet paint before the screenshot is taken.
        ui_test::Pump(300);
        auto* sheet = dynamic_cast<CWatermarkDlg*>(d);
        EXPECT_EQ(sheet->GetBookCtrl()->GetPageText(0), "Text Watermark");
        EXPECT_EQ(sheet->GetBookCtrl()->GetPageText(1), "Logo Image");
        EXPECT_FALSE(sheet->page(0)->preview()->picture().empty());
        EXPECT_FALSE(ui_test::SaveScreenshot(d, "watermark_editor").empty());
        d->EndModal(wxID_CANCEL);
    });
    RunWatermarkEditor(&frame, "Watermarks", path);
}

}  // namespace
}  // namespace picture
