// The picture batch of the main window: the listed files are converted on
// worker threads with the options record; the status text, the gauge, the
// Start button and the file-exists question are handled on the
// user-interface thread through the dispatcher.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <thread>

#include "app/app_options.h"
#include "locale/locale_manager_base.h"
#include "picture/picture_batch.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/core/wx_text.h"
#include "ui/main/file_exist_dlg.h"
#include "ui/main/main_window.h"
#include "ui/main/page_convert.h"
#include "ui/main/picture_pages.h"

namespace ui {

picture::OutputNameChoices COstrillaDlg::PictureOutputChoices() const {
    picture::OutputNameChoices c;
    c.destination = FromWx(destination_->GetValue());
    c.overwriteFolder = c.destination == texts_.GetText(L"OVERWRITE_DIR");
    c.keepFolderStructure = folderStructure_->GetValue();  // the box as it stands now
    c.formatText = FromWx(page_->FormatList()->GetStringSelection());
    c.usePrefix = options_.m_usePrefix;
    c.prefix = options_.m_prefix;
    c.useSuffix = options_.m_useSuffix;
    c.suffix = options_.m_suffix;
    c.nameCase = options_.m_renameCase;
    return c;
}

void COstrillaDlg::StartPictureBatch() {
    if (running_ || pictureBatch_.joinable()) return;
    const std::vector<std::wstring> paths = list_->GetPaths();
    progress_->SetRange(std::max<int>(1, static_cast<int>(paths.size())));
    progress_->SetValue(0);
    progress_->Show();
    progressSteps_.clear();
    SetBusy(true);
    stopPictures_ = false;
    const picture::OutputNameChoices choices = PictureOutputChoices();
    const app::AppOptions options = options_;  // nothing changes it while the batch runs
    const int batchSize = picture::PictureBatchSize(static_cast<int>(std::thread::hardware_concurrency()));
    const picture::ResizePageOptions resize = ResizePageChoices();
    pictureBatch_ = std::thread([this, paths, choices, options, resize, batchSize] {
        picture::PictureBatchHooks hooks;
        hooks.outputPath = [&choices](const std::wstring& in, std::wstring& out) {
            std::wstring error;
            return picture::BuildPictureOutputPath(in, choices, out, error);
        };
        hooks.processOne = [&](const std::wstring& in, const std::wstring& out) {
            return picture::ProcessOneFile(in, out, choices.formatText, resize, options);
        };
        hooks.askExisting = [this](const std::wstring& output) {
            // Modal on the user-interface thread; the window's end skips the file.
            return Dispatcher::Instance()
                .Ask<picture::FileExistAnswer>(
                    token_,
                    [this, output] {
                        // A window on its way out asks nothing.
                        if (IsBeingDeleted() || wxPendingDelete.Member(this))
                            return picture::FileExistAnswer::Skip;
                        // Not a child of the window: if the window goes while the
                        // question is open, the dialog is not deleted under its
                        // own modal loop. Nothing of the window is used after it.
                        CFileExistDlg dialog(nullptr, texts_, output);
                        dialog.ShowModal();
                        return dialog.Answer();
                    },
                    std::chrono::hours(24 * 365), &stopPictures_)
                .value_or(picture::FileExistAnswer::Skip);
        };
        hooks.status = [this](int done, int total, const std::wstring& first) {
            const std::wstring text = picture::PictureBatchStatusText(done, total, first);
            Dispatcher::Instance().Post(token_, [this, text] {
                statusText_ = text;
                status_->SetLabel(ToWx(text));
            });
        };
        hooks.progress = [this](int done) {
            Dispatcher::Instance().Post(token_, [this, done] {
                progressSteps_.push_back(done);
                progress_->SetValue(std::min(done, progress_->GetRange()));
            });
        };
        lastPictureBatch_ = picture::RunPictureBatch(paths, batchSize, hooks, stopPictures_);
        Dispatcher::Instance().Post(token_, [this] { PictureBatchFinished(); });
    });
}

void COstrillaDlg::PictureBatchFinished() {
    if (pictureBatch_.joinable()) pictureBatch_.join();
    progress_->Hide();
    start_->SetLabel(ToWx(texts_.GetText(L"IDC_START")));
    statusText_.clear();
    status_->SetLabel("");
    SetBusy(false);
}

}  // namespace ui
