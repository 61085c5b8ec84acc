/*
 * Supplies the report dialog, its menu item and its result messages with texts from the language
 * table, each paired with an English fallback. All lookups go through LoadLocalizedText, which
 * decides between the two, so callers get a text whose placeholders match the arguments they will
 * pass. Nothing is cached: each call reads the table it is given.
 */
#include "diag/report_texts.h"

#include "locale/placeholders.h"
#include "locale/site.h"

namespace diag {

std::wstring LoadLocalizedText(const locale::LocaleManagerBase& table, std::wstring_view key,
                               std::wstring_view fallback) {
    // A text equal to its key is treated as a missing entry, so the user does not see a raw name
    // such as REPORTBUG_TITLE.
    std::wstring text = table.GetText(key);
    // A translated format with other placeholders would take the wrong arguments.
    if (text.empty() || text == key || !locale::SamePlaceholders(text, fallback))
        return std::wstring(fallback);
    return text;
}

std::wstring GetReportBugMenuText(const locale::LocaleManagerBase& table) {
    return LoadLocalizedText(table, L"MENU_HELP_REPORTBUG", L"Report a Bug...");
}

ReportDialogTexts MakeReportDialogTexts(const locale::LocaleManagerBase& table, bool afterCrash,
                                        bool dumpsExist) {
    ReportDialogTexts t;
    t.title = LoadLocalizedText(table, L"REPORTBUG_TITLE", L"Report a Bug");
    // The two openings use separate keys, so a language file may translate one and still get
    // English for the other.
    t.intro = afterCrash
                  ? LoadLocalizedText(table, L"REPORTBUG_INTRO_CRASH",
                                      L"The program closed unexpectedly last time. Tell us what you were "
                                      L"doing - it helps us fix it.")
                  : LoadLocalizedText(table, L"REPORTBUG_INTRO",
                                      L"Describe the problem below and we will look into it.");
    t.what = LoadLocalizedText(table, L"REPORTBUG_WHAT", L"What happened:");
    t.email = LoadLocalizedText(table, L"REPORTBUG_EMAIL", L"Your e-mail:");
    t.diagnose = dumpsExist
                     ? LoadLocalizedText(table, L"REPORTBUG_DIAG_DUMP",
                                         L"Send diagnostic log and crash report (recommended)")
                     : LoadLocalizedText(table, L"REPORTBUG_DIAG", L"Send diagnostic log (recommended)");
    t.send = LoadLocalizedText(table, L"REPORTBUG_SEND", L"Send");
    t.cancel = LoadLocalizedText(table, L"IDCANCEL", L"Cancel");
    return t;
}

std::wstring ReportThanksText(const locale::LocaleManagerBase& table) {
    return LoadLocalizedText(table, L"REPORTBUG_THANKS", L"Thank you! The report has been sent.");
}

std::wstring ReportFailedText(const locale::LocaleManagerBase& table, std::wstring_view error,
                              std::wstring_view logPath) {
    // The fallback is built first because its two %s are also the pattern a translation must
    // match. The support address is joined in here only; a translation that is accepted appears
    // with its own wording.
    const std::wstring fallback = std::wstring(
                                      L"Could not send the report (%s).\n\nYou can attach this file to an "
                                      L"email to ") +
                                  locale::kSupportEmail + L" manually:\n%s";
    // The order of the arguments counts: the error fills the first placeholder and the log path
    // the second.
    return locale::FormatText(LoadLocalizedText(table, L"REPORTBUG_FAILED", fallback), {error, logPath});
}

}  // namespace diag
