// The bug report's texts: each key of the text table with an English text of
// its own, so that a language file that lacks a key still gives a working
// dialog and messages.
#pragma once

#include <string>
#include <string_view>

#include "locale/locale_manager_base.h"

namespace diag {

// The table's text of the key; the fallback when that is empty, the key
// itself, or takes other placeholders than the fallback.
std::wstring LoadLocalizedText(const locale::LocaleManagerBase& table, std::wstring_view key,
                               std::wstring_view fallback);

// The Help menu's item for the report: MENU_HELP_REPORTBUG, else "Report a Bug...".
std::wstring GetReportBugMenuText(const locale::LocaleManagerBase& table);

// Every text the dialog shows, chosen for how it was opened.
struct ReportDialogTexts {
    std::wstring title;
    std::wstring intro;     // after a crash, or the plain one
    std::wstring what;      // label of the note
    std::wstring email;     // label of the address
    std::wstring diagnose;  // the check box, naming the crash report when dumps exist
    std::wstring send;
    std::wstring cancel;
};
ReportDialogTexts MakeReportDialogTexts(const locale::LocaleManagerBase& table, bool afterCrash,
                                        bool dumpsExist);

std::wstring ReportThanksText(const locale::LocaleManagerBase& table);
// REPORTBUG_FAILED with the upload's error text and the log's path.
std::wstring ReportFailedText(const locale::LocaleManagerBase& table, std::wstring_view error,
                              std::wstring_view logPath);

}  // namespace diag
