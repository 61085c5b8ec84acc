// The main window's intake (file dialog, folders, drops, the start-up
// argument, scans and the pipe), list handling, preview and small commands.
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/statement_preview.h"
#include "app/statement_run.h"
#include "fin/text.h"
#include "locale/locale_manager_base.h"
#include "platform/path.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/controls/wait_dlg.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"
#include "ui/main/folder_scan.h"
#include "ui/main/main_ids.h"
#include "ui/main/main_window.h"

namespace ui {
namespace {

bool IsFolder(const std::wstring& path) {
    struct stat st {};
    return !path.empty() && ::stat(platform::ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "Text|*.a;*.b|Text|*.*|" into picker filters.
std::vector<std::pair<std::wstring, std::wstring>> FiltersOf(const std::wstring& patterns) {
    const std::vector<std::wstring> parts = fin::SplitText(patterns, L'|');
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty()) filters.emplace_back(parts[i], parts[i + 1]);
    return filters;
}

// Each road counts its own files, for the count text on every tenth one.
int addFilesCounter = 0;
int addPathCounter = 0;

}  // namespace

void COstrillaDlg::AddFileCommon(const std::wstring& path) {
    if (currentFile_.empty()) currentFile_ = path;
    list_->AddFile(path);
}

void COstrillaDlg::OnAddFiles() {
    app::FileRequest request;
    request.filters = FiltersOf(texts_.GetText(L"K4M_FILE_TEMPLATE"));
    request.multiple = true;
    for (const auto& path : Prompt().OpenFiles(request)) {
        if (!app::IsStatementFile(path)) continue;
        AddFileCommon(path);
        if (addFilesCounter++ % 10 == 0) UpdateFileCount();
    }
    UpdateFileCount();
}

void COstrillaDlg::OnAddFolder() {
    // The picker's check box starts on each time; its answer decides whether
    // the scan goes into sub-folders.
    bool include = true;
    auto folder = Prompt().ChooseFolderWithSwitch(texts_.GetText(L"IDC_ADD_DIR2"), {},
                                                  texts_.GetText(L"RECURSE"), include);
    if (!folder || folder->empty()) return;
    includeSubfolders_ = include;
    StartFolderScan(*folder);
}

void COstrillaDlg::StartFolderScan(const std::wstring& folder) {
    std::wstring path = folder;
    if (path.back() != L'/') path.push_back(L'/');
    wait_->Show();
    scans_->Start(
        {path}, includeSubfolders_, [this](const std::wstring& p) { OnAddPathMessage(p); },
        [this] { EndFolderScan(); });
}

void COstrillaDlg::DropFiles(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> folders;  // this drop's own list, handed to its scan
    for (const auto& name : names) {
        if (IsFolder(name))
            folders.push_back(name);
        else if (app::IsStatementFile(name))
            running_ ? pendingPaths_.push_back(name) : AddFileCommon(name);
    }
    if (!folders.empty()) {
        wait_->Show();
        scans_->Start(
            std::move(folders), true, [this](const std::wstring& p) { OnAddPathMessage(p); },
            [this] { EndFolderScan(); });
    }
    UpdateFileCount();
}

void COstrillaDlg::EndFolderScan() {
    // The dialog goes when the last running scan has ended.
    if (scans_->Running() == 0) wait_->Hide();
    UpdateFileCount();
}

void COstrillaDlg::CancelFolderScans() {
    scans_->CancelAll();
    wait_->Hide();
    UpdateFileCount();
}

int COstrillaDlg::RunningScans() const { return scans_->Running(); }

void COstrillaDlg::AddQuotedPath(const std::wstring& text) {
    if (text.size() < 2) return;
    const std::wstring path = text.substr(1, text.size() - 2);
    if (IsFolder(path))
        StartFolderScan(path);
    else if (app::IsStatementFile(path))
        AddFileCommon(path);
    UpdateFileCount();
}

void COstrillaDlg::OnAddPathMessage(const std::wstring& path) {
    if (!app::IsStatementFile(path)) return;
    if (running_) {
        pendingPaths_.push_back(path);
        return;
    }
    list_->AddFile(path);
    if (addPathCounter++ % 10 == 0) UpdateFileCount();
    if (wait_->IsShown()) wait_->SetFocus();
}

void COstrillaDlg::OnPipePath(const std::wstring& path) {
    if (IsFolder(path))
        StartFolderScan(path);
    else
        OnAddPathMessage(path);
    UpdateFileCount();
}

void COstrillaDlg::OnFileListItemChanged() {
    panel_->FindWindow(kIdRemoveAll)->Enable(list_->GetItemCount() > 0 && !running_);
    panel_->FindWindow(kIdRemoveSelected)->Enable(list_->GetSelectedItemCount() > 0 && !running_);
    // One preview for a burst of notifications (a click sends several).
    if (previewScheduled_) return;
    previewScheduled_ = true;
    CallAfter([this] {
        previewScheduled_ = false;
        ShowStatementPreview();
    });
}

void COstrillaDlg::ShowStatementPreview() {
    if (!preview_) return;
    ++previewBuilds_;
    preview_->ChangeValue(ToWx(app::BuildStatementPreviewText(list_->GetSelectedPath(), texts_)));
}

void COstrillaDlg::OnRemoveSelected() {
    for (long i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        list_->DeleteItem(i);
    UpdateFileCount();
    OnFileListItemChanged();
}

void COstrillaDlg::OnRemoveAll() {
    list_->DeleteAllItems();
    UpdateFileCount();
    OnFileListItemChanged();
}

void COstrillaDlg::OnListKey(wxListEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_DELETE && !running_) {
        OnRemoveSelected();
        return;
    }
    event.Skip();
}

void COstrillaDlg::OnCharHook(wxKeyEvent& event) {
    // Escape never closes the window; Ctrl+A selects every listed file
    // wherever the focus is, and the key goes on.
    if (event.GetKeyCode() == WXK_ESCAPE && !wait_->IsActive()) return;
    if (event.GetKeyCode() == 'A' && event.GetModifiers() == wxMOD_CONTROL) list_->SelectAll();
    event.Skip();
}

void COstrillaDlg::OnBrowseDestination() {
    auto folder = Prompt().ChooseFolder({}, FromWx(destination_->GetValue()));
    if (!folder || folder->empty()) return;
    destination_->SetSelection(destination_->Append(ToWx(*folder)));
}

void COstrillaDlg::OnAbout() {
    std::wstring text = texts_.GetText(L"APP_NAME") + L" " + texts_.GetText(L"APP_VER") + L"\n\n" +
                        texts_.GetText(L"MSG_COPYRIGHT");
    // A line that no table holds is left out rather than shown as its key.
    if (const std::wstring second = texts_.GetText(L"MSG_COPYRIGHT2"); second != L"MSG_COPYRIGHT2")
        text += L"\n" + second;
    Prompt().Message(
        {text, texts_.GetText(L"MENU_HELP_ABOUT"), app::PromptIcon::Information, app::PromptButtons::Ok});
}

void COstrillaDlg::OnSendFeedback() {
    // One address handed to the browser as it stands: no shell sees it.
    const std::wstring link = L"mailto:" + texts_.GetText(L"SUPPORT_EMAIL") + L"?Subject=\"" +
                              texts_.GetText(L"APP_NAME") + L" - support request\"";
    wxLaunchDefaultBrowser(ToWx(link));
}

}  // namespace ui
