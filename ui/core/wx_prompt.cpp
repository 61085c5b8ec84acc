/*
 * Puts the application's prompt requests on screen as modal wx dialogs and turns the outcome back
 * into plain application values. A call builds its dialog on the stack over `parent_`, blocks in
 * ShowModal and reads the result before the dialog is destroyed. Anything but a confirmed dialog
 * comes back as an empty optional, an empty list or Cancel. Window code asks through Prompt(),
 * which picks the installed prompt or a fallback without a parent, and the font converters carry
 * ChooseFont's record to wx and back.
 */
#include "ui/core/wx_prompt.h"

#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dirctrl.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cstdlib>

#include "ui/core/wx_text.h"

namespace ui {
namespace {

// Combines one set of button flags with one icon flag; neither switch has a default, so an
// unlisted value adds no bits.
long StyleOf(const app::MessageRequest& r) {
    long style = 0;
    switch (r.buttons) {
        case app::PromptButtons::Ok: style |= wxOK; break;
        case app::PromptButtons::OkCancel: style |= wxOK | wxCANCEL; break;
        case app::PromptButtons::YesNo: style |= wxYES_NO; break;
        case app::PromptButtons::YesNoCancel: style |= wxYES_NO | wxCANCEL; break;
    }
    switch (r.icon) {
        // Asked for explicitly, because wx picks an icon by itself when the style names none.
        case app::PromptIcon::None: style |= wxICON_NONE; break;
        case app::PromptIcon::Information: style |= wxICON_INFORMATION; break;
        case app::PromptIcon::Warning: style |= wxICON_WARNING; break;
        case app::PromptIcon::Error: style |= wxICON_ERROR; break;
        case app::PromptIcon::Question: style |= wxICON_QUESTION; break;
    }
    return style;
}

// Joins the filters into wx's alternating list: {"Text", "*.txt"} and {"All", "*.*"} give
// "Text|*.txt|All|*.*". The bar is the separator, so neither half of a filter may contain one.
wxString WildcardOf(const app::FileRequest& r) {
    wxString w;
    for (const auto& [text, patterns] : r.filters) {
        if (!w.empty()) w += "|";
        w += ToWx(text) + "|" + ToWx(patterns);
    }
    // Without filters, wx's own default pattern is used instead of an empty wildcard.
    return w.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : w;
}

// Borrowed, not owned: an installed prompt must stay alive until another one, or null, replaces
// it.
app::IPrompt* current = nullptr;

}  // namespace

app::PromptAnswer WxPrompt::Message(const app::MessageRequest& request) {
    wxMessageDialog dialog(parent_, ToWx(request.text), ToWx(request.title), StyleOf(request));
    switch (dialog.ShowModal()) {
        case wxID_YES: return app::PromptAnswer::Yes;
        case wxID_NO: return app::PromptAnswer::No;
        case wxID_OK: return app::PromptAnswer::Ok;
        // Any other code counts as Cancel, so callers should be ready for it even when they
        // offered no such button.
        default: return app::PromptAnswer::Cancel;
    }
}

std::vector<std::wstring> WxPrompt::OpenFiles(const app::FileRequest& request) {
    long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | (request.multiple ? wxFD_MULTIPLE : 0);
    wxFileDialog dialog(parent_, ToWx(request.title), ToWx(request.folder), ToWx(request.fileName),
                        WildcardOf(request), style);
    std::vector<std::wstring> out;
    if (dialog.ShowModal() != wxID_OK) return out;
    wxArrayString paths;
    dialog.GetPaths(paths);
    for (const auto& p : paths) out.push_back(FromWx(p));
    return out;
}

std::optional<std::wstring> WxPrompt::SaveFile(const app::FileRequest& request) {
    // The style does not ask for an overwrite question, so the returned path may name a file that
    // already exists.
    wxFileDialog dialog(parent_, ToWx(request.title), ToWx(request.folder), ToWx(request.fileName),
                        WildcardOf(request), wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return FromWx(dialog.GetPath());
}

std::optional<std::wstring> WxPrompt::ChooseFolder(const std::wstring& title, const std::wstring& start) {
    wxDirDialog dialog(parent_, ToWx(title), ToWx(start), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return FromWx(dialog.GetPath());
}

std::optional<std::wstring> WxPrompt::ChooseFolderWithSwitch(const std::wstring& title,
                                                             const std::wstring& start,
                                                             const std::wstring& switchText,
                                                             bool& includeSubfolders) {
    // wx's native folder dialog takes no extra control: a folder tree with
    // the check box under it, in a dialog of our own.
    wxDialog dialog(parent_, wxID_ANY, ToWx(title), wxDefaultPosition, wxSize(480, 520),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // The controls are created with `new` but belong to the dialog, which deletes them when it
    // leaves scope. An empty start opens the tree at the home folder.
    auto* tree =
        new wxGenericDirCtrl(&dialog, wxID_ANY, start.empty() ? wxString(wxGetHomeDir()) : ToWx(start),
                             wxDefaultPosition, wxDefaultSize, wxDIRCTRL_DIR_ONLY);
    auto* box = new wxCheckBox(&dialog, wxID_ANY,
                               ToWx(switchText.empty() ? std::wstring(L"Include subfolders") : switchText));
    box->SetValue(includeSubfolders);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the tree all the extra height when the dialog is resized; the check box
    // and buttons keep theirs.
    sizer->Add(tree, 1, wxEXPAND | wxALL, 8);
    sizer->Add(box, 0, wxLEFT | wxRIGHT, 15);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dialog.SetSizer(sizer);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // Written only after OK, so cancelling leaves the caller's value as it was.
    includeSubfolders = box->GetValue();
    return FromWx(tree->GetPath());
}

std::optional<app::ColorRef> WxPrompt::ChooseColour(app::ColorRef initial) {
    wxColourData data;
    data.SetColour(wxColour(app::RedOf(initial), app::GreenOf(initial), app::BlueOf(initial)));
    wxColourDialog dialog(parent_, &data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // The choice is read from the dialog's own data; the local `data` only carried the initial
    // colour in.
    const wxColour c = dialog.GetColourData().GetColour();
    return app::Rgb(c.Red(), c.Green(), c.Blue());
}

std::optional<app::LogFont> WxPrompt::ChooseFont(const app::LogFont& initial) {
    wxFontData data;
    data.SetInitialFont(ToWxFont(initial));
    wxFontDialog dialog(parent_, data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return FromWxFont(dialog.GetFontData().GetChosenFont());
}

app::IPrompt& Prompt() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static WxPrompt fallback;
    return current ? *current : fallback;
}

void SetPrompt(app::IPrompt* prompt) { current = prompt; }

wxFont ToWxFont(const app::LogFont& f) {
    // The sign of the height is dropped, so -16 and 16 both give 16 pixels, and 0 becomes 13.
    // Width 0 leaves the width to the font's own proportions.
    wxFontInfo info(wxSize(0, std::abs(f.height == 0 ? 13 : f.height)));
    info.FaceName(ToWx(f.faceName))
        .Italic(f.italic != 0)
        .Underlined(f.underline != 0)
        .Strikethrough(f.strikeOut != 0);
    wxFont font(info);
    // A weight of 0 means unspecified here and keeps the normal weight wx has already set.
    if (f.weight > 0) font.SetNumericWeight(f.weight);
    return font;
}

app::LogFont FromWxFont(const wxFont& font) {
    app::LogFont f;
    // Negated to mark a pixel height, so a record made here gives the same pixel size when it goes
    // through ToWxFont.
    f.height = -font.GetPixelSize().GetHeight();
    // Falls back to the point size when no pixel height is known, at 96 pixels to 72 points; the
    // 36 rounds to the nearest pixel. For 11 points, (1056 + 36) / 72 gives 15, stored as -15.
    if (f.height == 0) f.height = -(font.GetPointSize() * 96 + 36) / 72;
    f.weight = font.GetNumericWeight();
    // A slanted style that is not italic is recorded as upright.
    f.italic = font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
    f.underline = font.GetUnderlined() ? 1 : 0;
    f.strikeOut = font.GetStrikethrough() ? 1 : 0;
    f.faceName = FromWx(font.GetFaceName()).substr(0, app::LogFont::kMaxFaceName);
    return f;
}

}  // namespace ui
