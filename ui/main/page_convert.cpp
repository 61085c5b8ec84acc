/*
 * Builds the statement conversion page, keeps it laid out and scrolled in whatever space it gets,
 * and turns the state of its controls into option records for the converter. The constructor
 * creates the hidden controls and the scroll bar first, then the visible options, and sets built_
 * last so that early size events lay nothing out. Size, language and scroll reset changes all end
 * in Relayout, which measures the controls, picks a spacing and hands the content height to
 * SetScrollRange. scrollPos_ and contentHeight_ are shared by layout and scrolling: controls sit
 * at their content position minus scrollPos_.
 */
#include "ui/main/page_convert.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

#include "locale/locale_manager_base.h"
#include "ui/core/wx_text.h"

namespace ui {
namespace {

constexpr int kMainDestinationId = 1036;

// Vertical pixels: the start of the first control, then the gaps below a label, below a list or
// the merge box, and below each check box. When no row fits, the last and tightest one stays
// applied and the page scrolls.
struct Spacing {
    int top, gapLabel, gapControl, gapCheck;
};
// Tried in order; the first that fits the page's height is kept.
constexpr Spacing kSpacings[] = {{10, 4, 10, 8}, {6, 2, 6, 4}, {4, 1, 3, 2}};

// One PDF check box: the key of its text, its window id and its initial state. The order of the
// table is the order on the page.
struct CheckDef {
    const wchar_t* key;
    int id;
    bool checked;
};
constexpr CheckDef kChecks[] = {
    {L"K4M_OPT_ZEBRA", kIdZebra, true},      {L"K4M_OPT_NEGRED", kIdNegRed, true},
    {L"K4M_OPT_SPLITS", kIdSplits, true},    {L"K4M_OPT_PAGENUM", kIdPageNumbers, true},
    {L"K4M_OPT_MEMO", kIdMemo, true},        {L"K4M_OPT_TYPE", kIdType, false},
    {L"K4M_OPT_RUNNING", kIdRunning, false},
};

// Number of lines that word-wrapping the text at `width` pixels takes.
int WrappedLines(const wxWindow* window, const wxString& text, int width) {
    // Text that is empty or has no usable width still counts as one line, so callers can multiply
    // by the result.
    if (text.empty() || width <= 0) return 1;
    int lines = 1, lineWidth = 0;
    const int space = window->GetTextExtent(" ").x;
    wxString word;
    // Puts the finished word on the current line, or on a new one when it no longer fits. With
    // width 100, a space of 4 and words of 40, 50 and 30, the first two take 94 and the third
    // would need 128, so the count becomes 2. A word wider than the whole line is not split.
    // Repeated spaces collapse because an empty word is ignored.
    auto flush = [&] {
        if (word.empty()) return;
        const int w = window->GetTextExtent(word).x;
        if (lineWidth > 0 && lineWidth + space + w > width) {
            ++lines;
            lineWidth = w;
        } else {
            lineWidth += (lineWidth > 0 ? space : 0) + w;
        }
        word.clear();
    };
    for (wxUniChar ch : text) {
        if (ch == ' ') {
            flush();
        } else if (ch == '\n') {
            flush();
            ++lines;
            lineWidth = 0;
        } else {
            word += ch;
        }
    }
    // The last word has no separator after it, so it is placed here.
    flush();
    return lines;
}

// The fallback applies when the id is not found or does not belong to a check box.
bool Checked(const wxWindow* page, int id, bool fallback) {
    const auto* box = dynamic_cast<const wxCheckBox*>(page->FindWindow(id));
    return box ? box->IsChecked() : fallback;
}

// Gives -1 both for a missing list and for a list with nothing selected; the callers map that to a
// default.
int Selection(const wxWindow* page, int id) {
    const auto* list = dynamic_cast<const wxChoice*>(page->FindWindow(id));
    return list ? list->GetSelection() : -1;
}

}  // namespace

// Format 0 is CSV and 2 is QBO; every other value, -1 included, gets the PDF extension.
std::wstring OutputExtensionOf(int format) {
    if (format == 0) return L".csv";
    if (format == 2) return L".qbo";
    return L".pdf";
}

// Two columns are used only when the left one gets at least 200 pixels. A client width of 500
// gives width 468 and 444 * 45 = 19980, so one column; 501 gives 445 * 45 = 20025, so leftWidth
// 200, rightX 240 and rightWidth 245, ending 16 pixels before the edge.
ConvertColumns ConvertColumnsFor(int clientWidth) {
    ConvertColumns c;
    c.width = clientWidth >= 272 ? clientWidth - 32 : 262;
    if ((c.width - 24) * 45 < 20000) {
        // rightX keeps its default here; LayoutOptions recognises one column by rightX being equal
        // to leftX.
        c.leftWidth = c.rightWidth = c.width;
        return c;
    }
    c.twoColumns = true;
    c.leftWidth = (c.width - 24) * 45 / 100;
    c.rightX = c.leftWidth + 40;
    c.rightWidth = c.width - c.leftWidth - 24;
    return c;
}

fin::ParseOptions InitParseOptions() { return fin::ParseOptions{}; }

CPageConvert::CPageConvert(wxWindow* parent, const locale::LocaleManagerBase& texts)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), texts_(texts) {
    // The picture options the page carries but never shows.
    new wxStaticText(this, kIdFormatLabel, ToWx(texts_.GetText(L"IDC_STATIC_FORMAT")));
    formatList_ = new wxChoice(this, kIdFormatList);
    new wxStaticText(this, kIdQualityLabel, ToWx(texts_.GetText(L"IDC_JPEG_QUALITY")));
    for (int id : {kIdFormatLabel, kIdFormatList, kIdQualityLabel}) FindWindow(id)->Hide();

    scrollBar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    scrollBar_->Hide();
    scrollBar_->Bind(wxEVT_SCROLL_LINEUP, &CPageConvert::OnScroll, this);
    scrollBar_->Bind(wxEVT_SCROLL_LINEDOWN, &CPageConvert::OnScroll, this);
    scrollBar_->Bind(wxEVT_SCROLL_PAGEUP, &CPageConvert::OnScroll, this);
    scrollBar_->Bind(wxEVT_SCROLL_PAGEDOWN, &CPageConvert::OnScroll, this);
    scrollBar_->Bind(wxEVT_SCROLL_THUMBTRACK, &CPageConvert::OnScroll, this);
    scrollBar_->Bind(wxEVT_SCROLL_THUMBRELEASE, &CPageConvert::OnScroll, this);
    scrollBar_->Bind(wxEVT_SCROLL_TOP, &CPageConvert::OnScroll, this);
    scrollBar_->Bind(wxEVT_SCROLL_BOTTOM, &CPageConvert::OnScroll, this);
    // Skipping lets the default size handling run too. Relayout does nothing until the options are
    // built.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        Relayout();
    });
    Bind(wxEVT_MOUSEWHEEL, &CPageConvert::OnWheel, this);
    Bind(wxEVT_CHILD_FOCUS, &CPageConvert::OnChildFocus, this);
    BuildStatementOptions();
}

wxStaticText* CPageConvert::AddLabel(const wchar_t* key) {
    auto* label = new wxStaticText(this, wxID_ANY, ToWx(texts_.GetText(key)));
    textKeys_.emplace_back(label, key);
    return label;
}

wxCheckBox* CPageConvert::AddCheckBox(const wchar_t* key, int id, bool checked) {
    auto* box = new wxCheckBox(this, id, ToWx(texts_.GetText(key)));
    box->SetValue(checked);
    textKeys_.emplace_back(box, key);
    return box;
}

// The keys are remembered for language changes. The initial selection is set after filling,
// because RefillCombo only restores a selection that was there before.
wxChoice* CPageConvert::AddList(int id, std::vector<const wchar_t*> keys, int initial) {
    auto* list = new wxChoice(this, id);
    listKeys_.emplace_back(list, keys);
    RefillCombo(list, keys);
    list->SetSelection(initial);
    return list;
}

// Clear drops the selection, so it is saved and restored by index. The option getters read these
// indexes, so the order of the keys must stay in step with them.
void CPageConvert::RefillCombo(wxChoice* list, const std::vector<const wchar_t*>& keys) {
    const int selection = list->GetSelection();
    list->Clear();
    for (const wchar_t* key : keys) list->Append(ToWx(texts_.GetText(key)));
    if (selection >= 0 && selection < static_cast<int>(list->GetCount())) list->SetSelection(selection);
}

void CPageConvert::BuildStatementOptions() {
    // A font without a usable size would spoil every measurement, so the system's GUI font
    // replaces it before the option controls are created and inherit it.
    wxFont font = GetFont();
    if (!font.IsOk() || (font.GetPixelSize().y == 0 && font.GetPointSize() <= 0))
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    SetFont(font);

    merge_ = AddCheckBox(L"K4M_OPT_MERGEFILES", kIdMerge, false);
    merge_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Relayout(); });
    dateLabel_ = AddLabel(L"K4M_DATE_LABEL");
    dateList_ = AddList(kIdDateList, {L"K4M_DATE_ISO", L"K4M_DATE_US", L"K4M_DATE_EU"}, 1);
    orientLabel_ = AddLabel(L"K4M_ORIENT_LABEL");
    orientList_ =
        AddList(kIdOrientList, {L"K4M_ORIENT_AUTO", L"K4M_ORIENT_PORTRAIT", L"K4M_ORIENT_LANDSCAPE"}, 0);
    paperLabel_ = AddLabel(L"K4M_PAPER_LABEL");
    paperList_ = AddList(kIdPaperList, {L"K4M_PAPER_A4", L"K4M_PAPER_LETTER"}, 0);
    for (const auto& c : kChecks) checks_.push_back(AddCheckBox(c.key, c.id, c.checked));

    // Wheel turns over a control scroll the page when its content is taller.
    for (wxWindow* child : GetChildren())
        if (child != scrollBar_) child->Bind(wxEVT_MOUSEWHEEL, &CPageConvert::OnWheel, this);
    // From here on Relayout may touch the controls, since all of them exist.
    built_ = true;
    Relayout();
}

void CPageConvert::ApplyTexts() {
    for (auto& [window, key] : textKeys_) window->SetLabel(ToWx(texts_.GetText(key)));
    for (auto& [list, keys] : listKeys_) RefillCombo(list, keys);
    // These two labels were created without AddLabel, so textKeys_ does not cover them.
    for (int id : {kIdFormatLabel, kIdQualityLabel}) {
        static_cast<wxStaticText*>(FindWindow(id))
            ->SetLabel(
                ToWx(texts_.GetText(id == kIdFormatLabel ? L"IDC_STATIC_FORMAT" : L"IDC_JPEG_QUALITY")));
    }
    // New texts may wrap to a different number of lines, so the heights are measured again.
    Relayout();
}

bool CPageConvert::IsMergeFilesChecked() const { return merge_ && merge_->IsChecked(); }

fin::ConvertOptions CPageConvert::GetConvertOptions() const {
    fin::ConvertOptions o;
    const int date = Selection(this, kIdDateList);
    // Anything other than the first or third entry, a missing selection included, becomes style 1,
    // which is also the list's initial entry.
    o.dateStyle = date == 0 ? 0 : date == 2 ? 2 : 1;
    return o;
}

// Reads the controls by id whether or not they are visible, so PDF choices survive a switch to
// another format. A missing check box leaves the record's own default in place.
fin::PdfOptions CPageConvert::GetPdfOptions() const {
    fin::PdfOptions o;
    const int orient = Selection(this, kIdOrientList);
    o.orientation = orient == 1 ? 1 : orient == 2 ? 2 : 0;
    o.paper = Selection(this, kIdPaperList) == 1 ? 1 : 0;
    o.colType = Checked(this, kIdType, o.colType);
    o.colMemo = Checked(this, kIdMemo, o.colMemo);
    o.colRunningTotal = Checked(this, kIdRunning, o.colRunningTotal);
    o.zebraRows = Checked(this, kIdZebra, o.zebraRows);
    o.negativesRed = Checked(this, kIdNegRed, o.negativesRed);
    o.splitRows = Checked(this, kIdSplits, o.splitRows);
    o.pageNumbers = Checked(this, kIdPageNumbers, o.pageNumbers);
    return o;
}

int CPageConvert::LineHeight() const {
    int w = 0, h = 0, descent = 0, leading = 0;
    // The sample has a capital and a descender, so the height covers both; 22 stands in when the
    // font yields no height.
    GetTextExtent("Ag", &w, &h, &descent, &leading);
    const int line = h + leading;
    return line > 0 ? line : 22;
}

int CPageConvert::ControlHeight() const {
    // Rows take the height of the control with this id in the top-level window, so both look
    // alike. Until that control exists and has a height, the line height plus 8 is used.
    if (const wxWindow* top = wxGetTopLevelParent(const_cast<CPageConvert*>(this)))
        if (const wxWindow* dest = top->FindWindow(kMainDestinationId))
            if (dest->GetSize().y > 0) return dest->GetSize().y;
    return LineHeight() + 2 * 2 + 4;
}

// The largest of three heights wins: the requested lines, a control row, and the wrapped text plus
// 2. With a line height of 16, a text wrapping to three lines needs at least 50.
int CPageConvert::MeasureLabelHeight(wxStaticText* label, int width, int lines) const {
    int h = std::max(LineHeight() * std::max(lines, 1), ControlHeight());
    const wxString text = label->GetLabel();
    if (!text.empty() && width > 0) h = std::max(h, LineHeight() * WrappedLines(label, text, width) + 2);
    return h;
}

int CPageConvert::MeasureCheckBoxHeight(wxCheckBox* box, int /*width*/) const {
    return std::max(ControlHeight(), box->GetBestSize().y);
}

// Places the controls from `top` downwards and returns the lower end of the longer column,
// including the gap after its last control. `top` may be negative when the page is scrolled, and
// the result is then in the same shifted coordinates.
int CPageConvert::LayoutOptions(int leftX, int leftW, int rightX, int rightW, int top, int gapLabel,
                                int gapControl, int gapCheck) {
    int y = top;
    auto place = [&](wxWindow* w, int x, int width, int height, int gap) {
        w->SetSize(x, y, width, height);
        y += height + gap;
    };
    const int format = GetOutputFormat();
    place(merge_, leftX, leftW, MeasureCheckBoxHeight(merge_, leftW), gapControl);
    if (format != 2) {
        place(dateLabel_, leftX, leftW, MeasureLabelHeight(dateLabel_, leftW, 1), gapLabel);
        place(dateList_, leftX, leftW, std::max(ControlHeight(), dateList_->GetBestSize().y), gapControl);
    }
    for (wxWindow* w : {static_cast<wxWindow*>(orientLabel_), static_cast<wxWindow*>(orientList_),
                        static_cast<wxWindow*>(paperLabel_), static_cast<wxWindow*>(paperList_)})
        w->Show(format == 1);
    if (format == 1) {
        place(orientLabel_, leftX, leftW, MeasureLabelHeight(orientLabel_, leftW, 1), gapLabel);
        place(orientList_, leftX, leftW, std::max(ControlHeight(), orientList_->GetBestSize().y), gapControl);
        place(paperLabel_, leftX, leftW, MeasureLabelHeight(paperLabel_, leftW, 1), gapLabel);
        place(paperList_, leftX, leftW, std::max(ControlHeight(), paperList_->GetBestSize().y), gapControl);
    }
    const int leftBottom = y;
    // One column: the check boxes follow the lists instead of overlapping them.
    y = rightX == leftX ? leftBottom : top;
    for (wxCheckBox* box : checks_) {
        box->Show(format == 1);
        if (format == 1) place(box, rightX, rightW, MeasureCheckBoxHeight(box, rightW), gapCheck);
    }
    return std::max(leftBottom, y);
}

int CPageConvert::LayoutClientHeight() const { return GetClientSize().y; }

int CPageConvert::LayoutClientWidth() const {
    int w = GetClientSize().x;
    if (scrollBar_->IsShown()) w -= scrollBar_->GetSize().x;
    return w;
}

bool CPageConvert::ScrollBarShown() const { return scrollBar_->IsShown(); }

// Each spacing is really applied, not just computed, so the controls already stand right when the
// loop stops. Adding scrollPos_ to the bottom turns it back into a content height: with top 10 and
// scrollPos_ 50 the layout starts at -40, and a bottom of 300 means a content of 350.
void CPageConvert::Relayout() {
    if (!built_) return;
    // Showing or hiding the bar changes the usable width, and clamping the position shifts every
    // control, so either calls for a second pass. The limit of two stops a bar that would keep
    // toggling from looping forever.
    for (int pass = 0; pass < 2; ++pass) {
        const ConvertColumns cols = ConvertColumnsFor(LayoutClientWidth());
        const int clientH = LayoutClientHeight();
        int bottom = 0;
        for (const Spacing& s : kSpacings) {
            bottom = LayoutOptions(cols.leftX, cols.leftWidth, cols.rightX, cols.rightWidth,
                                   s.top - scrollPos_, s.gapLabel, s.gapControl, s.gapCheck);
            if (bottom + scrollPos_ <= clientH - 4) break;
        }
        int content = bottom + scrollPos_;
        if (content > clientH) content += 8;
        const int before = scrollPos_;
        const bool shownBefore = scrollBar_->IsShown();
        SetScrollRange(content);
        if (scrollPos_ == before && scrollBar_->IsShown() == shownBefore) break;
    }
    Refresh();
}

void CPageConvert::SetScrollRange(int contentHeight) {
    contentHeight_ = contentHeight;
    const wxSize client = GetClientSize();
    const int maxPos = std::max(0, contentHeight_ - client.y);
    // After the content shrinks or the page grows, the old position could lie past the end.
    if (scrollPos_ > maxPos) scrollPos_ = maxPos;
    const int page = std::max(1, client.y);
    scrollBar_->SetScrollbar(scrollPos_, page, std::max(0, contentHeight_), page);
    const int barWidth = scrollBar_->GetBestSize().x;
    if (client.x > barWidth && client.y > 0) scrollBar_->SetSize(client.x - barWidth, 0, barWidth, client.y);
    const bool show = contentHeight_ > client.y;
    // The guard keeps a nested call, such as one from an event raised by Show, from toggling the
    // bar again.
    if (show != scrollBar_->IsShown() && scrollGuard_ == 0) {
        ++scrollGuard_;
        scrollBar_->Show(show);
        --scrollGuard_;
    }
}

// Moves the visible controls by the difference instead of laying them out again, and returns
// whether the position changed. With a content of 600 in a height of 400, a request for 250 ends
// at 200. Hidden options are skipped; LayoutOptions positions them when it shows them.
bool CPageConvert::ScrollTo(int position) {
    const int maxPos = std::max(0, contentHeight_ - LayoutClientHeight());
    position = std::clamp(position, 0, maxPos);
    if (position == scrollPos_) return false;
    const int delta = position - scrollPos_;
    for (wxWindow* child : GetChildren()) {
        if (child == scrollBar_ || !child->IsShown()) continue;
        child->Move(child->GetPosition().x, child->GetPosition().y - delta);
    }
    scrollPos_ = position;
    scrollBar_->SetThumbPosition(scrollPos_);
    Update();
    return true;
}

void CPageConvert::ResetScroll() {
    // Must come before Relayout, which subtracts the position from every row.
    scrollPos_ = 0;
    Relayout();
}

void CPageConvert::OnScroll(wxScrollEvent& event) {
    const int line = LineHeight();
    // A page step leaves two lines of the previous view visible, unless the page is too low for
    // that.
    int page = LayoutClientHeight() - 2 * line;
    if (page <= 0) page = LayoutClientHeight();
    const wxEventType type = event.GetEventType();
    int target = scrollPos_;
    if (type == wxEVT_SCROLL_LINEUP)
        target -= 2 * line;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        target += 2 * line;
    else if (type == wxEVT_SCROLL_PAGEUP)
        target -= page;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        target += page;
    else if (type == wxEVT_SCROLL_THUMBTRACK || type == wxEVT_SCROLL_THUMBRELEASE)
        target = event.GetPosition();
    else if (type == wxEVT_SCROLL_TOP)
        target = 0;
    else if (type == wxEVT_SCROLL_BOTTOM)
        target = contentHeight_;
    // Targets may lie outside the range, such as a negative one or contentHeight_ for the bottom;
    // ScrollTo clamps them.
    ScrollTo(target);
    // The bar's own idea of its thumb follows the page's position.
    scrollBar_->SetThumbPosition(scrollPos_);
}

void CPageConvert::OnWheel(wxMouseEvent& event) {
    int lines = event.GetLinesPerAction();
    if (lines <= 0 || lines > 100) lines = 3;
    const bool taller = contentHeight_ > LayoutClientHeight();
    // Turning the wheel up gives a positive rotation and so a smaller position: one notch of 120
    // with 3 lines of 16 pixels moves the page up by 48.
    const bool scrolled = ScrollTo(scrollPos_ - LineHeight() * lines * (event.GetWheelRotation() / 120));
    // The event is passed on only when the whole content fits. On a taller page it is consumed
    // even at either end, so a list under the pointer does not change its selection.
    if (!scrolled && !taller) event.Skip();
}

void CPageConvert::OnChildFocus(wxChildFocusEvent& event) {
    // Only direct children are scrolled to, because EnsureVisible takes the control's rectangle as
    // relative to this page.
    if (wxWindow* w = event.GetWindow(); w && w != this && w->GetParent() == this) EnsureVisible(w);
    event.Skip();
}

void CPageConvert::EnsureVisible(wxWindow* control) {
    const int clientH = LayoutClientHeight();
    if (contentHeight_ <= clientH || !control) return;
    // The rectangle already includes the scroll shift. The control is brought to 8 pixels from the
    // nearer edge: in a height of 300, one at y 290 with height 24 scrolls the page by 22 and ends
    // at 292.
    const wxRect r = control->GetRect();
    if (r.y <= 7)
        ScrollTo(scrollPos_ + r.y - 8);
    else if (r.y + r.height > clientH - 8)
        ScrollTo(scrollPos_ + r.y + r.height - clientH + 8);
}

}  // namespace ui
