/*
 * Builds the main window from a table of rectangles in dialog units and keeps it in step with its
 * size, its language and the commands it receives. The font and base units come first, then the
 * controls, then the anchor records, because each step measures with the result of the one before.
 * ApplyLanguage writes the texts over menus and controls and refills the lists, keeping what was
 * selected. Menu, button and toggle events meet in OnCommand, which picks the handler by id.
 * Folder scans, the statement run and the picture batch use the window from other threads, so the
 * destructor stops and joins them before the members go.
 */
#include "ui/main/main_window.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcscreen.h>
#include <wx/gauge.h>
#include <wx/iconbndl.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "app/app_options.h"
#include "locale/locale_manager.h"
#include "locale/placeholders.h"
#include "picture/ui/dib_static.h"
#include "ui/controls/resources.h"
#include "ui/controls/thumbnail_control.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/controls/wait_dlg.h"
#include "ui/core/wx_text.h"
#include "ui/main/folder_scan.h"
#include "ui/main/main_ids.h"
#include "ui/main/page_convert.h"
#include "ui/main/picture_pages.h"
#include "ui/main/ui_metrics_probe.h"

namespace ui {
namespace {

// The window's template: client 557 x 355 dialog units.
constexpr int kTemplateWidth = 557, kTemplateHeight = 355;

struct TemplateControl {
    int id;
    int x, y, w, h;  // dialog units
};
// The ids are the keys that tie a rectangle to its control: CreateControls stores the rectangles
// by id, and LayoutControls finds the window again by the same id. The rectangle of
// kIdPicturePreview also serves the statement preview.
constexpr TemplateControl kTemplate[] = {
    {kIdFileList, 5, 7, 519, 114},         {kIdAddFiles, 6, 126, 97, 22},
    {kIdAddFolder, 110, 126, 97, 22},      {kIdRemoveSelected, 214, 126, 97, 22},
    {kIdRemoveAll, 318, 126, 97, 22},      {kIdFileCount, 417, 134, 107, 8},
    {kIdPicturePreview, 5, 153, 171, 152}, {kIdTab, 180, 153, 372, 148},
    {kIdViewThumbs, 530, 7, 22, 22},       {kIdViewList, 530, 31, 22, 22},
    {kIdViewDetails, 530, 55, 22, 22},     {kIdViewLarge, 531, 87, 22, 22},
    {kIdViewSmall, 531, 102, 22, 22},      {kIdDestLabel, 7, 312, 52, 8},
    {kIdDestination, 65, 310, 297, 30},    {kIdBrowse, 367, 306, 25, 21},
    {kIdOptions, 397, 306, 73, 22},        {kIdStart, 476, 306, 73, 22},
    {kIdFolderStructure, 9, 326, 199, 16}, {kIdProgress, 286, 337, 262, 14},
    {kIdStatus, 10, 339, 269, 8},          {kIdOffer, 5, 343, 38, 12},
};

// The text field has two uses: in kToolButtons it is a label shown until ApplyControlTexts
// replaces it, in kViewButtons it is a key looked up for the tooltip.
struct ButtonDef {
    int id;
    const char* icon;
    const wchar_t* text;  // template text
};
constexpr ButtonDef kToolButtons[] = {
    {kIdAddFiles, "tool_add_files", L"Add File(s)..."},
    {kIdAddFolder, "tool_add_folder", L"Add Folder..."},
    {kIdRemoveSelected, "tool_remove_selected", L"Remove Selected"},
    {kIdRemoveAll, "tool_remove_all", L"Remove all"},
    {kIdBrowse, "tool_browse", L""},
    {kIdOptions, "tool_options", L"Options"},
    {kIdStart, "tool_start", L"Start"},
};
// SelectView and ApplyControlTexts look up the window of each entry and use it without a null
// check, so an entry added here needs its button to exist, even if hidden.
constexpr ButtonDef kViewButtons[] = {
    {kIdViewThumbs, "view_thumbs", L"IDC_VIEW_THUMB"},    {kIdViewList, "view_list", L"IDC_VIEW_LIST"},
    {kIdViewDetails, "view_details", L"IDC_VIEW_REPORT"}, {kIdViewLarge, "view_large", L"IDC_VIEW_LARGE"},
    {kIdViewSmall, "view_small", L"IDC_VIEW_SMALL"},
};

// Commands whose menu items carry a picture.
constexpr std::pair<int, const char*> kMenuIcons[] = {
    {kIdAddFiles, "tool_add_files"},
    {kIdAddFolder, "tool_add_folder"},
    {kIdRemoveSelected, "tool_remove_selected"},
    {kIdRemoveAll, "tool_remove_all"},
    {kIdViewThumbs, "view_thumbs"},
    {kIdViewLarge, "view_large"},
    {kIdViewSmall, "view_small"},
    {kIdViewList, "view_list"},
    {kIdViewDetails, "view_details"},
};

// A missing parent or an id that the parent does not hold is passed over without effect, so the
// callers need no checks of their own.
void SetTextByKey(wxWindow* parent, int id, const locale::LocaleManagerBase& texts, const wchar_t* key) {
    if (!parent) return;
    if (wxWindow* child = parent->FindWindow(id)) child->SetLabel(ToWx(texts.GetText(key)));
}

// The bitmap is set before the item is appended, as wx requires. The menu then owns the item. A
// command without an entry in kMenuIcons stays a plain text item.
wxMenuItem* AppendItem(wxMenu* menu, int id, const wchar_t* text) {
    auto* item = new wxMenuItem(menu, id, ToWx(text));
    for (const auto& [command, icon] : kMenuIcons)
        if (command == id) item->SetBitmap(ResourceBitmap(icon));
    return menu->Append(item);
}

}  // namespace

// The order of the steps matters: measuring needs the font, the controls need the measured units,
// the anchors need the finished rectangles, and the texts need the controls. The events are bound
// near the end, when the members that their handlers use have been created.
COstrillaDlg::COstrillaDlg(wxWindow* parent, locale::LocaleManagerBase& texts, app::AppOptions& options)
    : wxFrame(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      texts_(texts),
      options_(options) {
    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // The template's font is 9 points: the system face at that size gives the
    // dialog units their intended pixels.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(9);
    panel_->SetFont(font);
    // The base units are taken after the font is set, since every conversion by DialogToPixels
    // rests on them.
    baseUnits_ = DialogBaseUnits(panel_->GetFont());
    templateClient_ = DialogToPixels(wxSize(kTemplateWidth, kTemplateHeight));
    CreateMenus();
    CreateControls();
    SetClientSize(templateClient_);
    panel_->SetSize(templateClient_);
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    // The first call records the anchors from the template rectangles, the second places the
    // controls by them. Placing before recording would find no records and move nothing.
    LayoutControls(true);
    LayoutControls(false);

    wxIconBundle icons;
    for (int side : {16, 32, 48}) {
        wxIcon icon;
        icon.CopyFromBitmap(ResourceBitmapOfSize("app_" + std::to_string(side), side));
        icons.AddIcon(icon);
    }
    SetIcons(icons);

    // The language is selected before ApplyLanguage reads the texts. That call also fills the
    // unit, format and destination lists for the first time, so they have entries when the window
    // settings are loaded.
    texts_.SelectLanguageByName(options_.settings.Locale);
    ApplyLanguage();
    LoadWindowSettings();

    scans_ = std::make_unique<FolderScans>(token_);
    // Created after the first ApplyLanguage, which is why ApplyControlTexts tests wait_ for null.
    wait_ = new CWaitDlg(this, texts_, [this] { CancelFolderScans(); });
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
        std::vector<std::wstring> names;
        for (int i = 0; i < e.GetNumberOfFiles(); ++i) names.push_back(FromWx(e.GetFiles()[i]));
        DropFiles(names);
    });
    // Skipping the event lets the list's own handling go on; without it this handler would end the
    // processing. Deselection is bound as well, so clearing the selection also updates what
    // depends on it.
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        e.Skip();
        OnFileListItemChanged();
    });
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) {
        e.Skip();
        OnFileListItemChanged();
    });
    list_->Bind(wxEVT_LIST_KEY_DOWN, &COstrillaDlg::OnListKey, this);
    Bind(wxEVT_CHAR_HOOK, &COstrillaDlg::OnCharHook, this);
    OnFileListItemChanged();
    OnViewDetails();

    // Bound to the panel rather than the frame, because the layout is computed from the panel's
    // client size.
    panel_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (recorded_) LayoutControls(false);
    });
    // The event carries the success flag in its int and the packed resolution in its extra long.
    // The cast to 32 unsigned bits keeps a high half with its top bit set from being read as
    // negative.
    Bind(picture::EVT_PREVIEW_LOADED, [this](wxCommandEvent& e) {
        OnPreviewLoaded(e.GetInt() != 0, static_cast<std::uint32_t>(e.GetExtraLong()));
    });
    Bind(EVT_THUMBNAIL_LCLICKED, [this](wxCommandEvent& e) { OnThumbnailClicked(FromWx(e.GetString())); });
    // Button events travel up from the child windows to the frame, so one handler serves the menu
    // and the buttons; a menu item and a button with the same id reach the same case.
    Bind(wxEVT_MENU, &COstrillaDlg::OnCommand, this);
    Bind(wxEVT_BUTTON, &COstrillaDlg::OnCommand, this);
    Bind(wxEVT_TOGGLEBUTTON, &COstrillaDlg::OnCommand, this);
}

COstrillaDlg::~COstrillaDlg() {
    // The children still exist here: the settings take their last values.
    SaveWindowSettings();
    // Nothing posted from here on reaches the window; every thread is
    // stopped and joined before what it uses goes.
    token_.Revoke();
    // Joined while the members still exist, because the destructor body runs before any of them is
    // destroyed.
    scans_->JoinAll();
    // The flag is set before the join: the run may be waiting for an answer to a question, and the
    // flag is what ends that wait. A thread still joinable when its member is destroyed would
    // terminate the program. The picture batch below follows the same order.
    stopRun_ = true;
    if (runner_.joinable()) runner_.join();
    stopPictures_ = true;
    if (pictureBatch_.joinable()) pictureBatch_.join();
}

// ApplyMenuTexts addresses the top menus by position 0 to 3, so their order here and the numbers
// there must change together. The items are found by id and can be moved freely.
void COstrillaDlg::CreateMenus() {
    auto* bar = new wxMenuBar();
    auto* file = new wxMenu();
    AppendItem(file, kIdAddFiles, L"A&dd File(s)...");
    AppendItem(file, kIdAddFolder, L"Add F&older...");
    AppendItem(file, kIdRemoveSelected, L"Remove &Selected");
    AppendItem(file, kIdRemoveAll, L"Remove &All");
    file->AppendSeparator();
    AppendItem(file, kIdExit, L"&Exit");
    bar->Append(file, "&File");
    auto* view = new wxMenu();
    AppendItem(view, kIdViewThumbs, L"&Thumbnails");
    AppendItem(view, kIdViewSmall, L"&Small Icons");
    AppendItem(view, kIdViewDetails, L"Details");
    bar->Append(view, "&View");
    auto* maker = new wxMenu();
    maker->AppendSeparator();
    bar->Append(maker, "Kestovan");
    auto* help = new wxMenu();
    AppendItem(help, kIdHelpContents, L"&Contents");
    AppendItem(help, kIdSendFeedback, L"&Send feedback");
    AppendItem(help, kIdSendLog, L"&Send log to support");
    help->AppendSeparator();
    AppendItem(help, kIdAbout, L"&About");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void COstrillaDlg::CreateControls() {
    // The whole table is converted before any control is made, so that the destination's height
    // can be corrected further down.
    for (const auto& t : kTemplate) {
        const wxSize pos = DialogToPixels(wxSize(t.x, t.y));
        const wxSize size = DialogToPixels(wxSize(t.w, t.h));
        templateRects_[t.id] = LayoutRect{pos.x, pos.y, size.x, size.y};
    }
    list_ = new CThumbsListCtrl(panel_, kIdFileList, texts_);
    for (const auto& b : kToolButtons) {
        auto* button = new wxButton(panel_, b.id, ToWx(b.text));
        button->SetBitmap(ResourceBitmap(b.icon));
        button->SetBitmapMargins(5, 5);
    }
    // The list starts empty, so there is nothing to remove yet.
    FindWindow(kIdRemoveSelected)->Disable();
    FindWindow(kIdRemoveAll)->Disable();
    // Narrow at the minimum size: the text is shortened at its start, so the
    // count itself stays in view (GTK would wrap it out of the one line).
    fileCount_ = new wxStaticText(panel_, kIdFileCount, "", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_RIGHT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_START);
    for (const auto& b : kViewButtons) {
        auto* button = new wxBitmapToggleButton(panel_, b.id, ResourceBitmap(b.icon));
        button->SetToolTip(ToWx(texts_.GetText(b.text)));
        // Both are hidden but still created, since SelectView sets the state of all view buttons.
        if (b.id == kIdViewLarge || b.id == kIdViewSmall) button->Hide();
    }

    tabs_ = new wxNotebook(panel_, kIdTab);
    auto* tabImages = new wxImageList(32, 32, true, 1);
    tabImages->Add(ResourceBitmapOfSize("tab_convert", 32));
    // AssignImageList hands the images over to the notebook, which deletes them; the page added
    // below refers to the tab picture as index 0.
    tabs_->AssignImageList(tabImages);
    pictures_ = new CPicturePages(panel_);
    page_ = new CPageConvert(tabs_, texts_);
    tabs_->AddPage(page_, "Convert", true, 0);

    // The picture preview control, hidden: the statement preview stands on
    // its rectangle.
    picturePreview_ = new picture::CDIBStatic(panel_, kIdPicturePreview);
    picturePreview_->SetCursor(wxCursor(wxCURSOR_HAND));
    picturePreview_->Hide();
    // The control has an id of its own, but Control returns it for kIdPicturePreview, so it takes
    // the place of the hidden picture control in the layout.
    preview_ = new wxTextCtrl(
        panel_, kIdStatementPreview, "", wxDefaultPosition, wxDefaultSize,
        wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL | wxHSCROLL | wxTE_DONTWRAP | wxBORDER_THEME);
    preview_->SetFont(wxFont(wxFontInfo(panel_->GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));

    // No pointer is kept: the label is reached by its id, both for its text and for its place.
    new wxStaticText(panel_, kIdDestLabel, "Destination");
    destination_ = new wxComboBox(panel_, kIdDestination, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxCB_DROPDOWN);
    // The template's height is the dropped-down list's; the box keeps its own.
    auto& destRect = templateRects_[kIdDestination];
    // Written through a reference into templateRects_, so the anchors recorded later hold the real
    // height of the closed box. The change must therefore come before LayoutControls(true).
    destRect.height = destination_->GetBestSize().y;
    folderStructure_ = new wxCheckBox(panel_, kIdFolderStructure, "Use folder structure in output folder");
    progress_ = new wxGauge(panel_, kIdProgress, 100);
    progress_->Hide();
    status_ = new wxStaticText(panel_, kIdStatus, "", wxDefaultPosition, wxDefaultSize,
                               wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    auto* offer = new wxButton(panel_, kIdOffer, "");
    offer->SetBitmap(ResourceBitmap("offer"));
    // Shown only when a product recommendation has arrived.
    offer->Hide();

    // The cast holds because the loop over kToolButtons made this control as a wxButton. The
    // pointer is kept for later label changes.
    start_ = static_cast<wxButton*>(FindWindow(kIdStart));
    start_->SetDefault();
    wxFont bold = panel_->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    start_->SetFont(bold);
}

wxSize DialogBaseUnits(const wxFont& font) {
    // The average width of the Latin alphabet and the character height, as
    // dialog templates measure them (a toolkit's own "character width" runs wider).
    wxScreenDC dc;
    dc.SetFont(font);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
    // The 52 letters are averaged with rounding: a width of 364 gives 364 / 26 = 14, then (14 + 1)
    // / 2 = 7. The lower limit of 1 keeps a failed measurement of zero from shrinking all
    // rectangles to nothing.
    return wxSize(std::max(1, (w / 26 + 1) / 2), std::max(1, static_cast<int>(h)));
}

// A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
// height; adding 2 and 4 rounds to the nearest pixel. With base units of 7 by 15 the template's
// 557 x 355 becomes 3901 / 4 = 975 by 5329 / 8 = 666.
wxSize COstrillaDlg::DialogToPixels(wxSize units) const {
    return wxSize((units.x * baseUnits_.x + 2) / 4, (units.y * baseUnits_.y + 4) / 8);
}

// Gives the window that stands on a template rectangle, or null if the panel holds none with that
// id.
wxWindow* COstrillaDlg::Control(int id) const {
    if (id == kIdPicturePreview) return preview_;
    return panel_->FindWindow(id);
}

// Works in two modes. With record set it stores how each rectangle relates to the template's
// client size and moves nothing; ids without an anchor rule get no record and are not moved by
// later calls. Otherwise it places the recorded controls for the present panel size. The places
// are computed from the unchanged records, not from the last layout, so rounding does not add up
// over many resizes.
void COstrillaDlg::LayoutControls(bool record) {
    if (record) {
        const LayoutSize client{templateClient_.x, templateClient_.y};
        for (const auto& [id, rect] : templateRects_)
            if (auto rule = MainWindowAnchorRule(id)) records_[id] = RecordAnchors(rect, client, *rule);
        recorded_ = true;
        return;
    }
    const wxSize size = panel_->GetClientSize();
    const LayoutSize client{size.x, size.y};
    for (const auto& [id, rec] : records_) {
        wxWindow* w = Control(id);
        if (!w) continue;
        const LayoutRect r = PlaceAnchored(rec, client);
        w->SetSize(r.x, r.y, r.width, r.height);
        // The hidden picture control follows the same rectangle, so its size stays equal to that
        // of the visible preview.
        if (id == kIdPicturePreview) picturePreview_->SetSize(r.x, r.y, r.width, r.height);
    }
    panel_->Refresh();
}

// Computes where a control would stand for a given client size without moving it. An id without a
// record gives an empty rectangle.
LayoutRect COstrillaDlg::PlannedRect(int id, LayoutSize client) const {
    auto it = records_.find(id);
    return it == records_.end() ? LayoutRect{} : PlaceAnchored(it->second, client);
}

// Puts the statement preview back on its planned rectangle. Before the anchors are recorded there
// is no plan, and an empty rectangle would collapse the box, hence the early return.
void COstrillaDlg::PlaceStatementPreviewBox() {
    if (!preview_ || !recorded_) return;
    const wxSize size = panel_->GetClientSize();
    const LayoutRect r = PlannedRect(kIdPicturePreview, LayoutSize{size.x, size.y});
    preview_->SetSize(r.x, r.y, r.width, r.height);
}

void COstrillaDlg::ApplyLanguage() {
    SetTitle(ToWx(texts_.GetText(L"APP_NAME")));
    ApplyMenuTexts();
    ApplyControlTexts();
}

void COstrillaDlg::ApplyMenuTexts() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    // These positions follow the order in which CreateMenus appended the menus.
    bar->SetMenuLabel(0, ToWx(texts_.GetText(L"MENU_FILE")));
    bar->SetMenuLabel(1, ToWx(texts_.GetText(L"MENU_VIEW")));
    bar->SetMenuLabel(2, "Kestovan");
    bar->SetMenuLabel(3, ToWx(texts_.GetText(L"MENU_HELP")));
    const std::wstring maker = L"Kestovan";
    const std::pair<int, std::wstring> items[] = {
        {kIdExit, texts_.GetText(L"MENU_FILE_EXIT")},
        {kIdAddFiles, texts_.GetText(L"IDC_ADD_FILES")},
        {kIdAddFolder, texts_.GetText(L"IDC_ADD_DIR")},
        {kIdRemoveSelected, texts_.GetText(L"IDC_REMOVE_SEL")},
        {kIdRemoveAll, texts_.GetText(L"IDC_REMOVE_ALL")},
        {kIdViewThumbs, texts_.GetText(L"IDC_VIEW_THUMB")},
        {kIdViewLarge, texts_.GetText(L"IDC_VIEW_LARGE")},
        {kIdViewSmall, texts_.GetText(L"IDC_VIEW_SMALL")},
        {kIdViewList, texts_.GetText(L"IDC_VIEW_LIST")},
        {kIdViewDetails, texts_.GetText(L"IDC_VIEW_REPORT")},
        {kIdHelpContents, texts_.GetText(L"MENU_HELP_CONTACTS")},
        {kIdAbout, texts_.GetText(L"MENU_HELP_ABOUT")},
        {kIdCheckUpdates, texts_.GetText(L"CHECK_NEW_VER")},
        {kIdSoftwareDeals, texts_.GetText(L"SOFTWARE_DEALS")},
        {kIdTodaysOffer, texts_.GetText(L"TODAYS_OFFER")},
        {kIdNewsletter, locale::FormatText(texts_.GetText(L"FREE_NEWS"), {maker})},
        {kIdProducts, locale::FormatText(texts_.GetText(L"VENDOR_PRODUCTS"), {maker})},
        {kIdSupport, locale::FormatText(texts_.GetText(L"KVSUPPORT"), {maker})},
        {kIdSendLog, texts_.GetText(L"MENU_HELP_SENDLOG")},
    };
    // A command that the menu does not hold is skipped.
    for (const auto& [id, text] : items)
        if (bar->FindItem(id)) bar->SetLabel(id, ToWx(text));
    bar->Refresh();
}

// Can be called again at any time for a new language. Refilling a list loses its selection, so
// selections and destination are read first and put back after the refill. On the first call the
// lists are empty, and the defaults set below remain.
void COstrillaDlg::ApplyControlTexts() {
    wxChoice* widthUnit = pictures_->WidthUnitList();
    wxChoice* heightUnit = pictures_->HeightUnitList();
    wxChoice* format = page_->FormatList();
    const int widthSel = widthUnit->GetSelection();
    const int heightSel = heightUnit->GetSelection();
    const int formatSel = format->GetSelection();
    const wxString destText = destination_->GetValue();
    const int destSel = destination_->GetSelection();
    wxArrayString destEntries;
    // Starts at 1 because entry 0 is the overwrite text of the old language, which is added anew
    // below. An empty box gives no entries.
    for (unsigned i = 1; i < destination_->GetCount(); ++i) destEntries.Add(destination_->GetString(i));

    auto set = [this](wxWindow* parent, int id, const wchar_t* key) {
        SetTextByKey(parent, id, texts_, key);
    };
    set(panel_, kIdAddFiles, L"IDC_ADD_FILES");
    set(panel_, kIdAddFolder, L"IDC_ADD_DIR");
    set(panel_, kIdRemoveSelected, L"IDC_REMOVE_SEL");
    set(panel_, kIdRemoveAll, L"IDC_REMOVE_ALL");
    set(pictures_->EffectsPage(), 1012, L"IDC_GRAYSCALE");
    set(pictures_->EffectsPage(), 1013, L"IDC_NORMOLIZE");
    set(pictures_->RotatePage(), 1016, L"IDC_STATIC_CHANGES");
    set(pictures_->ResizePage(), 1018, L"IDC_STATIC_WIDTH");
    set(pictures_->ResizePage(), 1019, L"IDC_STATIC_HEIGHT");
    set(pictures_->ResizePage(), 1023, L"IDC_CHECK_FIXIMAGE");
    set(pictures_->ResizePage(), 1024, L"IDC_CHECK_SWITCHWH");
    set(pictures_->ResizePage(), 1025, L"IDC_CHECK_SMART_CROP");
    set(pictures_->ResizePage(), 1027, L"IDC_NOT_RESIZE_SMALL");
    set(pictures_->ResizePage(), 1028, L"IDC_CHECK_HEIGHT");
    set(page_, kIdFormatLabel, L"IDC_STATIC_FORMAT");
    set(page_, kIdQualityLabel, L"IDC_JPEG_QUALITY");
    page_->ApplyTexts();
    UpdateFileCount();
    set(panel_, kIdDestLabel, L"IDC_STATIC_DEST");
    set(panel_, kIdOptions, L"IDC_OPTIONS");
    set(panel_, kIdStart, L"IDC_START");
    set(pictures_->ToolsPage(), 1105, L"WATERMARS");
    set(pictures_->ToolsPage(), 1123, L"IDC_STATIC_RENAME");
    set(panel_, kIdFolderStructure, L"IDC_CHECK_STRUCTURED");
    set(pictures_->RotatePage(), 1116, L"IDC_CHECK_AUTO_ROTATE");
    set(pictures_->ResizePage(), 1113, L"USE_CANVAS");
    UpdateFileCount();
    for (const auto& b : kViewButtons) FindWindow(b.id)->SetToolTip(ToWx(texts_.GetText(b.text)));

    // Lists: refilled in the new language, remembered positions restored.
    for (wxChoice* unit : {widthUnit, heightUnit}) {
        // The order is relied on elsewhere by position: 0 is percent in the size calculations, and
        // 2 in the width list switches to a target size in CopyResizePageIntoOptions. Pixels,
        // position 1, is the default.
        unit->Clear();
        unit->Append("%");
        unit->Append(ToWx(texts_.GetText(L"PIXEL")));
        unit->Append(ToWx(texts_.GetText(L"KB")));
        unit->SetSelection(1);
    }
    format->Clear();
    for (const wchar_t* key : {L"FORMAT_JPG", L"FORMAT_GIF", L"FORMAT_BMP", L"FORMAT_PNG", L"FORMAT_PCX",
                               L"FORMAT_TIF", L"FORMAT_TGA", L"FORMAT_WEBP", L"FORMAT_ORIGINAL"})
        format->Append(ToWx(texts_.GetText(key)));
    // Position 8 is the last of the nine entries, FORMAT_ORIGINAL; it stays selected unless an
    // earlier choice is restored.
    format->SetSelection(8);
    // A list that had no selection reports -1, which fails the test and leaves the default in
    // place.
    auto restore = [](wxChoice* list, int sel) {
        if (sel >= 0 && sel < static_cast<int>(list->GetCount())) list->SetSelection(sel);
    };
    restore(widthUnit, widthSel);
    restore(heightUnit, heightSel);
    restore(format, formatSel);
    pictures_->RefillSizePresets();
    pictures_->keepAspectRatio = true;

    // Destination: the overwrite entry first, then the remembered folders.
    destination_->Clear();
    destination_->Append(ToWx(texts_.GetText(L"OVERWRITE_DIR")));
    for (const auto& entry : destEntries) destination_->Append(entry);
    // The overwrite entry is restored by position, since its old text may be in another language
    // and would not be found. PictureOutputChoices compares the box with the current language's
    // text, so the new wording has to stand in it.
    if (destSel == 0) {
        destination_->SetSelection(0);
    } else if (!destText.empty()) {
        // A remembered folder is matched with its case and selected; a path that was typed but is
        // not in the list goes back as plain text.
        const int found = destination_->FindString(destText, true);
        if (found != wxNOT_FOUND)
            destination_->SetSelection(found);
        else
            destination_->SetValue(destText);
    } else {
        destination_->SetValue("");
    }

    list_->ApplyColumnTexts();
    if (wait_) wait_->ApplyTexts();
    tabs_->SetPageText(0, ToWx(texts_.GetText(L"TAB_CONVERT")));
    // The stored text is shown again as it was made, so a status message keeps its earlier
    // language until the next one arrives.
    status_->SetLabel(ToWx(statusText_));
    folderStructure_->SetValue(useFolderStructure_);
}

// The number is put into the translated text through its placeholder, so a translation may place
// it where it likes.
void COstrillaDlg::UpdateFileCount() {
    const std::wstring count = std::to_wstring(list_->GetItemCount());
    fileCount_->SetLabel(ToWx(locale::FormatText(texts_.GetText(L"IMAGES"), {count})));
}

// Setting the button states from code raises no toggle event, so this does not call itself again.
// It also presses the button again when the user clicks the view already chosen, which would
// otherwise pop up.
void COstrillaDlg::SelectView(int command) {
    // The chosen view's button stands pressed, the others raised.
    for (const auto& b : kViewButtons)
        static_cast<wxBitmapToggleButton*>(FindWindow(b.id))->SetValue(b.id == command);
    switch (command) {
        case kIdViewThumbs: list_->SetViewMode(CThumbsListCtrl::View::Thumbnails); break;
        case kIdViewLarge: list_->SetViewMode(CThumbsListCtrl::View::LargeIcons); break;
        case kIdViewSmall: list_->SetViewMode(CThumbsListCtrl::View::SmallIcons); break;
        case kIdViewList: list_->SetViewMode(CThumbsListCtrl::View::List); break;
        // Details is also the fallback for an id that is not a view command; in that case no
        // button stands pressed.
        default: list_->SetViewMode(CThumbsListCtrl::View::Details); break;
    }
}

void COstrillaDlg::OnViewThumbnails() { SelectView(kIdViewThumbs); }
void COstrillaDlg::OnViewLargeIcons() { SelectView(kIdViewLarge); }
void COstrillaDlg::OnViewSmallIcons() { SelectView(kIdViewSmall); }
void COstrillaDlg::OnViewList() { SelectView(kIdViewList); }
void COstrillaDlg::OnViewDetails() { SelectView(kIdViewDetails); }

void COstrillaDlg::OnCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kIdViewThumbs:
        case kIdViewLarge:
        case kIdViewSmall:
        case kIdViewList:
        case kIdViewDetails: SelectView(event.GetId()); break;
        case kIdOptions:
            // The options command is a callback that may be unset; the button then does nothing.
            if (optionsCommand_) optionsCommand_();
            break;
        // Close raises the normal close event, so leaving by the menu goes the same way as closing
        // the frame.
        case kIdExit: Close(); break;
        case kIdAddFiles: OnAddFiles(); break;
        case kIdAddFolder: OnAddFolder(); break;
        case kIdRemoveSelected: OnRemoveSelected(); break;
        case kIdRemoveAll: OnRemoveAll(); break;
        case kIdBrowse: OnBrowseDestination(); break;
        case kIdStart: OnStart(); break;
        case kIdPicturePreview: OnPreviewClick(); break;
        case kIdAbout: OnAbout(); break;
        case kIdSendFeedback: OnSendFeedback(); break;
        // Skipping passes an id not listed here on to other handlers instead of swallowing it.
        default: event.Skip(); break;
    }
}

// The argument is added only after the window is complete and shown; an empty command line adds
// nothing. The window keeps references to the shared locale manager and options, so both must
// outlive it.
COstrillaDlg* CreateMainWindow(wxWindow* parent, const std::wstring& commandLine) {
    ProbeUiMetrics();
    auto* window =
        new COstrillaDlg(parent, locale::LocaleManager::GetInstance(), app::AppOptions::Instance());
    window->Show();
    if (!commandLine.empty()) window->AddStartupArgument(commandLine);
    return window;
}

}  // namespace ui
