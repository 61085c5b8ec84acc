/*
 * Connects the bug-report logic to real windows. An adapter implements the IReportUi callbacks
 * with the modal dialog, the busy cursor and the shared prompt, and the entry point passes it,
 * with the product name and the text table, to the overload that takes an IReportUi.
 */
#include "diag/ui/send_bug_report.h"

#include <wx/app.h>
#include <wx/utils.h>

#include "diag/bug_report.h"
#include "diag/ui/report_bug_dlg.h"
#include "locale/locale_manager.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace diag {
namespace {

class WxReportUi : public IReportUi {
public:
    explicit WxReportUi(wxWindow* parent) : parent_(parent) {}

    std::optional<ReportChoice> RunDialog(const ReportDialogTexts& texts) override {
        CReportBugDlg dialog(parent_, texts);
        // Any result but wxID_OK becomes nullopt, so the fields of a cancelled dialog are not
        // handed on.
        if (dialog.RunModal() != wxID_OK) return std::nullopt;
        return ReportChoice{dialog.note(), dialog.email(), dialog.includeDiagnostics()};
    }
    void SetBusy(bool busy) override {
        // wxWidgets counts nested busy cursors, so each true needs one matching false.
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    }
    void ShowMessage(const std::wstring& text, bool failure) override {
        app::MessageRequest request;
        request.text = text;
        request.title = locale::LocaleManager::GetInstance().GetText(L"APP_NAME");
        request.icon = failure ? app::PromptIcon::Warning : app::PromptIcon::Information;
        ui::Prompt().Message(request);
    }

private:
    wxWindow* parent_;
};

}  // namespace

void SendBugReport(wxWindow* parent, bool afterCrash) {
    WxReportUi ui(parent);
    const std::wstring product = wxTheApp ? ui::FromWx(wxTheApp->GetAppName()) : std::wstring();
    SendBugReport(ui, afterCrash, product, locale::LocaleManager::GetInstance());
}

}  // namespace diag
