// Builds the element tree in one pass over the decoded text.
#include <algorithm>
#include <array>
#include <limits>

#include "fin/ofx_memory.h"
#include "fin/ofx_tree.h"
#include "fin/text.h"

namespace fin::ofx {

namespace {

// Longer texts are never handed over (the reader refuses inputs above 512 MiB);
// the bound keeps every arena offset within 32 bits.
constexpr std::size_t kMaxTreeText = std::size_t(1) << 29;

// The white space of fin::Trim, inline for the hot loop.
inline bool IsTrimWhite(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0x00A0 || c == 0x202F || c == 0xFEFF;
}

bool IsTagSpace(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == 0x0B || c == 0x0C || c == L'\r' || c == L' ';
}

// A "<" opens markup only before a letter, "_", "/", "!" or "?"; otherwise it is
// text ("A < B" in a memo).
bool OpensMarkup(wchar_t c) {
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) return true;
    if (c == L'/' || c == L'!' || c == L'?' || c == L'_') return true;
    return c >= 0x80 && IsLetter(c);
}

constexpr std::wstring_view kCdataOpen = L"<![CDATA[";
constexpr std::wstring_view kCdataClose = L"]]>";

std::int32_t ClampLine(std::int64_t line) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(line, std::numeric_limits<std::int32_t>::max()));
}

struct OpenEntry {
    std::int32_t node = 0;
    std::int32_t lastChild = -1;
    bool hasText = false;
    bool dataTag = false;
    bool endsInCdata = false;  // the last text run was a CDATA section
};

class TreeBuilder {
public:
    TreeBuilder(std::wstring_view text, Tree& tree, TreeRepairs& repairs)
        : text_(text.substr(0, kMaxTreeText)), tree_(tree), repairs_(repairs) {}

    void Run();

private:
    std::size_t ScanText(std::size_t from, bool& ampersand);
    void AddText(std::size_t begin, std::size_t end, bool ampersand);
    void AppendToTop(std::size_t arenaBegin);
    std::size_t SkipUntil(std::size_t lt, std::size_t from, std::wstring_view terminator);
    std::size_t Cdata(std::size_t lt);
    std::size_t Tag(std::size_t lt);
    void StartTag(std::int32_t tag, std::int32_t line, bool selfClosing);
    void CloseTag(std::int32_t tag, std::int32_t line);
    void Pop();
    void Repair(std::int64_t& counter, std::int32_t line);
    void CountLines(std::size_t begin, std::size_t end) {
        line_ += std::count(text_.begin() + begin, text_.begin() + end, L'\n');
    }

    std::wstring_view text_;
    Tree& tree_;
    TreeRepairs& repairs_;
    std::int64_t line_ = 1;
    std::array<OpenEntry, kMaxDepth> stack_{};
    int depth_ = 1;                        // entries in use; entry 0 is the root
    std::vector<std::int32_t> openCount_;  // open entries per tag id, the root not counted
};

void TreeBuilder::Run() {
    tree_.nodes.clear();
    tree_.arena.clear();
    tree_.tags = TagTable();
    repairs_ = TreeRepairs{};
    tree_.nodes.reserve(std::min<std::size_t>(text_.size() / 16 + 16, std::size_t(1) << 26));
    tree_.arena.reserve(text_.size() / 2);
    AdviseHugePages(tree_.nodes.data(), tree_.nodes.capacity() * sizeof(Node));
    AdviseHugePages(tree_.arena.data(), tree_.arena.capacity());
    tree_.nodes.push_back(Node{});
    openCount_.assign(tree_.tags.Size(), 0);

    std::size_t pos = 0;
    while (pos < text_.size()) {
        bool ampersand = false;
        const std::size_t lt = ScanText(pos, ampersand);
        AddText(pos, lt, ampersand);
        if (lt == text_.size()) break;
        const wchar_t next = text_[lt + 1];  // ScanText saw it
        if (next == L'?') {
            pos = SkipUntil(lt, lt + 2, L"?>");
        } else if (next == L'!' && text_.substr(lt + 2, 2) == L"--") {
            pos = SkipUntil(lt, lt + 4, L"-->");
        } else if (next == L'!' && text_.substr(lt + 2, kCdataOpen.size() - 2) == kCdataOpen.substr(2)) {
            pos = Cdata(lt);
        } else if (next == L'!') {
            pos = SkipUntil(lt, lt + 2, L">");
        } else {
            pos = Tag(lt);
        }
    }
    // Aggregates still open; data tags and elements with text are leaves that SGML never closes.
    for (int i = 1; i < depth_; ++i)
        if (!stack_[i].hasText && !stack_[i].dataTag) ++repairs_.unclosedAtEnd;
}

// Character data from `from` to the next "<" that opens markup (or the end),
// counting its line feeds and noting whether it holds an ampersand.
std::size_t TreeBuilder::ScanText(std::size_t from, bool& ampersand) {
    const wchar_t* const begin = text_.data();
    const wchar_t* const end = begin + text_.size();
    const wchar_t* p = begin + from;
    std::int64_t lineFeeds = 0;
    for (; p < end; ++p) {
        const wchar_t c = *p;
        if (c > L'<') continue;  // letters and most punctuation
        if (c == L'\n') {
            ++lineFeeds;
        } else if (c == L'&') {
            ampersand = true;
        } else if (c == L'<' && p + 1 < end && OpensMarkup(p[1])) {
            break;
        }
    }
    line_ += lineFeeds;
    return static_cast<std::size_t>(p - begin);
}

// Character data between tags: trimmed, entity-decoded and appended to the
// innermost open element; data outside every element is dropped.
void TreeBuilder::AddText(std::size_t begin, std::size_t end, bool ampersand) {
    if (depth_ <= 1) return;
    OpenEntry& top = stack_[depth_ - 1];
    while (end > begin && IsTrimWhite(text_[end - 1])) --end;
    if (begin == end) return;
    // White space after a CDATA section separates it from this run.
    if (!top.endsInCdata)
        while (begin < end && IsTrimWhite(text_[begin])) ++begin;
    top.endsInCdata = false;
    const std::wstring_view run = text_.substr(begin, end - begin);
    const std::size_t arenaBegin = tree_.arena.size();
    if (ampersand) {
        AppendArenaText(tree_.arena, DecodeEntities(run));
    } else {
        AppendArenaText(tree_.arena, run);
    }
    stack_[depth_ - 1].hasText = true;
    AppendToTop(arenaBegin);
}

// An element's runs are adjacent in the arena: it can receive text only while
// it is on top, and once it has text the next start tag closes it, so no other
// element writes between two of its runs (comments, instructions and stray
// closing tags may separate them in the file).
void TreeBuilder::AppendToTop(std::size_t arenaBegin) {
    Node& node = tree_.nodes[stack_[depth_ - 1].node];
    if (node.textLength == 0) node.textOffset = static_cast<std::uint32_t>(arenaBegin);
    node.textLength += static_cast<std::uint32_t>(tree_.arena.size() - arenaBegin);
}

// Skips processing instructions, comments and declarations; without their end
// the rest of the text goes.
std::size_t TreeBuilder::SkipUntil(std::size_t lt, std::size_t from, std::wstring_view terminator) {
    std::size_t end = text_.find(terminator, std::min(from, text_.size()));
    end = (end == std::wstring_view::npos) ? text_.size() : end + terminator.size();
    CountLines(lt, end);
    return end;
}

// A CDATA section is text as it stands: no entity decoding, no markup, no
// trimming inside. It ends at the first "]]>"; without one before the next
// section or the end, it runs to the end of the element's text (the next
// markup) and is noted, so a lost "]]>" cannot swallow the rest of the file.
std::size_t TreeBuilder::Cdata(std::size_t lt) {
    const std::int32_t line = ClampLine(line_);
    const std::size_t begin = lt + kCdataOpen.size();
    const std::size_t close = text_.find(kCdataClose, begin);
    std::size_t end = close;
    std::size_t next = close == std::wstring_view::npos ? close : close + kCdataClose.size();
    if (close == std::wstring_view::npos || text_.find(kCdataOpen, begin) < close) {
        Repair(repairs_.unterminatedCdata, line);
        bool ampersand = false;
        const std::int64_t lineBefore = line_;
        end = next = ScanText(begin, ampersand);
        line_ = lineBefore;
    }
    CountLines(lt, next);
    if (depth_ > 1) {
        OpenEntry& top = stack_[depth_ - 1];
        const std::size_t arenaBegin = tree_.arena.size();
        if (top.hasText) {  // keep the white space that separates it from the run before
            std::size_t white = lt;
            while (white > 0 && IsTrimWhite(text_[white - 1])) --white;
            AppendArenaText(tree_.arena, text_.substr(white, lt - white));
        }
        AppendArenaText(tree_.arena, text_.substr(begin, end - begin));
        top.hasText = true;
        top.endsInCdata = true;
        AppendToTop(arenaBegin);
    }
    return next;
}

std::size_t TreeBuilder::Tag(std::size_t lt) {
    const std::int32_t line = ClampLine(line_);
    const bool closing = text_[lt + 1] == L'/';
    const std::size_t nameBegin = lt + (closing ? 2 : 1);
    std::size_t nameEnd = nameBegin;
    while (nameEnd < text_.size() && text_[nameEnd] != L'>' && text_[nameEnd] != L'/' &&
           !IsTagSpace(text_[nameEnd]))
        ++nameEnd;
    // The rest of the tag up to its ">" (the name holds no line feed).
    std::size_t gt = nameEnd;
    for (; gt < text_.size() && text_[gt] != L'>'; ++gt) line_ += text_[gt] == L'\n';
    const std::size_t end = gt < text_.size() ? gt + 1 : gt;
    bool selfClosing = false;
    if (gt < text_.size() && !closing) {
        std::size_t k = gt;
        while (k > nameEnd && IsTagSpace(text_[k - 1])) --k;
        selfClosing = k > nameEnd && text_[k - 1] == L'/';
    }
    if (nameEnd == nameBegin) return end;
    const std::int32_t tag = tree_.tags.Intern(text_.substr(nameBegin, nameEnd - nameBegin));
    if (tag >= static_cast<std::int32_t>(openCount_.size())) openCount_.resize(tag + 1, 0);
    if (closing) {
        CloseTag(tag, line);
    } else {
        StartTag(tag, line, selfClosing);
    }
    return end;
}

void TreeBuilder::Pop() {
    --depth_;
    --openCount_[tree_.nodes[stack_[depth_].node].tag];
}

void TreeBuilder::Repair(std::int64_t& counter, std::int32_t line) {
    ++counter;
    if (repairs_.firstRepairLine == 0) repairs_.firstRepairLine = line;
}

void TreeBuilder::StartTag(std::int32_t tag, std::int32_t line, bool selfClosing) {
    // An open leaf (a data tag, or an element that received text) ends here.
    if (depth_ > 1 && (stack_[depth_ - 1].hasText || stack_[depth_ - 1].dataTag)) Pop();
    OpenEntry& parent = stack_[depth_ - 1];
    const auto index = static_cast<std::int32_t>(tree_.nodes.size());
    Node node;
    node.tag = tag;
    node.parent = parent.node;
    node.line = line;
    tree_.nodes.push_back(node);
    if (parent.lastChild < 0) {
        tree_.nodes[parent.node].firstChild = index;
    } else {
        tree_.nodes[parent.lastChild].nextSibling = index;
    }
    parent.lastChild = index;
    if (selfClosing) return;
    if (depth_ >= kMaxDepth) {
        // Kept as a leaf of the element on top, which receives what follows.
        Repair(repairs_.refusedForDepth, line);
        return;
    }
    stack_[depth_] = OpenEntry{index, -1, false, IsDataTag(tag)};
    ++depth_;
    ++openCount_[tag];
}

void TreeBuilder::CloseTag(std::int32_t tag, std::int32_t line) {
    if (openCount_[tag] == 0) {
        Repair(repairs_.unmatchedCloses, line);
        return;
    }
    // The count says a match is open; everything above it closes with it.
    while (tree_.nodes[stack_[depth_ - 1].node].tag != tag) {
        const OpenEntry& top = stack_[depth_ - 1];
        if (!top.hasText && !top.dataTag) Repair(repairs_.closedByOuter, line);
        Pop();
    }
    Pop();
}

}  // namespace

void BuildTree(std::wstring_view text, Tree& tree, TreeRepairs& repairs) {
    TreeBuilder(text, tree, repairs).Run();
}

}  // namespace fin::ofx
