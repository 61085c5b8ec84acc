// Helpers of the statement-run tests: a prompt that answers from a script and
// records every box, and statement files written on the spot.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "app/prompt.h"

namespace app::test {

// Plays the user. Questions take the scripted answers front first, so a test queues them before
// the run in the order of the questions.
class RecordingPrompt : public IPrompt {
public:
    // An answer left over means that an expected question was not asked.
    ~RecordingPrompt() override { EXPECT_TRUE(answers.empty()) << "scripted answers left"; }
    std::deque<PromptAnswer> answers;
    std::vector<MessageRequest> messages;

    PromptAnswer Message(const MessageRequest& r) override {
        messages.push_back(r);
        // A box with only an Ok button offers no choice, so it is recorded but uses up no answer.
        if (r.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
        // An unscripted question fails the test but still gets Cancel, as front on an empty queue
        // would be undefined.
        if (answers.empty()) {
            ADD_FAILURE() << "unscripted question: " << std::string(r.text.begin(), r.text.end());
            return PromptAnswer::Cancel;
        }
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // This and the pickers below answer as if the user had cancelled.
    std::vector<std::wstring> OpenFiles(const FileRequest&) override { return {}; }
    std::optional<std::wstring> SaveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<std::wstring> ChooseFolder(const std::wstring&, const std::wstring&) override {
        return std::nullopt;
    }
    std::optional<ColorRef> ChooseColour(ColorRef) override { return std::nullopt; }
    std::optional<LogFont> ChooseFont(const LogFont&) override { return std::nullopt; }
};

struct Txn {
    std::string date;  // YYYYMMDD
    // Amount and payee go into the XML unescaped, so they must not contain & or <.
    std::string amount;
    std::string payee;
};

// An OFX 2 bank statement with the given transactions.
inline std::string StatementText(const std::vector<Txn>& txns) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" "
        "OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STMTRS>"
        "<CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>071902878</BANKID><ACCTID>42</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE>"
        "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101</DTSTART><DTEND>20240131</DTEND>\n";
    // Raised before use, so the FITID values run 1, 2, 3 and differ within one file, though two
    // files share them.
    int id = 0;
    for (const auto& t : txns)
        s += "<STMTTRN><TRNTYPE>OTHER</TRNTYPE><DTPOSTED>" + t.date + "</DTPOSTED><TRNAMT>" + t.amount +
             "</TRNAMT><FITID>" + std::to_string(++id) + "</FITID><NAME>" + t.payee + "</NAME></STMTTRN>\n";
    s += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return s;
}

inline void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream ends with this statement, so the file is flushed and closed on return.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace app::test
