/*
 * Opens the real options dialog again and again, checks what it shows for a given options record
 * and what OK or Cancel leaves in that record. Run does this for nearly all tests: it builds the
 * dialog, lets the test act inside the modal loop, presses a button and returns the result.
 * Message boxes go to a scripted prompt and a language change to a counter, so neither needs a
 * user. The language test also installs two small language files for its duration.
 */
#include "picture/ui/options_dlg.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include <cstdio>
#include <fstream>

#include "locale/locale_manager.h"
#include "picture_ui_support.h"
#include "platform/path.h"
#include "ui/core/wx_prompt.h"

namespace picture {
namespace {

using picture_test::Get;

bool Checked(wxWindow* d, int id) { return Get<wxRadioButton>(d, id)->GetValue(); }

// Resets the shared options record before each test and replaces the program's prompt with one
// that records its messages.
class OptionsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        picture_test::ResetOptions();
        ui::SetPrompt(&prompt_);
    }
    // The prompt is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture is destroyed.
    void TearDown() override { ui::SetPrompt(nullptr); }

    // Opens the dialog, runs `inside` and presses OK (or Cancel).
    int Run(std::function<void(wxDialog*)> inside, int button = wxID_OK) {
        COptionsDlg dialog(nullptr, [this] { ++languageApplied_; });
        // The callback runs while the dialog is modal. After an accepted button the dialog is no
        // longer modal, so a result of wxID_ABORT means that the button was refused.
        return picture_test::RunModal(dialog, [inside, button](wxDialog* d) {
            inside(d);
            picture_test::Click(d, button);
            if (d->IsModal()) d->EndModal(wxID_ABORT);  // refused: leave the loop for the test
        });
    }

    ui_test::ScriptedPrompt prompt_;
    int languageApplied_ = 0;
};

TEST_F(OptionsDlgTest, JpegBitsShowAndStore) {
    struct Case {
        std::uint16_t options;
        bool progressive, optimize;
    };
    // 16 selects progressive, 8 adds optimizing and 1 is baseline, so 24 is 16 + 8 and 9 is 1 + 8.
    // The value 0 has neither of the mode bits; it shows as baseline and is stored as 1.
    for (const Case c : {Case{1, false, false}, Case{24, true, true}, Case{16, true, false},
                         Case{9, false, true}, Case{0, false, false}}) {
        app::AppOptions::Instance().m_jpegOptions = c.options;
        Run([&](wxDialog* d) {
            EXPECT_EQ(Checked(d, kIdOptProgressive), c.progressive) << c.options;
            EXPECT_EQ(Checked(d, kIdOptBaseline), !c.progressive) << c.options;
            EXPECT_EQ(Get<wxCheckBox>(d, kIdOptOptimize)->GetValue(), c.optimize) << c.options;
        });
        // What is shown is stored back in its canonical form.
        EXPECT_EQ(app::AppOptions::Instance().m_jpegOptions, (c.progressive ? 16 : 1) + (c.optimize ? 8 : 0));
    }
    app::AppOptions::Instance().m_jpegOptions = 1;
    Run([](wxDialog* d) {
        picture_test::Click(d, kIdOptProgressive);
        picture_test::Click(d, kIdOptOptimize);
    });
    // Choosing progressive drops the 1 of baseline, leaving 16 + 8.
    EXPECT_EQ(app::AppOptions::Instance().m_jpegOptions, 24);
}

TEST_F(OptionsDlgTest, GifPngAndTiffRows) {
    struct GifCase {
        std::uint16_t value;
        int shown;
        std::uint16_t stored;
    };
    // Compression 3 has no button of its own: it shows as LZW and OK stores 0 in its place.
    for (const GifCase c : {GifCase{0, kIdOptGifLzw, 0}, GifCase{1, kIdOptGifNone, 1},
                            GifCase{2, kIdOptGifRle, 2}, GifCase{3, kIdOptGifLzw, 0}}) {
        app::AppOptions::Instance().m_gifCompression = c.value;
        // The interlace flag rides along with the same cases and is 1 only in the second, so both
        // of its buttons are seen selected.
        app::AppOptions::Instance().m_pngInterlace = c.value == 1 ? 1 : 0;
        Run([&](wxDialog* d) {
            EXPECT_TRUE(Checked(d, c.shown)) << c.value;
            EXPECT_TRUE(Checked(d, c.value == 1 ? kIdOptPngInterlaced : kIdOptPngPlain));
        });
        EXPECT_EQ(app::AppOptions::Instance().m_gifCompression, c.stored);
        EXPECT_EQ(app::AppOptions::Instance().m_pngInterlace, c.value == 1 ? 1 : 0);
    }

    // Pairs of list row and stored code. The two agree only for the first rows, so the row number
    // must not be stored: row 2 gives 5 and row 4 gives 7.
    const std::pair<int, unsigned> rows[] = {{0, 0}, {1, 1}, {2, 5}, {3, 32773}, {4, 7}, {5, 32946}, {6, 8}};
    for (const auto& [row, code] : rows) {
        // Starting each time from code 1 makes row 1 the expected selection when the dialog opens.
        app::AppOptions::Instance().m_tiffCompression = 1;
        Run([&](wxDialog* d) {
            auto* list = Get<wxChoice>(d, kIdOptTiff);
            EXPECT_EQ(list->GetCount(), 7u);
            EXPECT_EQ(list->GetSelection(), 1);
            picture_test::Choose(d, kIdOptTiff, row);
        });
        EXPECT_EQ(app::AppOptions::Instance().m_tiffCompression, code) << row;
    }
    Run(
        [](wxDialog* d) {
            auto* list = Get<wxChoice>(d, kIdOptTiff);
            EXPECT_EQ(list->GetString(0), "Auto (Default)");
            EXPECT_EQ(list->GetString(3), "PackBits");
        },
        wxID_CANCEL);
    // A code that no row has selects none; OK then keeps the code.
    app::AppOptions::Instance().m_tiffCompression = 4;
    Run([](wxDialog* d) { EXPECT_EQ(Get<wxChoice>(d, kIdOptTiff)->GetSelection(), wxNOT_FOUND); });
    EXPECT_EQ(app::AppOptions::Instance().m_tiffCompression, 4);
}

TEST_F(OptionsDlgTest, SliderReleaseShowsAndStoresTheQuality) {
    app::AppOptions::Instance().m_jpegQuality = 90;
    app::AppOptions::Instance().m_interpolation = 6;
    Run([](wxDialog* d) {
        EXPECT_EQ(Get<wxTextCtrl>(d, kIdOptQualityEdit)->GetValue(), "90");
        // The field only displays the number; the quality is changed with the slider.
        EXPECT_FALSE(Get<wxTextCtrl>(d, kIdOptQualityEdit)->IsEnabled());
        EXPECT_EQ(Get<wxChoice>(d, kIdOptInterpolation)->GetCount(), 18u);
        EXPECT_EQ(Get<wxChoice>(d, kIdOptInterpolation)->GetSelection(), 5);
        auto* slider = Get<wxSlider>(d, kIdOptQualitySlider);
        slider->SetValue(75);
        // SetValue moves the slider without sending an event, so the release of the thumb is sent
        // by hand. Until then the field would still show 90.
        wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, kIdOptQualitySlider, 75);
        release.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(release);
        EXPECT_EQ(Get<wxTextCtrl>(d, kIdOptQualityEdit)->GetValue(), "75");
        picture_test::Choose(d, kIdOptInterpolation, 17);
    });
    EXPECT_EQ(app::AppOptions::Instance().m_jpegQuality, 75);
    // The stored number is the row plus one: 6 opens on row 5, and row 17, the last of 18, is
    // stored as 18.
    EXPECT_EQ(app::AppOptions::Instance().m_interpolation, 18);
}

TEST_F(OptionsDlgTest, ResolutionOutOfRangeIsRefusedAndNothingIsStored) {
    struct Case {
        int field;
        const char* text;
        const wchar_t* message;
    };
    // Text that is no integer and an integer out of range get different messages. "-3" can be read
    // as a number, so it gets the range message, while an empty field counts as no integer.
    const Case cases[] = {
        {kIdOptXDpi, "0", L"Enter an integer between 1 and 5000."},
        {kIdOptXDpi, "5001", L"Enter an integer between 1 and 5000."},
        {kIdOptXDpi, "abc", L"Enter a positive integer."},
        {kIdOptYDpi, "", L"Enter a positive integer."},
        {kIdOptYDpi, "-3", L"Enter an integer between 1 and 5000."},
    };
    for (const Case& c : cases) {
        app::AppOptions::Instance().m_xDpi = 100;
        app::AppOptions::Instance().m_yDpi = 100;
        app::AppOptions::Instance().m_gifCompression = 0;
        // The answer must be queued before Run, because the message appears while OK is being
        // handled.
        prompt_.AnswerNext(app::PromptAnswer::Ok);
        const std::size_t before = prompt_.messages().size();
        const int answer = Run([&](wxDialog* d) {
            // A valid change made together with the bad entry. It must not be stored either, so
            // all fields have to be checked before the first one is written.
            picture_test::Click(d, kIdOptGifRle);
            picture_test::Type(d, c.field, c.text);
        });
        EXPECT_EQ(answer, wxID_ABORT) << c.text;  // the dialog stayed open
        ASSERT_EQ(prompt_.messages().size(), before + 1);
        EXPECT_EQ(prompt_.messages().back().text, c.message) << c.text;
        EXPECT_EQ(app::AppOptions::Instance().m_gifCompression, 0) << c.text;
        EXPECT_EQ(app::AppOptions::Instance().m_xDpi, 100);
    }
    Run([](wxDialog* d) {
        // Blanks around the number are accepted, and both limits, 1 and 5000, belong to the range.
        picture_test::Type(d, kIdOptXDpi, " 5000 ");
        picture_test::Type(d, kIdOptYDpi, "1");
    });
    EXPECT_EQ(app::AppOptions::Instance().m_xDpi, 5000);
    EXPECT_EQ(app::AppOptions::Instance().m_yDpi, 1);
}

TEST_F(OptionsDlgTest, CancelStoresNothing) {
    app::AppOptions::Instance().m_jpegOptions = 1;
    EXPECT_EQ(Run(
                  [](wxDialog* d) {
                      picture_test::Click(d, kIdOptProgressive);
                      picture_test::Type(d, kIdOptXDpi, "300");
                  },
                  wxID_CANCEL),
              wxID_CANCEL);
    EXPECT_EQ(app::AppOptions::Instance().m_jpegOptions, 1);
    // 100 is the value after the reset in SetUp, so the typed 300 was dropped.
    EXPECT_EQ(app::AppOptions::Instance().m_xDpi, 100);
}

// Two installed languages beside the test program.
class LanguageFiles {
public:
    LanguageFiles() {
        Write("en.lan", "APP_LANGUAGE=English\r\n");
        Write("de.lan", "APP_LANGUAGE=Deutsch\r\nIDC_OPTIONS=Optionen\r\n");
        // The list is read again only now that both files exist, otherwise the dialog would not
        // offer them.
        locale::LocaleManager::GetInstance().RefreshLanguageList();
    }
    ~LanguageFiles() {
        // The files go first and the list is refreshed after that, so later tests do not find the
        // two languages.
        for (const auto& p : paths_) std::remove(p.c_str());
        locale::LocaleManager::GetInstance().RefreshLanguageList();
    }

private:
    void Write(const char* name, const char* text) {
        paths_.push_back(platform::ToNativePath(platform::ProgramFolder()) + "/" + name);
        std::ofstream f(paths_.back(), std::ios::binary);
        // Starts the file with the UTF-8 byte order mark. Binary mode writes the line ends exactly
        // as given.
        f << "\xEF\xBB\xBF" << text;
    }
    std::vector<std::string> paths_;
};

TEST_F(OptionsDlgTest, LanguageChangesOnlyForAnotherRow) {
    // Has to live until the end of the test, since its destructor removes the files.
    LanguageFiles installed;
    auto& table = locale::LocaleManager::GetInstance();
    app::AppOptions::Instance().settings.Locale = L"English";
    int englishRow = -1, germanRow = -1;
    Run([&](wxDialog* d) {
        auto* list = Get<wxChoice>(d, kIdOptLanguage);
        englishRow = list->FindString("English");
        germanRow = list->FindString("Deutsch");
        EXPECT_EQ(list->GetSelection(), englishRow);
        // Reading the names switched nothing.
        EXPECT_EQ(table.GetLanguageCode(), L"en");
        // Picks the row that is already selected; OK must then neither call back nor switch the
        // table.
        picture_test::Choose(d, kIdOptLanguage, englishRow);
    });
    // Both rows were looked up inside the dialog. A missing German row would make the choices
    // below meaningless, so the test stops here.
    ASSERT_GE(germanRow, 0);
    EXPECT_EQ(languageApplied_, 0);
    EXPECT_EQ(app::AppOptions::Instance().settings.Locale, L"English");
    EXPECT_EQ(table.GetLanguageCode(), L"en");

    Run([&](wxDialog* d) { picture_test::Choose(d, kIdOptLanguage, germanRow); }, wxID_CANCEL);
    // Choosing a row has no effect by itself, and Cancel leaves the table in English.
    EXPECT_EQ(table.GetLanguageCode(), L"en");
    EXPECT_EQ(languageApplied_, 0);

    Run([&](wxDialog* d) { picture_test::Choose(d, kIdOptLanguage, germanRow); });
    EXPECT_EQ(languageApplied_, 1);
    EXPECT_EQ(app::AppOptions::Instance().settings.Locale, L"Deutsch");
    EXPECT_EQ(table.GetLanguageCode(), L"de");
    // A dialog opened after the switch takes its title from the IDC_OPTIONS entry of the German
    // file.
    Run([](wxDialog* d) { EXPECT_EQ(d->GetTitle(), "Optionen"); }, wxID_CANCEL);
    // The table is shared by the whole program, and the screenshot test expects the English title.
    table.SetLanguage(L"en");
}

TEST_F(OptionsDlgTest, UnknownLocaleOpensOnTheFirstRow) {
    app::AppOptions::Instance().settings.Locale = L"Klingon";
    // A stored name that matches no row still leaves a valid selection, and opening the dialog
    // that way does not count as a language change.
    Run([](wxDialog* d) { EXPECT_EQ(Get<wxChoice>(d, kIdOptLanguage)->GetSelection(), 0); }, wxID_CANCEL);
    EXPECT_EQ(languageApplied_, 0);
}

TEST_F(OptionsDlgTest, Screenshot) {
    wxFrame frame(nullptr, wxID_ANY, "host", wxPoint(20, 20), wxSize(200, 100));
    frame.Show();
    COptionsDlg dialog(&frame);
    picture_test::RunModal(dialog, [](wxDialog* d) {
        // Gives the window time to be laid out and painted before it is captured.
        ui_test::Pump(200);
        EXPECT_EQ(d->GetTitle(), "Options");
        EXPECT_FALSE(ui_test::SaveScreenshot(d, "options_dialog").empty());
        d->EndModal(wxID_CANCEL);
    });
    frame.Hide();
}

}  // namespace
}  // namespace picture
