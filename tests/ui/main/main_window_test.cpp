/*
 * Checks the main window outside a run: its first state, how it lays out on resizing, language
 * switching, the view modes and what it stores between sessions. Each test opens a window through
 * the shared fixture and looks controls up by id on the panel or on a tab page. The restart tests
 * close the window and open another one, so values must pass through the settings store to be seen
 * again. Texts come from `texts_`, and a language change takes two calls: `SetLanguage` on the
 * texts, then `ApplyLanguage` on the window.
 */
#include "ui/main/main_window.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <map>

#include "main_fixture.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_ids.h"
#include "ui/main/page_convert.h"
#include "ui/main/picture_pages.h"

namespace ui {
namespace {

using ui_test::MainWindowTest;

// A control that is not found gives a marker text, so the comparison fails with a readable message
// and no null pointer is used.
std::wstring Label(wxWindow* parent, int id) {
    wxWindow* w = parent->FindWindow(id);
    return w ? FromWx(w->GetLabel()) : L"<missing>";
}

TEST_F(MainWindowTest, ControlsExistWithTheirTextsAndStartState) {
    COstrillaDlg* w = OpenWindow();
    wxWindow* panel = w->Panel();
    EXPECT_EQ(FromWx(w->GetTitle()), texts_->GetText(L"APP_NAME"));
    EXPECT_EQ(Label(panel, kIdAddFiles), L"Add F&ile(s)...");
    EXPECT_EQ(Label(panel, kIdStart), L"Start");
    EXPECT_EQ(Label(panel, kIdOptions), L"Options");
    EXPECT_EQ(Label(panel, kIdDestLabel), L"Destination");
    EXPECT_EQ(Label(panel, kIdFolderStructure), L"Use folder structure in output folder");
    EXPECT_EQ(Label(panel, kIdFileCount), L"Images count: 0");
    // With an empty list there is nothing to remove, so both remove buttons start disabled.
    EXPECT_FALSE(panel->FindWindow(kIdRemoveSelected)->IsEnabled());
    EXPECT_FALSE(panel->FindWindow(kIdRemoveAll)->IsEnabled());
    EXPECT_FALSE(w->Progress()->IsShown());
    EXPECT_FALSE(panel->FindWindow(kIdOffer)->IsShown()) << "no recommendation has arrived";
    EXPECT_FALSE(panel->FindWindow(kIdViewLarge)->IsShown());
    EXPECT_FALSE(panel->FindWindow(kIdViewSmall)->IsShown());
    EXPECT_TRUE(w->StatementPreview()->IsShown());
    EXPECT_EQ(w->FileList()->GetViewMode(), CThumbsListCtrl::View::Details);
    ASSERT_EQ(w->Tabs()->GetPageCount(), 1u);
    EXPECT_EQ(FromWx(w->Tabs()->GetPageText(0)), L"Convert");
    EXPECT_FALSE(w->PicturePages()->IsShown());
    // Destination: the overwrite entry is listed but not chosen at a first start.
    ASSERT_EQ(w->Destination()->GetCount(), 1u);
    EXPECT_EQ(FromWx(w->Destination()->GetString(0)), L"Overwrite original files");
    // The box has one entry but an empty text, so a first run cannot overwrite the originals
    // unless the user picks that entry.
    EXPECT_EQ(FromWx(w->Destination()->GetValue()), L"");

    wxMenuBar* bar = w->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(FromWx(bar->GetMenuLabel(0)), L"&File");
    EXPECT_EQ(FromWx(bar->GetMenuLabel(2)), L"Kestovan");
    EXPECT_EQ(FromWx(bar->GetLabel(kIdExit)), L"&Exit");
    EXPECT_EQ(FromWx(bar->GetLabel(kIdViewDetails)), L"&Details");
    EXPECT_EQ(FromWx(bar->GetLabel(kIdSendLog)), L"&Send log to support");
    EXPECT_EQ(bar->FindItem(kIdViewList), nullptr) << "the View menu holds three views";
}

// Takes each control's rectangle at the template size, grows the client by 200 by 150 and compares
// it with the rectangle its anchors predict. A button at (10, 400) that keeps its left and bottom
// distances must end up at (10, 550) with its size unchanged.
TEST_F(MainWindowTest, GrowingTheClientMovesAndStretchesByTheAnchorTable) {
    COstrillaDlg* w = OpenWindow();
    const wxSize base = w->TemplateClientSize();
    // The window is first brought to the template size, so `before` holds the rectangles from
    // which the anchors are measured.
    ASSERT_TRUE(ResizeClient(base));
    std::map<int, wxRect> before;
    const int ids[] = {
        kIdFileList,        kIdAddFiles,    kIdAddFolder,       kIdRemoveSelected, kIdRemoveAll,
        kIdFolderStructure, kIdDestLabel,   kIdDestination,     kIdFileCount,      kIdTab,
        kIdOptions,         kIdBrowse,      kIdStart,           kIdStatus,         kIdViewThumbs,
        kIdViewList,        kIdViewDetails, kIdStatementPreview};
    for (int id : ids) before[id] = w->Panel()->FindWindow(id)->GetRect();
    // The two amounts differ, so a control that mixes up horizontal and vertical growth cannot
    // pass by accident.
    ASSERT_TRUE(ResizeClient(base + wxSize(200, 150)));
    for (int id : ids) {
        const wxRect a = before[id];
        wxRect e = a;
        switch (id) {
            case kIdFileList:
                // The list keeps its top left corner and takes up the growth in both directions.
                e.width += 200;
                e.height += 150;
                break;
            case kIdDestination:
            case kIdFileCount:
            case kIdTab:
                // These keep their left, right and bottom distances: they get wider and move down,
                // but their height stays.
                e.width += 200;
                e.y += 150;
                break;
            case kIdOptions:
            case kIdBrowse:
            case kIdStart:
            case kIdStatus:
                // These keep their distance to the right and bottom edges and do not change size.
                e.x += 200;
                e.y += 150;
                break;
            case kIdViewThumbs:
            case kIdViewList:
            // The view buttons follow the right edge and stay at the top.
            case kIdViewDetails: e.x += 200; break;
            default: e.y += 150; break;  // left kept, size fixed, bottom kept
        }
        EXPECT_EQ(w->Panel()->FindWindow(id)->GetRect(), e) << "control " << id;
    }
    // Growing and shrinking back puts everything where it was.
    ASSERT_TRUE(ResizeClient(base));
    for (int id : ids) EXPECT_EQ(w->Panel()->FindWindow(id)->GetRect(), before[id]) << "control " << id;
}

TEST_F(MainWindowTest, TheMinimumSizeHolds) {
    COstrillaDlg* w = OpenWindow();
    w->SetSize(400, 300);
    // The size request is answered through window events, so they are pumped before the size is
    // read. Both limits are lower bounds, since the request of 400 by 300 is below the minimum.
    ui_test::Pump(200);
    EXPECT_GE(w->GetSize().x, COstrillaDlg::kMinWidth);
    EXPECT_GE(w->GetSize().y, COstrillaDlg::kMinHeight);
}

TEST_F(MainWindowTest, ALanguageSwitchChangesEveryTextAndKeepsSelectionsAndTheTypedDestination) {
    // The language file is written before `MakeTexts`, and the window opens after both, so the
    // switch to `de` later happens in a window that already shows its first texts.
    WriteLanguage(
        "de",
        "APP_LANGUAGE=Deutsch\nAPP_NAME=Ostrilla DE\nMENU_FILE=&Datei\nMENU_VIEW=&Ansicht\n"
        "MENU_HELP=&Hilfe\nMENU_FILE_EXIT=&Beenden\nIDC_ADD_FILES=Dateien hinzu...\n"
        "IDC_VIEW_REPORT=&Details DE\nIDC_START=Los\nIDC_STATIC_DEST=Ziel\n"
        "OVERWRITE_DIR=Originale ersetzen\nTAB_CONVERT=Umwandeln\nNAME=Dateiname\n"
        "IMAGES=Dateien: %d\nK4M_OPT_ZEBRA=Zebra\nK4M_DATE_LABEL=Datum:\nK4M_DATE_EU=31.12.2026 DE\n"
        "PIXEL=Pixel DE\nFORMAT_ORIGINAL=Original DE\nIDC_STATIC_WIDTH=Breite\n");
    MakeTexts();
    COstrillaDlg* w = OpenWindow();
    wxComboBox* dest = w->Destination();
    dest->Append("/data/a");
    dest->Append("/data/b");
    // Entry 0 is the overwrite entry, so index 2 is `/data/b`. Choosing a position other than the
    // first shows whether renaming entry 0 disturbs the selection.
    dest->SetSelection(2);
    auto* date = static_cast<wxChoice*>(w->ConvertPage()->FindWindow(kIdDateList));
    date->SetSelection(2);
    w->PicturePages()->WidthUnitList()->SetSelection(0);
    w->ConvertPage()->FormatList()->SetSelection(3);

    // `SetLanguage` changes the table that texts are looked up in, and `ApplyLanguage` makes the
    // open window read them again.
    texts_->SetLanguage(L"de");
    w->ApplyLanguage();

    EXPECT_EQ(FromWx(w->GetTitle()), L"Ostrilla DE");
    wxMenuBar* bar = w->GetMenuBar();
    EXPECT_EQ(FromWx(bar->GetMenuLabel(0)), L"&Datei");
    EXPECT_EQ(FromWx(bar->GetMenuLabel(1)), L"&Ansicht");
    EXPECT_EQ(FromWx(bar->GetMenuLabel(3)), L"&Hilfe");
    EXPECT_EQ(FromWx(bar->GetLabel(kIdExit)), L"&Beenden");
    // The menu item and the button share the id `kIdAddFiles`, so the menu text is checked here
    // and the button's text is checked separately on the panel.
    EXPECT_EQ(FromWx(bar->GetLabel(kIdAddFiles)), L"Dateien hinzu...");
    EXPECT_EQ(FromWx(bar->GetLabel(kIdViewDetails)), L"&Details DE");
    EXPECT_EQ(Label(w->Panel(), kIdAddFiles), L"Dateien hinzu...");
    EXPECT_EQ(Label(w->Panel(), kIdStart), L"Los");
    EXPECT_EQ(Label(w->Panel(), kIdDestLabel), L"Ziel");
    // The `%d` in `IMAGES` is filled with the current number of files, so an empty list gives
    // "Dateien: 0".
    EXPECT_EQ(Label(w->Panel(), kIdFileCount), L"Dateien: 0");
    EXPECT_EQ(Label(w->PicturePages()->ResizePage(), 1018), L"Breite");
    EXPECT_EQ(Label(w->ConvertPage(), kIdZebra), L"Zebra");
    EXPECT_EQ(FromWx(w->Tabs()->GetPageText(0)), L"Umwandeln");
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    w->FileList()->GetColumn(0, column);
    EXPECT_EQ(FromWx(column.GetText()), L"Dateiname");
    // The selections stay where they were, now in the new language.
    EXPECT_EQ(date->GetSelection(), 2);
    EXPECT_EQ(FromWx(date->GetString(2)), L"31.12.2026 DE");
    EXPECT_EQ(w->PicturePages()->WidthUnitList()->GetSelection(), 0);
    // This list was not touched by the test, so its starting choice must also be kept and appear
    // under its new name.
    EXPECT_EQ(FromWx(w->PicturePages()->HeightUnitList()->GetStringSelection()), L"Pixel DE");
    EXPECT_EQ(w->ConvertPage()->FormatList()->GetSelection(), 3);
    ASSERT_EQ(dest->GetCount(), 3u);
    // The overwrite entry is renamed in place. The count of 3 shows that no second copy was added
    // next to the folders.
    EXPECT_EQ(FromWx(dest->GetString(0)), L"Originale ersetzen");
    EXPECT_EQ(dest->GetSelection(), 2);
    EXPECT_EQ(FromWx(dest->GetValue()), L"/data/b");

    // A typed folder that is not listed stays the box's text; the overwrite
    // entry chosen stays chosen in the next language.
    dest->SetValue("/typed/folder");
    texts_->SetLanguage(L"en");
    w->ApplyLanguage();
    EXPECT_EQ(FromWx(dest->GetValue()), L"/typed/folder");
    EXPECT_EQ(dest->GetCount(), 3u);
    // The overwrite entry is the opposite case: its text changes with the language, so it has to
    // be kept by position and not by its old wording.
    dest->SetSelection(0);
    texts_->SetLanguage(L"de");
    w->ApplyLanguage();
    EXPECT_EQ(dest->GetSelection(), 0);
    EXPECT_EQ(FromWx(dest->GetValue()), L"Originale ersetzen");
}

TEST_F(MainWindowTest, TheFiveViews) {
    COstrillaDlg* w = OpenWindow();
    CThumbsListCtrl* list = w->FileList();
    // One row for each view command, with what must hold afterwards. Style and image width are
    // both needed: thumbnails and large icons share `wxLC_ICON` and differ by 120 against 32
    // pixels, while small icons, list and details all use 16 pixels and differ by style.
    struct Case {
        void (COstrillaDlg::*command)();
        long style;
        CThumbsListCtrl::View view;
        int imageWidth;
        int pressed;
    };
    const Case cases[] = {
        {&COstrillaDlg::OnViewThumbnails, wxLC_ICON, CThumbsListCtrl::View::Thumbnails, 120, kIdViewThumbs},
        {&COstrillaDlg::OnViewLargeIcons, wxLC_ICON, CThumbsListCtrl::View::LargeIcons, 32, kIdViewLarge},
        {&COstrillaDlg::OnViewSmallIcons, wxLC_SMALL_ICON, CThumbsListCtrl::View::SmallIcons, 16,
         kIdViewSmall},
        {&COstrillaDlg::OnViewList, wxLC_LIST, CThumbsListCtrl::View::List, 16, kIdViewList},
        {&COstrillaDlg::OnViewDetails, wxLC_REPORT, CThumbsListCtrl::View::Details, 16, kIdViewDetails},
    };
    for (const auto& c : cases) {
        (w->*c.command)();
        ui_test::Pump(20);
        EXPECT_EQ(list->GetViewMode(), c.view);
        EXPECT_TRUE(list->HasFlag(c.style)) << int(c.view);
        int iw = 0, ih = 0;
        ASSERT_TRUE(list->CurrentImageList());
        list->CurrentImageList()->GetSize(0, iw, ih);
        // The list has no files here, so its image list may still be empty and have no image to
        // measure. Asking for the icon of a path puts one in; the path is made up. The size is
        // then read again, and that second reading is the one compared.
        if (list->CurrentImageList()->GetImageCount() == 0) list->IconIndexFor(L"/x/a.qfx");
        list->CurrentImageList()->GetSize(0, iw, ih);
        EXPECT_EQ(iw, c.imageWidth) << int(c.view);
        // Exactly one of the five buttons may be down, including the two that start hidden, so the
        // loop checks the released ones as well.
        for (int id : {kIdViewThumbs, kIdViewList, kIdViewDetails, kIdViewLarge, kIdViewSmall}) {
            auto* b = dynamic_cast<wxBitmapToggleButton*>(w->Panel()->FindWindow(id));
            ASSERT_TRUE(b);
            EXPECT_EQ(b->GetValue(), id == c.pressed) << id;
        }
    }
}

TEST_F(MainWindowTest, WindowSettingsSurviveARestart) {
    COstrillaDlg* w = OpenWindow();
    w->Destination()->SetValue("/home/user/reports");  // typed, never used for a run
    w->PicturePages()->resizeWidth = 640;
    w->PicturePages()->resizeHeight = 480;
    w->PicturePages()->WidthUnitList()->SetSelection(2);
    w->PicturePages()->HeightUnitList()->SetSelection(0);
    w->ConvertPage()->FormatList()->SetSelection(4);
    // Two hundred characters must come back whole. The next test stores 400, which is too long for
    // the field.
    options_->m_prefix = std::wstring(200, L'p');
    options_->m_suffix = L"_s";
    options_->m_renameCase = 2;
    options_->m_usePrefix = 1;
    options_->m_canvasWidth = 800;
    options_->m_canvasColour = app::Rgb(1, 2, 3);
    // No explicit save comes before this, so closing the window has to store the values by itself.
    CloseWindow();

    // A new options object replaces the old one between the two windows, so the values checked
    // below can come from the store alone and not from memory.
    options_ = std::make_unique<app::AppOptions>();
    w = OpenWindow();
    EXPECT_EQ(FromWx(w->Destination()->GetValue()), L"/home/user/reports");
    // The typed folder comes back as a list entry after the overwrite entry, as well as being the
    // box's text.
    ASSERT_EQ(w->Destination()->GetCount(), 2u);
    EXPECT_EQ(FromWx(w->Destination()->GetString(1)), L"/home/user/reports");
    EXPECT_EQ(w->PicturePages()->resizeWidth, 640);
    EXPECT_EQ(w->PicturePages()->resizeHeight, 480);
    EXPECT_EQ(w->PicturePages()->WidthUnitList()->GetSelection(), 2);
    EXPECT_EQ(w->PicturePages()->HeightUnitList()->GetSelection(), 0);
    EXPECT_TRUE(w->PicturePages()->targetSizeMode) << "a stored KB unit starts the target-size mode";
    EXPECT_EQ(w->ConvertPage()->FormatList()->GetSelection(), 4);
    EXPECT_EQ(options_->m_prefix, std::wstring(200, L'p'));
    EXPECT_EQ(options_->m_suffix, L"_s");
    EXPECT_EQ(options_->m_renameCase, 2);
    EXPECT_EQ(options_->m_usePrefix, 1);
    EXPECT_EQ(options_->m_canvasWidth, 800);
    EXPECT_EQ(options_->m_canvasColour, app::Rgb(1, 2, 3));

    // Choosing the overwrite entry keeps the stored folder.
    w->Destination()->SetSelection(0);
    w->SaveWindowSettings();
    CloseWindow();
    w = OpenWindow();
    EXPECT_EQ(FromWx(w->Destination()->GetValue()), L"/home/user/reports");
}

TEST_F(MainWindowTest, StoredValuesThatDoNotFitOrNameTheOverwriteEntryChangeNothing) {
    {
        // The block ends the key's lifetime, and the flush is asserted, before the window opens
        // and reads the values.
        platform::RegistryKey key;
        ASSERT_EQ(key.Create(settings::AppSettings::KeyFile()), platform::RegistryKey::Status::Ok);
        // Here the stored folder is the same as the text of the overwrite entry. It must not be
        // restored, because the user would then start with overwriting already chosen.
        key.SetString(L"LastDir", L"Overwrite original files");
        key.SetString(L"prefix", std::wstring(400, L'x'));       // longer than the field
        key.SetBinary(L"width", "\x01\x02\x03\x04\x05\x06", 6);  // larger than 4 bytes
        ASSERT_TRUE(key.Flush());
    }
    // A value set beforehand tells "left alone" apart from "cleared" or "cut to fit": the 400
    // characters must not replace it, not even in part.
    options_->m_prefix = L"kept";
    COstrillaDlg* w = OpenWindow();
    EXPECT_EQ(w->Destination()->GetCount(), 1u);
    EXPECT_EQ(FromWx(w->Destination()->GetValue()), L"");
    EXPECT_EQ(options_->m_prefix, L"kept");
    // Six bytes do not fit a four-byte number, so the width keeps its starting value and takes
    // none of them.
    EXPECT_EQ(w->PicturePages()->resizeWidth, 0);
}

TEST_F(MainWindowTest, ScreenshotsAtTheMinimumSizeAnd1280x800) {
    COstrillaDlg* w = OpenWindow();
    // Adjacent narrow and wide literals join into one wide literal, which works as long as the
    // macro expands to a plain string literal.
    w->FileList()->AddFile(std::wstring(OSTRILLA_TEST_DATA L"/ofx/checking_102.ofx"));
    w->FileList()->AddFile(std::wstring(OSTRILLA_TEST_DATA L"/ofx/card_intu.qfx"));
    // The files were added to the list control directly, so the count label is brought up to date
    // by a separate call before the pictures are taken.
    w->UpdateFileCount();
    const wxSize sizes[] = {{1280, 800}, {COstrillaDlg::kMinWidth, COstrillaDlg::kMinHeight}};
    // The names go with `sizes` by index and become part of the picture names, so both arrays must
    // keep the same order and length.
    const char* names[] = {"1280x800", "min"};
    for (int i = 0; i < 2; ++i) {
        w->SetSize(sizes[i]);
        ui_test::PumpUntil([&] { return w->GetSize() == sizes[i]; });
        ui_test::Pump(300);
        EXPECT_FALSE(ui_test::SaveScreenshot(w, std::string("main_window_") + names[i]).empty());
        EXPECT_FALSE(
            ui_test::SaveScreenshot(w->ConvertPage(), std::string("convert_page_") + names[i]).empty());
    }
}

}  // namespace
}  // namespace ui
