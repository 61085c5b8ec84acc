// The Convert page: the statement report's options (date format, orientation,
// paper, seven report switches, merge), in one or two columns that follow the
// page's width, with a vertical scroll bar when they do not fit. It also gives
// the three option records of a statement run.
#pragma once

#include <wx/panel.h>

#include <string>
#include <utility>
#include <vector>

#include "fin/reader.h"
#include "fin/writer.h"

class wxCheckBox;
class wxChoice;
class wxScrollBar;
class wxStaticText;

namespace locale {
class LocaleManagerBase;
}

namespace ui {

enum ConvertPageId {
    kIdFormatList = 1033,
    kIdFormatLabel = 1034,
    kIdQualityLabel = 1068,
    kIdOrientList = 1590,
    kIdPaperList = 1591,
    kIdDateList = 1592,
    kIdZebra = 1593,
    kIdNegRed = 1594,
    kIdSplits = 1595,
    kIdPageNumbers = 1596,
    kIdMemo = 1597,
    kIdType = 1598,
    kIdRunning = 1599,
    kIdMerge = 1601,
};

// The output format codes: 0 CSV, 1 PDF report, 2 QBO.
std::wstring OutputExtensionOf(int format);

// The two-column geometry for a client width (pure; see CPageConvert::Relayout).
struct ConvertColumns {
    int width = 0;  // controls' width
    bool twoColumns = false;
    int leftX = 16, leftWidth = 0, rightX = 16, rightWidth = 0;
};
ConvertColumns ConvertColumnsFor(int clientWidth);

class CPageConvert : public wxPanel {
public:
    CPageConvert(wxWindow* parent, const locale::LocaleManagerBase& texts);

    void ApplyTexts();
    void Relayout();
    void ResetScroll();

    bool IsMergeFilesChecked() const;
    int GetOutputFormat() const { return 1; }
    std::wstring GetOutputExtension() const { return OutputExtensionOf(GetOutputFormat()); }
    fin::ConvertOptions GetConvertOptions() const;
    fin::PdfOptions GetPdfOptions() const;

    // The hidden output format list (its position persists as "format").
    wxChoice* FormatList() const { return formatList_; }

    // Scroll state (tests and the main window).
    int ScrollPosition() const { return scrollPos_; }
    int ContentHeight() const { return contentHeight_; }
    bool ScrollBarShown() const;
    bool ScrollTo(int position);
    void EnsureVisible(wxWindow* control);
    int LineHeight() const;
    int LayoutClientHeight() const;
    int LayoutClientWidth() const;

private:
    void BuildStatementOptions();
    wxStaticText* AddLabel(const wchar_t* key);
    wxCheckBox* AddCheckBox(const wchar_t* key, int id, bool checked);
    wxChoice* AddList(int id, std::vector<const wchar_t*> keys, int initial);
    void RefillCombo(wxChoice* list, const std::vector<const wchar_t*>& keys);
    void SetScrollRange(int contentHeight);
    int ControlHeight() const;
    int MeasureLabelHeight(wxStaticText* label, int width, int lines) const;
    int MeasureCheckBoxHeight(wxCheckBox* box, int width) const;
    int LayoutOptions(int leftX, int leftW, int rightX, int rightW, int top, int gapLabel, int gapControl,
                      int gapCheck);
    void OnScroll(wxScrollEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);

    const locale::LocaleManagerBase& texts_;
    wxChoice* formatList_ = nullptr;
    wxCheckBox* merge_ = nullptr;
    wxStaticText* dateLabel_ = nullptr;
    wxStaticText* orientLabel_ = nullptr;
    wxStaticText* paperLabel_ = nullptr;
    wxChoice* dateList_ = nullptr;
    wxChoice* orientList_ = nullptr;
    wxChoice* paperList_ = nullptr;
    std::vector<wxCheckBox*> checks_;  // 1593 .. 1599
    wxScrollBar* scrollBar_ = nullptr;
    std::vector<std::pair<wxWindow*, const wchar_t*>> textKeys_;
    std::vector<std::pair<wxChoice*, std::vector<const wchar_t*>>> listKeys_;
    bool built_ = false;
    int scrollPos_ = 0;
    int contentHeight_ = 0;
    int scrollGuard_ = 0;
};

// Every field of the reader options at its default.
fin::ParseOptions InitParseOptions();

}  // namespace ui
