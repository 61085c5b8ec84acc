// The OFX/QFX/QBO reader: header sniffing, decoding, the element tree and the
// aggregate readers, with the note and transaction limits and the format code.
#include <memory>
#include <new>

#include "fin/codepage.h"
#include "fin/file_io.h"
#include "fin/ofx_aggregates.h"
#include "fin/ofx_context.h"
#include "fin/ofx_header.h"
#include "fin/ofx_tree.h"
#include "fin/reader.h"
#include "fin/text.h"
#include "platform/memory.h"

namespace fin {

namespace {

constexpr std::size_t kProbeBytes = 4096;

// Holds no data of its own: Parse wraps Read with the undo for lack of memory, and the static
// helpers pass everything through the ReadContext. One object can therefore read several files in
// turn, into the same set or different ones.
class SgmlOfxParser : public IFinParser {
public:
    std::wstring DisplayName() const override { return L"OFX / QFX / QBO"; }
    // The general code of this reader. The code stored in the set can be the more specific Qbo or
    // Qfx, which SetFormatCode chooses after reading.
    std::int32_t FormatCode() const override { return static_cast<std::int32_t>(FileFormat::Ofx); }
    std::int32_t Probe(std::string_view bytes, const std::wstring& path) const override;
    bool Parse(std::string_view bytes, const std::wstring& path, const ParseOptions& options,
               StatementSet& set, std::wstring& error) override;

private:
    static void Read(std::string_view bytes, const std::wstring& path, const ParseOptions& options,
                     StatementSet& set);
    static void AddRepairNotes(ofx::ReadContext& context, const ofx::TreeRepairs& repairs);
    static void AddUnlistedTagNote(ofx::ReadContext& context, const ofx::Tree& tree);
    static void ReadStatements(ofx::ReadContext& context, const ofx::Tree& tree,
                               const InstitutionBlock& bank);
    static void SetFormatCode(ofx::ReadContext& context, const std::wstring& path,
                              const InstitutionBlock& bank);
};

// Returns false only when memory runs out. An empty file, one without markup or one without
// statements still returns true and is reported through notes in the set. Exceptions other than
// bad_alloc pass through to the caller.
bool SgmlOfxParser::Parse(std::string_view bytes, const std::wstring& path, const ParseOptions& options,
                          StatementSet& set, std::wstring& error) {
    error.clear();
    // Running out of memory leaves the set as it was before this file.
    const std::size_t statements = set.statements.size(), notes = set.notes.size();
    const std::int32_t format = set.format;
    const bool hadEncoding = !set.encodingName.empty();
    try {
        platform::RecoverableAllocations recoverable;
        Read(bytes, path, options, set);
        return true;
    } catch (const std::bad_alloc&) {
        set.statements.erase(set.statements.begin() + std::ptrdiff_t(statements), set.statements.end());
        set.notes.erase(set.notes.begin() + std::ptrdiff_t(notes), set.notes.end());
        set.format = format;
        // Read sets the encoding name only when it was empty, so clearing it restores the earlier
        // state; a name from a previous file is left alone.
        if (!hadEncoding) set.encodingName.clear();
        error = NotEnoughMemoryToRead(path);
        return false;
    }
}

// Runs the steps in a fixed order: header, decoding, tree, notes on the tree, sign-on, statements,
// format code. The header has to be read from the raw bytes because it names the encoding the
// decoding needs, and the sign-on comes before the statements because each of them receives a copy
// of the institution.
void SgmlOfxParser::Read(std::string_view bytes, const std::wstring& path, const ParseOptions& options,
                         StatementSet& set) {
    ofx::ReadContext context(set, options, path);
    if (bytes.empty()) {
        ofx::AddNote(context, NoteLevel::Info, L"the file is empty", 0);
        return;
    }
    // Whole-file reading refuses larger files; a caller with its own bytes meets the same limit.
    if (bytes.size() > kMaxInputBytes) {
        ofx::AddNote(context, NoteLevel::Info, L"File is too large to process (over 512 MB): " + path, 0);
        return;
    }
    const ofx::OfxHeader header = ofx::ReadHeader(bytes);
    // The tree reads UTF-8: most files are that already (or ASCII) and are read
    // where they lie; others are decoded and re-encoded once.
    std::wstring encodingName;
    std::string decoded;
    std::size_t offset = 0;
    std::string_view text;
    if (DecodesAsUtf8(bytes, options.forcedEncoding, header.encodingLabel, offset, &encodingName)) {
        text = bytes.substr(offset);
    } else {
        // The wide text lives only inside this branch, so it is released before the tree is built
        // and the two do not take up memory together.
        const std::wstring wide =
            DecodeText(bytes, options.forcedEncoding, header.encodingLabel, &encodingName);
        ofx::AppendArenaText(decoded, wide);
        text = decoded;
    }
    // In a set filled from several files, the first encoding name recorded stays.
    if (set.encodingName.empty()) set.encodingName = encodingName;
    // Without a single "<" there is nothing to build a tree from. The check also guarantees that
    // text is not empty further down, which the choice of tree builder relies on.
    if (text.find('<') == std::string_view::npos) {
        ofx::AddNote(context, NoteLevel::Info, L"no OFX markup found in this file", 0);
        return;
    }
    if (!header.found)
        ofx::AddNote(context, NoteLevel::Info, L"no OFX header - the body was parsed as it stands", 0);

    ofx::Tree tree;
    ofx::TreeRepairs repairs;
    // An empty decoded string means that text points into the caller's bytes: had the other branch
    // run and produced nothing, the check for "<" would have returned already.
    if (decoded.empty()) {
        ofx::BuildTreeInPlace(text, tree, repairs);  // the caller's bytes outlive the tree
    } else {
        ofx::BuildTree(text, tree, repairs);
        std::string().swap(decoded);  // the tree holds every text it needs
    }
    AddRepairNotes(context, repairs);
    AddUnlistedTagNote(context, tree);

    InstitutionBlock bank;
    ofx::ReadSignon(tree, bank);
    ofx::ReadStatusCodes(context, tree);
    ReadStatements(context, tree, bank);
    SetFormatCode(context, path, bank);
}

void SgmlOfxParser::AddRepairNotes(ofx::ReadContext& context, const ofx::TreeRepairs& repairs) {
    const std::int32_t line = repairs.firstRepairLine;
    if (repairs.closedByOuter > 0)
        ofx::AddNote(context, NoteLevel::Warning,
                     Int64ToText(repairs.closedByOuter) +
                         L" aggregate(s) had no closing tag and were closed by an outer tag",
                     line);
    if (repairs.unmatchedCloses > 0)
        ofx::AddNote(
            context, NoteLevel::Warning,
            Int64ToText(repairs.unmatchedCloses) + L" closing tag(s) matched nothing and were ignored", line);
    if (repairs.unclosedAtEnd > 0)
        ofx::AddNote(context, NoteLevel::Warning,
                     L"the file ends with " + Int64ToText(repairs.unclosedAtEnd) +
                         L" unclosed tag(s) - it looks truncated",
                     0);
    if (repairs.unterminatedCdata > 0)
        ofx::AddNote(context, NoteLevel::Warning,
                     Int64ToText(repairs.unterminatedCdata) +
                         L" CDATA section(s) had no \"]]>\" and ended with their element's text",
                     line);
    if (repairs.refusedForDepth > 0)
        ofx::AddNote(context, NoteLevel::Warning,
                     L"tag nesting deeper than " + Int64ToText(ofx::kMaxDepth) + L" levels was ignored",
                     line);
}

// Unlisted is negative until the tag table has refused a name, so ordinary files leave before the
// pass over the nodes.
void SgmlOfxParser::AddUnlistedTagNote(ofx::ReadContext& context, const ofx::Tree& tree) {
    const std::int32_t unlisted = tree.tags.Unlisted();
    if (unlisted < 0) return;
    std::int64_t count = 0;
    std::int32_t line = 0;
    // The count rises only for matching nodes, and the line is taken while it is still 0, that is
    // from the first match. Elements are counted, not names: three elements sharing two refused
    // names count as 3.
    for (const ofx::Node& node : tree.nodes)
        if (node.tag == unlisted && count++ == 0) line = node.line;
    ofx::AddNote(context, NoteLevel::Warning,
                 L"more than " + Int64ToText(ofx::TagTable::kMaxUnknownNames) +
                     L" different unknown tag names - " + Int64ToText(count) +
                     L" element(s) with further names were kept without their names",
                 line);
}

// Looks through the nodes by index and not by level, so a statement block is found however deep or
// oddly placed it is. Only when there is none are loose STMTTRN elements gathered into a single
// statement.
void SgmlOfxParser::ReadStatements(ofx::ReadContext& context, const ofx::Tree& tree,
                                   const InstitutionBlock& bank) {
    StatementSet& set = context.set;
    // The set may already hold statements from earlier files, so success is measured against this
    // size and not against zero.
    const std::size_t before = set.statements.size();
    for (std::int32_t i = 1; i < tree.Size(); ++i) {
        const std::int32_t tag = tree.nodes[i].tag;
        if (tag != ofx::STMTRS && tag != ofx::CCSTMTRS && tag != ofx::INVSTMTRS) continue;
        Statement& statement = set.statements.emplace_back();
        if (tag == ofx::INVSTMTRS) {
            ofx::ReadInvestmentStatement(context, tree, i, statement);
        } else {
            ofx::ReadBankStatement(context, tree, i, tag == ofx::CCSTMTRS, statement);
        }
        // Set here, after the reader has returned, so a statement that ended early at the
        // transaction limit also gets its institution and path.
        statement.institution = bank;
        statement.sourcePath = context.sourcePath;
    }
    if (set.statements.size() == before) {
        // Transactions without a statement block, wherever they stand.
        Statement recovered;
        std::size_t count = 0;
        // A first pass counts the STMTTRN elements so that room can be reserved before the second
        // pass reads them.
        for (std::int32_t i = 1; i < tree.Size(); ++i) count += tree.nodes[i].tag == ofx::STMTTRN;
        ofx::ReserveTransactions(context, recovered, count);
        for (std::int32_t i = 1; i < tree.Size(); ++i) {
            if (tree.nodes[i].tag != ofx::STMTTRN) continue;
            if (!ofx::TransactionAllowed(context)) break;
            ofx::ReadStmtTrn(context, tree, i, recovered.transactions.emplace_back());
            ++context.transactionsRead;
        }
        if (!recovered.transactions.empty()) {
            recovered.institution = bank;
            recovered.sourcePath = context.sourcePath;
            set.statements.push_back(std::move(recovered));
            ofx::AddNote(
                context, NoteLevel::Warning,
                L"no statement block found - the transactions were recovered without account details", 0);
        }
    }
    // Asked again after the recovery, so the note appears only when neither way gave a statement.
    if (set.statements.size() == before)
        ofx::AddNote(context, NoteLevel::Info, L"no statements found in this file", 0);
}

// The extension decides for .qbo and .qfx. With any other extension, an INTU.BID in the sign-on
// makes the file Qfx, otherwise it is Ofx. A .qbo file lacking its ids gets a warning but keeps
// the Qbo code.
void SgmlOfxParser::SetFormatCode(ofx::ReadContext& context, const std::wstring& path,
                                  const InstitutionBlock& bank) {
    const std::wstring extension = LowerExtension(path);
    FileFormat format;
    if (extension == L".qbo") {
        format = FileFormat::Qbo;
        if (bank.fid.empty() || bank.intuBid.empty())
            ofx::AddNote(context, NoteLevel::Warning,
                         L"a QBO file needs both <FI><FID> and <INTU.BID>; this one does not have them", 0);
    } else if (extension == L".qfx") {
        format = FileFormat::Qfx;
    } else {
        format = bank.intuBid.empty() ? FileFormat::Ofx : FileFormat::Qfx;
    }
    StatementSet& set = context.set;
    // Only an unset or general Ofx code is replaced. A set that is already Qbo stays so when an
    // .ofx file follows, while one marked Ofx becomes Qfx after a .qfx file.
    if (set.format == 0 || set.format == static_cast<std::int32_t>(FileFormat::Ofx))
        set.format = static_cast<std::int32_t>(format);
}

// Scores how likely the bytes are OFX: 50 for the extension, 45 for a marker in the first 4096
// bytes, so 95 with both and 0 with neither. The content can also rule the format out, whatever
// the extension says.
std::int32_t SgmlOfxParser::Probe(std::string_view bytes, const std::wstring& path) const {
    const std::wstring trimmed = ToLower(Trim(path));
    // A path without a dot is taken as a bare extension, so "qfx" works like "file.qfx".
    const std::wstring extension =
        trimmed.find(L'.') != std::wstring::npos ? LowerExtension(trimmed) : L"." + trimmed;
    const std::string upper = UpperAscii(bytes.substr(0, kProbeBytes));
    std::string_view head(upper);
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() && (head.front() == ' ' || (head.front() >= '\t' && head.front() <= '\r')))
        head.remove_prefix(1);
    // PDF, QIF and IIF files are known by how they begin, so only the start is compared, after the
    // byte order mark and blanks are gone. The patterns are in upper case because the head is.
    if (head.starts_with("%PDF") || head.starts_with("!TYPE:") || head.starts_with("!TRNS")) return 0;
    const std::string_view all(upper);
    const bool marker =
        all.find("OFXHEADER") != std::string_view::npos || all.find("<OFX") != std::string_view::npos;
    // Text with neither marker nor "<" is checked for a delimited table: "Date,Amount,Memo" has
    // two separators and gives 0 even under an .ofx name. One separator is not enough to refuse.
    if (!marker && all.find('<') == std::string_view::npos) {
        const std::string_view firstLine = head.substr(0, std::min(head.find_first_of("\r\n"), head.size()));
        int separators = 0;
        for (char c : firstLine) separators += (c == ',' || c == ';' || c == '\t');
        if (separators >= 2) return 0;
    }
    int score = 0;
    if (extension == L".ofx" || extension == L".qfx" || extension == L".qbo") score += 50;
    if (marker) score += 45;
    return std::min(score, 100);
}

}  // namespace

// The class is local to this source file, so other code gets the reader only through this function
// and the IFinParser interface.
std::unique_ptr<IFinParser> MakeSgmlOfxParser() { return std::make_unique<SgmlOfxParser>(); }

}  // namespace fin
