// Builds the element tree in one pass over the text, UTF-8 in the arena's form
// (a decoded surrogate is three bytes), without a wide copy of the file.
// Element texts go to the arena as they stand, or, built in place, stay where
// they are when they stand in one run.
#include <algorithm>
#include <array>
#include <limits>

#include "fin/ofx_memory.h"
#include "fin/ofx_tree.h"
#include "fin/text.h"

namespace fin::ofx {

namespace {

// The reader refuses inputs above 512 MiB, which decode to less than this;
// the bound keeps every arena offset within 32 bits.
constexpr std::size_t kMaxTreeText = std::size_t(1) << 31;

// The white space of fin::Trim as bytes: the ASCII four, U+00A0 (C2 A0),
// U+202F (E2 80 AF) and U+FEFF (EF BB BF). Lengths of the white character
// that ends at `end` or starts at `begin`, 0 when there is none.
inline std::size_t WhiteBefore(std::string_view text, std::size_t begin, std::size_t end) {
    const std::size_t n = end - begin;
    if (n == 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + end;
    const unsigned char c = p[-1];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return 1;
    if (c == 0xA0 && n >= 2 && p[-2] == 0xC2) return 2;
    if (c == 0xAF && n >= 3 && p[-2] == 0x80 && p[-3] == 0xE2) return 3;
    if (c == 0xBF && n >= 3 && p[-2] == 0xBB && p[-3] == 0xEF) return 3;
    return 0;
}

inline std::size_t WhiteAfter(std::string_view text, std::size_t begin, std::size_t end) {
    const std::size_t n = end - begin;
    if (n == 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + begin;
    const unsigned char c = p[0];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return 1;
    if (c == 0xC2 && n >= 2 && p[1] == 0xA0) return 2;
    if (c == 0xE2 && n >= 3 && p[1] == 0x80 && p[2] == 0xAF) return 3;
    if (c == 0xEF && n >= 3 && p[1] == 0xBB && p[2] == 0xBF) return 3;
    return 0;
}

bool IsTagSpace(char c) { return c == '\t' || c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || c == ' '; }

// The character that starts at p, for the rare test past ASCII.
wchar_t CharAt(const char* p, const char* end) {
    std::wstring one;
    const char* q = p + 1;
    while (q < end && (static_cast<unsigned char>(*q) & 0xC0) == 0x80 && q - p < 4) ++q;
    DecodeArenaText(std::string_view(p, static_cast<std::size_t>(q - p)), one);
    return one.empty() ? 0 : one[0];
}

// A "<" opens markup only before a letter, "_", "/", "!" or "?"; otherwise it is
// text ("A < B" in a memo).
bool OpensMarkup(const char* p, const char* end) {
    const char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == '/' || c == '!' || c == '?' || c == '_') return true;
    return static_cast<unsigned char>(c) >= 0x80 && IsLetter(CharAt(p, end));
}

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";

std::int32_t ClampLine(std::int64_t line) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(line, std::numeric_limits<std::int32_t>::max()));
}

// The ids of names seen lately, by their bytes as written: a file repeats a
// few dozen names, so most tags skip the keyed hash of the tag table. The
// slot is picked by a plain hash; a crafted file can only make names miss,
// which costs one comparison before the table's own lookup.
class NameCache {
public:
    std::int32_t Find(std::string_view name) const {
        if (name.size() > kMaxName) return -1;
        const Slot& slot = slots_[SlotOf(name)];
        return slot.size == name.size() && std::string_view(slot.name, slot.size) == name ? slot.id : -1;
    }
    void Keep(std::string_view name, std::int32_t id) {
        if (name.size() > kMaxName) return;
        Slot& slot = slots_[SlotOf(name)];
        slot.size = static_cast<std::uint8_t>(name.size());
        std::copy(name.begin(), name.end(), slot.name);
        slot.id = id;
    }

private:
    static constexpr std::size_t kSlots = 256, kMaxName = 19;
    static std::size_t SlotOf(std::string_view name) {
        std::uint32_t h = static_cast<std::uint32_t>(name.size());
        for (char c : name) h = h * 31 + static_cast<unsigned char>(c);
        return (h ^ (h >> 7)) & (kSlots - 1);
    }
    struct Slot {
        std::uint8_t size = 0;  // 0: free (names are never empty)
        char name[kMaxName];
        std::int32_t id = -1;
    };
    std::array<Slot, kSlots> slots_{};
};

struct OpenEntry {
    std::int32_t node = 0;
    std::int32_t lastChild = -1;
    bool hasText = false;
    bool dataTag = false;
    bool endsInCdata = false;  // the last text run was a CDATA section
};

class TreeBuilder {
public:
    TreeBuilder(std::string_view text, Tree& tree, TreeRepairs& repairs, bool inPlace)
        : text_(text.substr(0, kMaxTreeText)), tree_(tree), repairs_(repairs), inPlace_(inPlace) {}

    void Run();

private:
    std::size_t ScanText(std::size_t from, bool& ampersand);
    void AddText(std::size_t begin, std::size_t end, bool ampersand);
    void AppendToTop(std::size_t arenaBegin);
    void TopTextToArena();
    std::size_t SkipUntil(std::size_t lt, std::size_t from, std::string_view terminator);
    std::size_t Cdata(std::size_t lt);
    std::size_t FindFrom(std::string_view what, std::size_t from, std::size_t& known) const;
    std::size_t Tag(std::size_t lt);
    void StartTag(std::int32_t tag, std::int32_t line, bool selfClosing);
    void CloseTag(std::int32_t tag, std::int32_t line);
    void Pop();
    void Repair(std::int64_t& counter, std::int32_t line);
    void CountLines(std::size_t begin, std::size_t end) {
        line_ += std::count(text_.begin() + begin, text_.begin() + end, '\n');
    }

    std::string_view text_;
    // The next "]]>" and "<![CDATA[" found so far: sections only move forward,
    // so each is searched for once, not from every section to the file's end.
    std::size_t nextCdataClose_ = 0;
    std::size_t nextCdataOpen_ = 0;
    std::wstring scratch_;  // a run with entities, on its way to the arena
    NameCache names_;
    Tree& tree_;
    TreeRepairs& repairs_;
    bool inPlace_;
    std::int64_t line_ = 1;
    std::array<OpenEntry, kMaxDepth> stack_{};
    int depth_ = 1;                        // entries in use; entry 0 is the root
    std::vector<std::int32_t> openCount_;  // open entries per tag id, the root not counted
};

void TreeBuilder::Run() {
    tree_.nodes.clear();
    tree_.arena.clear();
    tree_.source = inPlace_ ? text_ : std::string_view();
    tree_.tags = TagTable();
    repairs_ = TreeRepairs{};
    tree_.nodes.reserve(std::min<std::size_t>(text_.size() / 16 + 16, std::size_t(1) << 26));
    // Pages are touched only as the texts fill them.
    tree_.arena.reserve(inPlace_ ? text_.size() / 8 : text_.size());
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
        const char next = text_[lt + 1];  // ScanText saw it
        if (next == '?') {
            pos = SkipUntil(lt, lt + 2, "?>");
        } else if (next == '!' && text_.substr(lt + 2, 2) == "--") {
            pos = SkipUntil(lt, lt + 4, "-->");
        } else if (next == '!' && text_.substr(lt + 2, kCdataOpen.size() - 2) == kCdataOpen.substr(2)) {
            pos = Cdata(lt);
        } else if (next == '!') {
            pos = SkipUntil(lt, lt + 2, ">");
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
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* p = begin + from;
    std::int64_t lineFeeds = 0;
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c > '<') continue;  // letters, most punctuation and every byte past ASCII
        if (c == '\n') {
            ++lineFeeds;
        } else if (c == '&') {
            ampersand = true;
        } else if (c == '<' && p + 1 < end && OpensMarkup(p + 1, end)) {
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
    for (std::size_t w; (w = WhiteBefore(text_, begin, end)) > 0;) end -= w;
    if (begin == end) return;
    // White space after a CDATA section separates it from this run.
    if (!top.endsInCdata)
        for (std::size_t w; (w = WhiteAfter(text_, begin, end)) > 0;) begin += w;
    top.endsInCdata = false;
    const std::string_view run = text_.substr(begin, end - begin);
    Node& node = tree_.nodes[top.node];
    if (inPlace_ && !ampersand && node.textLength == 0) {  // the common case: one run as it stands
        node.textOffset = kInSource | static_cast<std::uint32_t>(begin);
        node.textLength = static_cast<std::uint32_t>(run.size());
        top.hasText = true;
        return;
    }
    TopTextToArena();
    const std::size_t arenaBegin = tree_.arena.size();
    if (ampersand) {
        scratch_.clear();
        DecodeArenaText(run, scratch_);
        AppendArenaText(tree_.arena, DecodeEntities(scratch_));
    } else {
        tree_.arena.append(run);
    }
    stack_[depth_ - 1].hasText = true;
    AppendToTop(arenaBegin);
}

// An element's runs are adjacent in the arena: it can receive text only while
// it is on top, and once it has text the next start tag closes it, so no other
// element writes between two of its runs (comments, instructions and stray
// closing tags may separate them in the file).
// A text left in the source moves to the arena before a second run joins it.
void TreeBuilder::TopTextToArena() {
    Node& node = tree_.nodes[stack_[depth_ - 1].node];
    if (!(node.textOffset & kInSource)) return;
    const std::size_t arenaBegin = tree_.arena.size();
    tree_.arena.append(text_.substr(node.textOffset & ~kInSource, node.textLength));
    node.textOffset = static_cast<std::uint32_t>(arenaBegin);
}

void TreeBuilder::AppendToTop(std::size_t arenaBegin) {
    Node& node = tree_.nodes[stack_[depth_ - 1].node];
    if (node.textLength == 0) node.textOffset = static_cast<std::uint32_t>(arenaBegin);
    node.textLength += static_cast<std::uint32_t>(tree_.arena.size() - arenaBegin);
}

// Skips processing instructions, comments and declarations; without their end
// the rest of the text goes.
std::size_t TreeBuilder::SkipUntil(std::size_t lt, std::size_t from, std::string_view terminator) {
    std::size_t end = text_.find(terminator, std::min(from, text_.size()));
    end = (end == std::string_view::npos) ? text_.size() : end + terminator.size();
    CountLines(lt, end);
    return end;
}

// A CDATA section is text as it stands: no entity decoding, no markup, no
// trimming inside. It ends at the first "]]>"; without one before the next
// section or the end, it runs to the end of the element's text (the next
// markup) and is noted, so a lost "]]>" cannot swallow the rest of the file.
// The first `what` at or after `from`, given the one found for an earlier
// `from` (0 before any search; npos stays npos).
std::size_t TreeBuilder::FindFrom(std::string_view what, std::size_t from, std::size_t& known) const {
    if (known != std::string_view::npos && known < from) known = text_.find(what, from);
    return known;
}

std::size_t TreeBuilder::Cdata(std::size_t lt) {
    const std::int32_t line = ClampLine(line_);
    const std::size_t begin = lt + kCdataOpen.size();
    const std::size_t close = FindFrom(kCdataClose, begin, nextCdataClose_);
    std::size_t end = close;
    std::size_t next = close == std::string_view::npos ? close : close + kCdataClose.size();
    if (close == std::string_view::npos || FindFrom(kCdataOpen, begin, nextCdataOpen_) < close) {
        Repair(repairs_.unterminatedCdata, line);
        bool ampersand = false;
        const std::int64_t lineBefore = line_;
        end = next = ScanText(begin, ampersand);
        line_ = lineBefore;
    }
    CountLines(lt, next);
    if (depth_ > 1) {
        OpenEntry& top = stack_[depth_ - 1];
        TopTextToArena();
        const std::size_t arenaBegin = tree_.arena.size();
        if (top.hasText) {  // keep the white space that separates it from the run before
            std::size_t white = lt;
            for (std::size_t w; (w = WhiteBefore(text_, 0, white)) > 0;) white -= w;
            tree_.arena.append(text_.substr(white, lt - white));
        }
        tree_.arena.append(text_.substr(begin, end - begin));
        top.hasText = true;
        top.endsInCdata = true;
        AppendToTop(arenaBegin);
    }
    return next;
}

std::size_t TreeBuilder::Tag(std::size_t lt) {
    const std::int32_t line = ClampLine(line_);
    const bool closing = text_[lt + 1] == '/';
    const std::size_t nameBegin = lt + (closing ? 2 : 1);
    std::size_t nameEnd = nameBegin;
    while (nameEnd < text_.size() && text_[nameEnd] != '>' && text_[nameEnd] != '/' &&
           !IsTagSpace(text_[nameEnd]))
        ++nameEnd;
    // The rest of the tag up to its ">" (the name holds no line feed).
    std::size_t gt = nameEnd;
    for (; gt < text_.size() && text_[gt] != '>'; ++gt) line_ += text_[gt] == '\n';
    const std::size_t end = gt < text_.size() ? gt + 1 : gt;
    bool selfClosing = false;
    if (gt < text_.size() && !closing) {
        std::size_t k = gt;
        while (k > nameEnd && IsTagSpace(text_[k - 1])) --k;
        selfClosing = k > nameEnd && text_[k - 1] == '/';
    }
    if (nameEnd == nameBegin) return end;
    const std::string_view name = text_.substr(nameBegin, nameEnd - nameBegin);
    std::int32_t tag = names_.Find(name);
    if (tag < 0) {
        tag = tree_.tags.Intern(name);
        names_.Keep(name, tag);
    }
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

void BuildTree(std::string_view text, Tree& tree, TreeRepairs& repairs) {
    TreeBuilder(text, tree, repairs, false).Run();
}

void BuildTreeInPlace(std::string_view text, Tree& tree, TreeRepairs& repairs) {
    TreeBuilder(text, tree, repairs, true).Run();
}

void BuildTree(std::wstring_view text, Tree& tree, TreeRepairs& repairs) {
    std::string bytes;
    AppendArenaText(bytes, text);
    BuildTree(bytes, tree, repairs);
}

}  // namespace fin::ofx
