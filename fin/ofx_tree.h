// The tolerant element tree of an OFX file, the same for the SGML form (leaves
// left unclosed) and the XML form. Nodes live in one vector in document order
// and refer to each other by index; node 0 is the root "#DOCUMENT".
//
// The tree is built from UTF-8 text (surrogate code points included), most
// often the file's own bytes, never from a wide copy of the file. An element's
// text is a stretch of those bytes when the tree is built in place and the text
// stands in one run as it is; texts that were put together (entities, CDATA,
// runs split by comments) are kept in the tree's arena in the same form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fin/compact_text.h"
#include "fin/ofx_tag_table.h"
#include "fin/ofx_tags.h"

namespace fin::ofx {

constexpr int kMaxDepth = 256;  // open elements, the root included

struct Node {
    std::int32_t tag = DOCUMENT;   // id in the tree's tag table
    std::int32_t parent = -1;      // -1 for the root
    std::int32_t firstChild = -1;  // children in document order: firstChild, then nextSibling
    std::int32_t nextSibling = -1;
    std::int32_t line = 1;         // line of the "<" that opened the element
    std::uint32_t textOffset = 0;  // the element's text: bytes in the arena, or with kInSource in the source
    std::uint32_t textLength = 0;
};

constexpr std::uint32_t kInSource = 0x80000000u;

struct Tree {
    std::vector<Node> nodes;
    TagTable tags;
    std::string arena;
    std::string_view source;  // the text of a tree built in place; it must outlive the tree

    std::int32_t Size() const { return static_cast<std::int32_t>(nodes.size()); }
    bool Valid(std::int32_t node) const { return node >= 0 && node < Size(); }
    std::int32_t TagOf(std::int32_t node) const { return Valid(node) ? nodes[node].tag : -1; }
    std::wstring_view TagName(std::int32_t node) const { return tags.Name(TagOf(node)); }
};

// What the builder had to repair.
struct TreeRepairs {
    std::int64_t unmatchedCloses = 0;    // closing tags that matched nothing
    std::int64_t closedByOuter = 0;      // aggregates closed by an outer closing tag
    std::int64_t unclosedAtEnd = 0;      // aggregates still open at the end
    std::int64_t refusedForDepth = 0;    // start tags beyond kMaxDepth
    std::int64_t unterminatedCdata = 0;  // CDATA sections without their "]]>"
    // Line of the first repair that has a place (every kind but unclosedAtEnd).
    std::int32_t firstRepairLine = 0;
};

// Builds the tree of the whole text (the tree is emptied first). Never fails.
// The text is UTF-8 in the arena's form (AppendArenaText).
void BuildTree(std::string_view text, Tree& tree, TreeRepairs& repairs);
// The same, with element texts left in the text where they can be: the tree
// then refers to the text, which must outlive it.
void BuildTreeInPlace(std::string_view text, Tree& tree, TreeRepairs& repairs);
// The same for a wide text.
void BuildTree(std::wstring_view text, Tree& tree, TreeRepairs& repairs);

// First direct child with the tag; -1 when none or the node is not in the tree.
std::int32_t FindChild(const Tree& tree, std::int32_t node, std::int32_t tag);
std::int32_t FindChild(const Tree& tree, std::int32_t node, std::wstring_view tag);
// The nearest match within depth + 1 levels below the node: a direct child
// first, else each child's own search at depth - 1, in order.
std::int32_t FindDescendant(const Tree& tree, std::int32_t node, std::int32_t tag, int depth);
std::int32_t FindDescendant(const Tree& tree, std::int32_t node, std::wstring_view tag, int depth);
// The node's own text, trimmed; empty for a node outside the tree.
std::wstring NodeText(const Tree& tree, std::int32_t node);
// The same into a buffer the caller reuses, or straight into a model text.
void NodeTextInto(const Tree& tree, std::int32_t node, std::wstring& out);
void NodeTextInto(const Tree& tree, std::int32_t node, CompactText& out);
// One past the last node of the node's subtree (subtrees are index ranges).
std::int32_t SubtreeEnd(const Tree& tree, std::int32_t node);

// Appends the text to the arena, losslessly for every value up to U+1FFFFF.
void AppendArenaText(std::string& arena, std::wstring_view text);
// Decodes arena bytes written by AppendArenaText, appending to out.
void DecodeArenaText(std::string_view bytes, std::wstring& out);

}  // namespace fin::ofx
