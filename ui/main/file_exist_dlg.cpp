/*
 * Builds the dialog that asks what to do about an existing output file and keeps the answer for
 * its caller. The button handlers and the close handler go through Choose, which stores the answer
 * and ends the modal loop. The caller must read Answer() after ShowModal, because several answers
 * share one return code.
 */
#include "ui/main/file_exist_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "locale/locale_manager_base.h"
#include "ui/core/wx_text.h"

namespace ui {

CFileExistDlg::CFileExistDlg(wxWindow* parent, const locale::LocaleManagerBase& texts,
                             const std::wstring& file)
    : wxDialog(parent, wxID_ANY, ToWx(texts.GetText(L"FILE_EXISTS"))) {
    using picture::FileExistAnswer;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, 1076, ToWx(texts.GetText(L"IDC_STATIC_EXISTS"))), 0, wxALL, 8);
    auto* name =
        new wxStaticText(this, 1078, ToWx(file), wxDefaultPosition, wxSize(380, -1), wxST_ELLIPSIZE_START);
    // The ellipsis goes at the start, so a long path still shows its file name.
    top->Add(name, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    top->Add(new wxStaticText(this, 1079, ToWx(texts.GetText(L"IDC_STATIC_WOULDOVER"))), 0, wxALL, 8);
    auto* grid = new wxGridSizer(2, 3, 6, 6);
    struct Button {
        int id;
        const wchar_t* key;
        FileExistAnswer answer;
        int code;
    };
    // The grid fills row by row in this order, which puts each "all" answer under its single one.
    // SkipAll ends with wxID_OK, so the return code alone does not tell whether to write.
    const Button buttons[] = {
        {wxID_OK, L"OVER", FileExistAnswer::Overwrite, wxID_OK},
        {kAutoRename, L"IDC_REMAME", FileExistAnswer::AutoRename, wxID_OK},
        {wxID_CANCEL, L"SKIP", FileExistAnswer::Skip, wxID_CANCEL},
        {kOverwriteAll, L"IDC_OVERALL", FileExistAnswer::OverwriteAll, wxID_OK},
        {kAutoRenameAll, L"IDC_REMAMEALL", FileExistAnswer::AutoRenameAll, wxID_OK},
        {kSkipAll, L"IDC_SKIPALL", FileExistAnswer::SkipAll, wxID_OK},
    };
    for (const Button& b : buttons) {
        auto* button = new wxButton(this, b.id, ToWx(texts.GetText(b.key)));
        grid->Add(button, 0, wxEXPAND);
        // `b` is captured by value because the table is gone once the constructor returns. The
        // event is not skipped, so wxDialog's own OK and Cancel handling does not run as well.
        button->Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) { Choose(b.answer, b.code); });
    }
    top->Add(grid, 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(top);
    // Escape and closing skip the file.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Choose(picture::FileExistAnswer::Skip, wxID_CANCEL); });
    if (parent)
        CentreOnParent();
    else
        CentreOnScreen();
}

// EndModal requires a running modal loop, so the dialog must be opened with ShowModal, not Show.
void CFileExistDlg::Choose(picture::FileExistAnswer answer, int code) {
    answer_ = answer;
    EndModal(code);
}

}  // namespace ui
