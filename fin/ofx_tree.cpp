// Lookups in the element tree and the arena's text encoding.
#include "fin/ofx_tree.h"

#include "fin/text.h"

namespace fin::ofx {

void AppendArenaText(std::string& arena, std::wstring_view text) {
    // Sized for ASCII and copied through a pointer; the first other character
    // makes room for the worst case (four bytes each) and the end cuts it back.
    const std::size_t start = arena.size();
    arena.resize(start + text.size());
    char* dst = arena.data() + start;
    std::size_t i = 0;
    for (; i < text.size() && static_cast<std::uint32_t>(text[i]) < 0x80; ++i)
        *dst++ = static_cast<char>(text[i]);
    if (i == text.size()) return;
    const std::size_t written = static_cast<std::size_t>(dst - arena.data());
    arena.resize(written + 4 * (text.size() - i));
    dst = arena.data() + written;
    for (; i < text.size(); ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        if (c < 0x80) {
            *dst++ = static_cast<char>(c);
            continue;
        }
        // Four bytes carry 21 bits, so a larger value becomes the replacement character.
        if (c > 0x1FFFFF) c = 0xFFFD;
        // U+00E9 gives C3 A9: 0xE9 >> 6 is 3 for the lead byte, and the low six bits, 0x29, go
        // into the shared last byte. Surrogates take the three-byte branch like other values.
        if (c < 0x800) {
            *dst++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *dst++ = static_cast<char>(0xE0 | (c >> 12));
            *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *dst++ = static_cast<char>(0xF0 | (c >> 18));
            *dst++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *dst++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    arena.resize(static_cast<std::size_t>(dst - arena.data()));
}

void DecodeArenaText(std::string_view bytes, std::wstring& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    unsigned char any = 0;
    for (const auto* q = p; q < end; ++q) any |= *q;
    if (any < 0x80) {  // ASCII: one character a byte
        const std::size_t start = out.size();
        out.resize(start + bytes.size());
        wchar_t* dst = out.data() + start;
        for (const auto* q = p; q < end; ++q) *dst++ = static_cast<wchar_t>(*q);
        return;
    }
    // Each character has exactly one byte that is not a continuation byte, so C3 A9 62 counts as
    // two.
    std::size_t count = 0;
    for (const auto* q = p; q < end; ++q) count += (*q & 0xC0) != 0x80;
    const std::size_t start = out.size();
    out.resize(start + count);
    wchar_t* dst = out.data() + start;
    while (p < end) {
        std::uint32_t c = *p++;
        int more = 0;
        if (c >= 0x80 && c < 0xC0) continue;  // never written; skipped so the count above holds
        if (c >= 0xF0) {
            c &= 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            more = 1;
        }
        // Stops at the end or at a byte that is no continuation, so a sequence cut short neither
        // reads past the input nor swallows the next character. E2 80 AF runs from 2 through 0x80
        // to 0x202F.
        for (; more > 0 && p < end && (*p & 0xC0) == 0x80; --more) c = (c << 6) | (*p++ & 0x3F);
        *dst++ = static_cast<wchar_t>(c);
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
}

std::int32_t FindChild(const Tree& tree, std::int32_t node, std::int32_t tag) {
    if (!tree.Valid(node)) return -1;
    for (std::int32_t c = tree.nodes[node].firstChild; c >= 0; c = tree.nodes[c].nextSibling)
        if (tree.nodes[c].tag == tag) return c;
    return -1;
}

std::int32_t FindChild(const Tree& tree, std::int32_t node, std::wstring_view tag) {
    // A name without an id in this tree's table is on none of its nodes, so the walk is skipped.
    const std::int32_t id = tree.tags.Find(tag);
    return id < 0 ? -1 : FindChild(tree, node, id);
}

std::int32_t FindDescendant(const Tree& tree, std::int32_t node, std::int32_t tag, int depth) {
    if (!tree.Valid(node) || depth < 0) return -1;
    const std::int32_t direct = FindChild(tree, node, tag);
    if (direct >= 0 || depth == 0) return direct;
    // Each child is searched to its full remaining depth before the next one. With depth 2, a
    // match three levels down under the first child wins over one two levels down under the
    // second.
    for (std::int32_t c = tree.nodes[node].firstChild; c >= 0; c = tree.nodes[c].nextSibling) {
        const std::int32_t hit = FindDescendant(tree, c, tag, depth - 1);
        if (hit >= 0) return hit;
    }
    return -1;
}

std::int32_t FindDescendant(const Tree& tree, std::int32_t node, std::wstring_view tag, int depth) {
    const std::int32_t id = tree.tags.Find(tag);
    return id < 0 ? -1 : FindDescendant(tree, node, id, depth);
}

namespace {

bool IsAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (char b : bytes) any |= static_cast<unsigned char>(b);
    return any < 0x80;
}

// The runs were trimmed when stored; only a decoded entity can leave white space at an end.
void TrimEnds(std::wstring& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsWhite(text[b])) ++b;
    while (e > b && IsWhite(text[e - 1])) --e;
    // The end is cut first, while b and e still fit the string; text that is all white leaves b at
    // its size and is emptied by the second erase.
    if (e < text.size()) text.erase(e);
    if (b > 0) text.erase(0, b);
}

// The caller must have checked the node. The view borrows from the source or the arena and ends
// with them.
std::string_view StoredText(const Tree& tree, std::int32_t node) {
    const Node& n = tree.nodes[node];
    // The top bit selects the buffer and is masked off for the position: 0x80000010 means byte 16
    // of the source.
    if (n.textOffset & kInSource) return tree.source.substr(n.textOffset & ~kInSource, n.textLength);
    return std::string_view(tree.arena).substr(n.textOffset, n.textLength);
}

}  // namespace

void NodeTextInto(const Tree& tree, std::int32_t node, std::wstring& out) {
    // Needed because DecodeArenaText appends; it also makes the result empty for an invalid node.
    out.clear();
    if (!tree.Valid(node)) return;
    DecodeArenaText(StoredText(tree, node), out);
    TrimEnds(out);
}

void NodeTextInto(const Tree& tree, std::int32_t node, CompactText& out) {
    if (!tree.Valid(node)) {
        out.clear();
        return;
    }
    std::string_view bytes = StoredText(tree, node);
    if (!IsAscii(bytes)) {
        // White space past ASCII takes several bytes, so this text is trimmed only after decoding.
        std::wstring text;
        DecodeArenaText(bytes, text);
        TrimEnds(text);
        out = text;
        return;
    }
    // ASCII: trimmed as bytes and widened into the text's own block.
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!bytes.empty() && white(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && white(bytes.back())) bytes.remove_suffix(1);
    wchar_t* dst = out.Resize(bytes.size());
    for (char c : bytes) *dst++ = static_cast<wchar_t>(c);
}

std::wstring NodeText(const Tree& tree, std::int32_t node) {
    if (!tree.Valid(node)) return {};
    const std::string_view bytes = StoredText(tree, node);
    if (IsAscii(bytes)) {  // the common case: built at its exact size in one go
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        std::wstring out(p, p + bytes.size());
        TrimEnds(out);
        return out;
    }
    std::wstring out;
    DecodeArenaText(bytes, out);
    TrimEnds(out);
    return out;
}

std::int32_t SubtreeEnd(const Tree& tree, std::int32_t node) {
    // Nodes are in document order, so the next sibling of the node, or of its nearest ancestor
    // that has one, is the first index after the subtree. If 1 holds 2 and 3 follows 1, node 2
    // yields 3; node 3 climbs past the root and yields the tree's size, as does an invalid node.
    for (std::int32_t n = node; tree.Valid(n); n = tree.nodes[n].parent)
        if (tree.nodes[n].nextSibling >= 0) return tree.nodes[n].nextSibling;
    return tree.Size();
}

}  // namespace fin::ofx
