// Start: the statement run on a worker thread. The window stays painted and
// answers (its input is off while the run lasts), the gauge follows the
// run's progress, and the run's questions and boxes are asked on the
// user-interface thread through the prompt.
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <chrono>

#include "app/app_options.h"
#include "app/statement_run.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_window.h"
#include "ui/main/page_convert.h"
#include "ui/main/picture_pages.h"

namespace ui {
namespace {

// The run's prompt: each question is carried to the user-interface thread
// and waited for; once the window goes (stop set) every question is declined.
class UiThreadPrompt : public app::IPrompt {
public:
    UiThreadPrompt(const WindowToken& token, const std::atomic<bool>& stop) : token_(token), stop_(stop) {}

    app::PromptAnswer Message(const app::MessageRequest& r) override {
        return Ask<app::PromptAnswer>([r] { return Prompt().Message(r); })
            .value_or(app::PromptAnswer::Cancel);
    }
    std::vector<std::wstring> OpenFiles(const app::FileRequest& r) override {
        return Ask<std::vector<std::wstring>>([r] { return Prompt().OpenFiles(r); })
            .value_or(std::vector<std::wstring>{});
    }
    std::optional<std::wstring> SaveFile(const app::FileRequest& r) override {
        return Ask<std::optional<std::wstring>>([r] { return Prompt().SaveFile(r); }).value_or(std::nullopt);
    }
    std::optional<std::wstring> ChooseFolder(const std::wstring& t, const std::wstring& s) override {
        return Ask<std::optional<std::wstring>>([t, s] { return Prompt().ChooseFolder(t, s); })
            .value_or(std::nullopt);
    }
    std::optional<app::ColorRef> ChooseColour(app::ColorRef c) override {
        return Ask<std::optional<app::ColorRef>>([c] { return Prompt().ChooseColour(c); })
            .value_or(std::nullopt);
    }
    std::optional<app::LogFont> ChooseFont(const app::LogFont& f) override {
        return Ask<std::optional<app::LogFont>>([f] { return Prompt().ChooseFont(f); })
            .value_or(std::nullopt);
    }

private:
    template <class T>
    std::optional<T> Ask(std::function<T()> work) {
        // A person answers: no time limit but the window's end.
        return Dispatcher::Instance().Ask<T>(token_, std::move(work), std::chrono::hours(24 * 365), &stop_);
    }
    const WindowToken& token_;
    const std::atomic<bool>& stop_;
};

}  // namespace

void COstrillaDlg::SetBusy(bool busy) {
    running_ = busy;
    panel_->Enable(!busy);
    if (wxMenuBar* bar = GetMenuBar())
        for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) bar->EnableTop(i, !busy);
}

void COstrillaDlg::CopyResizePageIntoOptions() {
    wxChoice* widthUnit = pictures_->WidthUnitList();
    options_.m_widthInPercent = widthUnit->GetSelection() == 0;
    options_.m_heightInPercent = pictures_->HeightUnitList()->GetSelection() == 0;
    options_.m_resizeWidth = pictures_->resizeWidth;
    options_.m_resizeHeight = pictures_->resizeHeight;
    options_.m_targetSizeMode = widthUnit->GetSelection() == 2;
    options_.m_targetSizeKB = pictures_->resizeWidth;
}

void COstrillaDlg::OnStart() {
    if (running_) return;
    SaveWindowSettings();
    progress_->SetRange(100);
    progress_->SetValue(0);
    progress_->Show();
    progressSteps_.clear();
    panel_->Refresh();

    CopyResizePageIntoOptions();

    app::StatementRunRequest request;
    request.inputs = list_->GetPaths();
    request.destination = FromWx(destination_->GetValue());
    request.parseOptions = InitParseOptions();
    request.convertOptions = page_->GetConvertOptions();
    request.pdfOptions = page_->GetPdfOptions();
    request.outputFormat = page_->GetOutputFormat();
    request.merge = page_->IsMergeFilesChecked();

    SetBusy(true);
    stopRun_ = false;
    runner_ = std::thread([this, request = std::move(request)] {
        UiThreadPrompt prompt(token_, stopRun_);
        auto progress = [this](int percent) {
            Dispatcher::Instance().Post(token_, [this, percent] {
                progressSteps_.push_back(percent);
                progress_->SetValue(percent);
            });
        };
        app::RunStatementConversion(request, progress, prompt, texts_);
        Dispatcher::Instance().Post(token_, [this] { RunFinished(); });
    });
}

void COstrillaDlg::RunFinished() {
    if (runner_.joinable()) runner_.join();
    progress_->Hide();
    statusText_.clear();
    status_->SetLabel("");
    SetBusy(false);
    // What arrived during the run joins the list now.
    std::vector<std::wstring> pending;
    pending.swap(pendingPaths_);
    for (const auto& path : pending) OnAddPathMessage(path);
    UpdateFileCount();
    OnFileListItemChanged();
}

}  // namespace ui
