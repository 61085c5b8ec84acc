// The element tree builder and its lookups, on small texts where a repair is
// easiest to see.
#include <gtest/gtest.h>

#include <string>

#include "fin/ofx_tree.h"
#include "fin/text.h"

namespace fin::ofx {
namespace {

// Feeds short tagged texts to the tree builder and compares the outcome as a one-line string,
// together with the counts of repairs the builder had to make. Apart from the rebuild test, the
// tests go through Build, which builds each text twice, from wide characters and from bytes,
// checks that both agree and hands back the first tree with its repairs. Nodes are addressed by
// index: 0 is the document node, elements follow in the order their tags open, and -1 means no
// node. Line numbers, the depth limit, lookups and large inputs are checked on the nodes directly.
struct Built {
    Tree tree;
    TreeRepairs repairs;
};

// The tree below the root as "TAG=text(child,child)".
std::wstring Dump(const Tree& tree, std::int32_t node) {
    std::wstring out;
    // Starting at the children leaves the node passed in out of the string, so a dump from node 0
    // does not show #DOCUMENT. A negative index ends the sibling chain.
    for (std::int32_t c = tree.nodes[node].firstChild; c >= 0; c = tree.nodes[c].nextSibling) {
        if (!out.empty()) out += L",";
        out += tree.TagName(c);
        const std::wstring text = NodeText(tree, c);
        // An element without text gets no "=", which is how the expected strings tell TRNAMT from
        // TRNAMT=1.
        if (!text.empty()) out += L"=" + text;
        if (tree.nodes[c].firstChild >= 0) out += L"(" + Dump(tree, c) + L")";
    }
    return out;
}

// Every case is also built in place from its bytes, where texts that stand in
// one run stay in the text: the same tree with the same texts and repairs.
Built Build(std::wstring_view text) {
    Built b;
    BuildTree(text, b.tree, b.repairs);
    std::string bytes;
    // The tree built from these bytes can keep its texts inside them, so bytes must stay alive and
    // unchanged until the comparisons below are done.
    AppendArenaText(bytes, text);
    Built inPlace;
    BuildTreeInPlace(bytes, inPlace.tree, inPlace.repairs);
    EXPECT_EQ(Dump(inPlace.tree, 0), Dump(b.tree, 0));
    EXPECT_EQ(inPlace.tree.Size(), b.tree.Size());
    // The shorter size bounds the loop, so a differing node count is reported by the check above
    // instead of indexing past the end of one tree.
    for (std::int32_t i = 0; i < std::min(inPlace.tree.Size(), b.tree.Size()); ++i) {
        EXPECT_EQ(NodeText(inPlace.tree, i), NodeText(b.tree, i)) << i;
        EXPECT_EQ(inPlace.tree.nodes[i].line, b.tree.nodes[i].line) << i;
    }
    EXPECT_EQ(inPlace.repairs.unmatchedCloses, b.repairs.unmatchedCloses);
    EXPECT_EQ(inPlace.repairs.closedByOuter, b.repairs.closedByOuter);
    EXPECT_EQ(inPlace.repairs.unterminatedCdata, b.repairs.unterminatedCdata);
    EXPECT_EQ(inPlace.repairs.firstRepairLine, b.repairs.firstRepairLine);
    return b;
}
std::wstring Dump(const Built& b) { return Dump(b.tree, 0); }

// One row of the table below. The rows are filled by position, so the three counts must stay in
// this order: closing tags that matched nothing, elements closed by an outer closing tag, elements
// still open at the end.
struct TreeCase {
    const wchar_t* name;
    const wchar_t* text;
    const wchar_t* tree;
    std::int64_t unmatched, closedByOuter, unclosed;
};

// An element that already has text when the next tag opens is a leaf and is closed without
// counting as a repair; one without text becomes the parent. In <A><FOO><BAR>1</A>, FOO has no
// text, so BAR nests in it, and </A> counts FOO but not the leaf BAR, giving 1. The truncated
// transaction counts its five open aggregates and not TRNTYPE, which holds text.
TEST(OfxTree, ShapesAndRepairs) {
    const TreeCase cases[] = {
        {L"SGML leaves closed by the next tag",
         L"<STMTTRN><TRNTYPE>DEBIT\n<TRNAMT>-5.00\n<FITID>A1\n</STMTTRN>",
         L"STMTTRN(TRNTYPE=DEBIT,TRNAMT=-5.00,FITID=A1)", 0, 0, 0},
        {L"the same in XML",
         L"<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><TRNAMT>-5.00</TRNAMT><FITID>A1</FITID></STMTTRN>",
         L"STMTTRN(TRNTYPE=DEBIT,TRNAMT=-5.00,FITID=A1)", 0, 0, 0},
        {L"entities decoded", L"<A><NAME>Smith &amp; Sons &#x41;&#66;</NAME></A>", L"A(NAME=Smith & Sons AB)",
         0, 0, 0},
        {L"a comment splits a run, joined without a blank", L"<A><MEMO>Card <!-- x -->purchase</MEMO></A>",
         L"A(MEMO=Cardpurchase)", 0, 0, 0},
        {L"lower-case tags", L"<stmttrn><trnamt>1</trnamt></StmtTrn>", L"STMTTRN(TRNAMT=1)", 0, 0, 0},
        {L"empty element", L"<STMTTRN><TRNAMT></TRNAMT><FITID>X</STMTTRN>", L"STMTTRN(TRNAMT,FITID=X)", 0, 0,
         0},
        {L"unknown element with text is a leaf", L"<A><FOO>text<BAR>1</A>", L"A(FOO=text,BAR=1)", 0, 0, 0},
        {L"unknown element without text is a parent", L"<A><FOO><BAR>1</A>", L"A(FOO(BAR=1))", 0, 1, 0},
        {L"two STMTTRN without closes, closed by the list",
         L"<BANKTRANLIST>\n<STMTTRN>\n<TRNAMT>1\n<STMTTRN>\n<TRNAMT>2\n</BANKTRANLIST>",
         L"BANKTRANLIST(STMTTRN(TRNAMT=1,STMTTRN(TRNAMT=2)))", 0, 2, 0},
        {L"a stray closing tag changes nothing", L"<A><B>1</C></A>", L"A(B=1)", 1, 0, 0},
        {L"a closing tag at the root matches nothing", L"</A><A>x</A></A>", L"A=x", 2, 0, 0},
        {L"truncated inside a transaction",
         L"<OFX><BANKMSGSRSV1><STMTRS><BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT",
         L"OFX(BANKMSGSRSV1(STMTRS(BANKTRANLIST(STMTTRN(TRNTYPE=DEBIT)))))", 0, 0, 5},
        {L"text outside every element is dropped", L"before<A>in</A>after", L"A=in", 0, 0, 0},
        {L"processing instructions, declarations and comments are skipped",
         L"<?xml version=\"1.0\"?><!DOCTYPE ofx><A><!-- <B>1</B> --><C>2</C></A>", L"A(C=2)", 0, 0, 0},
        {L"an unterminated comment swallows the rest", L"<A><C>1</C><!-- <D>2</D>", L"A(C=1)", 0, 0, 1},
        {L"self-closing tag", L"<A><B/><C x='1' / ><D>3</D></A>", L"A(B,C,D=3)", 0, 0, 0},
        {L"attributes are ignored", L"<A id=\"7\"><B kind='x'>1</B></A>", L"A(B=1)", 0, 0, 0},
        {L"a tag without its end runs to the end of the text", L"<A><B>1<C", L"A(B=1,C)", 0, 0, 2},
        {L"an empty closing tag is ignored", L"<A>x</></A>", L"A=x", 0, 0, 0},
    };
    for (const TreeCase& c : cases) {
        // Set before Build, because Build has expectations of its own and their failures need the
        // row's name too.
        SCOPED_TRACE(c.name);
        const Built b = Build(c.text);
        EXPECT_EQ(Dump(b), c.tree);
        EXPECT_EQ(b.repairs.unmatchedCloses, c.unmatched);
        EXPECT_EQ(b.repairs.closedByOuter, c.closedByOuter);
        EXPECT_EQ(b.repairs.unclosedAtEnd, c.unclosed);
        EXPECT_EQ(b.repairs.refusedForDepth, 0);
    }
}

// A "<" that cannot start markup is text: a memo "A < B" keeps the amount after it.
TEST(OfxTree, LessThanSignInText) {
    const struct {
        const wchar_t* text;
        const wchar_t* tree;
    } cases[] = {
        {L"<STMTTRN><MEMO>A < B\n<TRNAMT>-20.00\n</STMTTRN>", L"STMTTRN(MEMO=A < B,TRNAMT=-20.00)"},
        {L"<STMTTRN><MEMO>x<5 and y<=3<TRNAMT>1</STMTTRN>", L"STMTTRN(MEMO=x<5 and y<=3,TRNAMT=1)"},
        {L"<A><MEMO>5 <> 6 <TRNAMT>1</A>", L"A(MEMO=5 <> 6,TRNAMT=1)"},
        {L"<A><MEMO>ends with <", L"A(MEMO=ends with <)"},
        {L"<A><_X>1<Б>2</A>", L"A(_X=1,Б=2)"},
    };
    // A blank, a digit, "=", ">" or the end of the text after "<" leaves it as text, while an
    // underscore or a non-Latin letter opens an element. In the first row MEMO therefore holds "A
    // < B" when <TRNAMT> arrives and is closed as a leaf, so the amount becomes its sibling.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Built b = Build(c.text);
        EXPECT_EQ(Dump(b), c.tree);
    }
}

TEST(OfxTree, FirstRepairLineAndNodeLines) {
    const Built b = Build(L"<OFX>\n<A>\n<B>1\n</X>\n</A>\n<C>\n<D>\n</OFX>\n");
    // B holds text, so </A> closes it without a repair. The stray </X> is the only closing tag
    // without a match.
    EXPECT_EQ(b.repairs.unmatchedCloses, 1);
    EXPECT_EQ(b.repairs.closedByOuter, 2);    // C and D at </OFX>
    EXPECT_EQ(b.repairs.firstRepairLine, 4);  // the stray </X>
    const std::int32_t d = FindDescendant(b.tree, 0, L"D", 5);
    ASSERT_GE(d, 0);
    EXPECT_EQ(b.tree.nodes[d].line, 7);
    EXPECT_EQ(b.tree.nodes[0].line, 1);
    EXPECT_EQ(b.tree.TagName(0), L"#DOCUMENT");
    EXPECT_EQ(b.tree.nodes[FindChild(b.tree, 0, L"OFX")].parent, 0);
}

TEST(OfxTree, LinesCountLineFeedsOnly) {
    const Built lf = Build(L"<?x\n?>\n<!--\n-->\n<A x='\n'>\n<B>1\n</Y>");
    EXPECT_EQ(lf.repairs.firstRepairLine, 8);
    const Built cr = Build(L"<A>\r<B>1\r</Y>\r</A>\r</Z>");
    EXPECT_EQ(cr.repairs.unmatchedCloses, 2);
    EXPECT_EQ(cr.repairs.firstRepairLine, 1);
    EXPECT_EQ(cr.tree.nodes[FindDescendant(cr.tree, 0, L"B", 2)].line, 1);
}

TEST(OfxTree, NestingDeeperThanTheLimit) {
    std::wstring text;
    for (int i = 0; i < 300; ++i) text += L"<L" + std::to_wstring(i) + L">";
    text += L"deep";
    const Built b = Build(text);
    // L0 to L254 are opened, 255 elements, which leaves 300 - 255 = 45 refused.
    EXPECT_EQ(b.repairs.refusedForDepth, 45);
    EXPECT_EQ(b.repairs.unclosedAtEnd, 254);  // the innermost open one holds the text
    EXPECT_EQ(b.repairs.firstRepairLine, 1);
    // A refused element still gets a node: 300 elements and the document node make 301.
    EXPECT_EQ(b.tree.Size(), 301);
    // L254 is the last one opened; the refused L255..L299 are its leaves and it got the text.
    const std::int32_t last = FindDescendant(b.tree, 0, L"L254", 300);
    ASSERT_GE(last, 0);
    // Refused elements are never the open one, so text that follows <L299> goes to the innermost
    // element that was opened.
    EXPECT_EQ(NodeText(b.tree, last), L"deep");
    std::int32_t leaves = 0;
    for (std::int32_t c = b.tree.nodes[last].firstChild; c >= 0; c = b.tree.nodes[c].nextSibling) {
        EXPECT_EQ(b.tree.nodes[c].firstChild, -1);
        ++leaves;
    }
    EXPECT_EQ(leaves, 45);
}

// Runs split by comments, instructions or stray closing tags are joined in order;
// an aggregate's own text after its children is its text too.
TEST(OfxTree, TextInRuns) {
    // Each run is trimmed before joining, so "one " and " two" become "onetwo". The stray </X>
    // ends a run but not the element M, and the decoded &lt; is plain text that opens nothing.
    const Built b = Build(L"<A><M>one <!-- c --> two<?pi?>three</X>four &lt;five&gt;</M><B>x</B> tail </A>");
    EXPECT_EQ(Dump(b), L"A=tail(M=onetwothreefour <five>,B=x)");
    EXPECT_EQ(b.repairs.unmatchedCloses, 1);
    // Entities that decode to white space at an end are trimmed away.
    const Built w = Build(L"<A>&#32;x&nbsp;</A>");
    // Node 1 is the first element of the text, as node 0 is the document.
    EXPECT_EQ(NodeText(w.tree, 1), L"x");
    // The wide white space is trimmed as the text stands, and only it: U+00E0
    // and U+20AF end in the same bytes as U+00A0 and U+202F.
    const struct {
        const wchar_t* text;
        const wchar_t* value;
    } ends[] = {
        {L"<A>\u00A0\u202F x\u00A0y \uFEFF\u00A0</A>", L"x\u00A0y"},
        {L"<A>\u00E0x\u00E0</A>", L"\u00E0x\u00E0"},
        {L"<A>\u20AFx\u20AF\u202F</A>", L"\u20AFx\u20AF"},
        {L"<A>\u00A0</A><B>1</B>", L""},
    };
    // In UTF-8, U+00A0 is C2 A0 and U+00E0 is C3 A0, so a trim that looked at the last byte alone
    // would cut into the letter. White space between other characters stays, and a text of nothing
    // else becomes empty.
    for (const auto& c : ends) EXPECT_EQ(NodeText(Build(c.text).tree, 1), c.value) << c.text;
}

// A CDATA section is text as it stands, in SGML and XML; one without its "]]>"
// ends where the element's text ends.
TEST(OfxTree, CdataSectionsAreText) {
    const struct {
        const wchar_t* text;
        const wchar_t* tree;
        std::int64_t unterminated;
    } cases[] = {
        {L"<A><NAME><![CDATA[EFTPOS WDL STORE]]></NAME></A>", L"A(NAME=EFTPOS WDL STORE)", 0},
        {L"<A><NAME><![CDATA[EFTPOS WDL STORE]]>\n<MEMO>x\n</A>", L"A(NAME=EFTPOS WDL STORE,MEMO=x)", 0},
        {L"<A><M><![CDATA[<B>1</B> &amp; <!-- c -->]]></M></A>", L"A(M=<B>1</B> &amp; <!-- c -->)", 0},
        {L"<A><M>one <![CDATA[two]]> three &amp; <![CDATA[four]]></M></A>", L"A(M=one two three & four)", 0},
        {L"<A><M><![CDATA[]]></M><N>1</N></A>", L"A(M,N=1)", 0},
        {L"<A><M><![CDATA[ ]]]]></M></A>", L"A(M=]])", 0},
        {L"<A><M><![CDATA[cut\n<N>1</N></A>", L"A(M=cut,N=1)", 1},
        {L"<A><M><![CDATA[first<N><![CDATA[second]]></N></A>", L"A(M=first,N=second)", 1},
        {L"<A><M><![CDATA[to the end", L"A(M=to the end)", 1},
        {L"<A><M><![CDATA[a<N><![CDATA[b<O><![CDATA[c]]></O></A>", L"A(M=a,N=b,O=c)", 2},
        {L"<A><M><![CDATA[a]]></M><N><![CDATA[b<O><![CDATA[c", L"A(M=a,N=b,O=c)", 2},
    };
    // A section does not split a run, so the blanks around "two" survive, unlike those around a
    // comment. A section without its own end stops at the next tag and must not borrow the "]]>"
    // of a later section: in "first<N><![CDATA[second]]>" the first holds only "first". With a, b
    // and c in a row, a and b are cut off, giving 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Built b = Build(c.text);
        EXPECT_EQ(Dump(b), c.tree);
        EXPECT_EQ(b.repairs.unterminatedCdata, c.unterminated);
        // A cut-off section is counted in its own counter only and must not show up as a tag
        // repair as well.
        EXPECT_EQ(b.repairs.unmatchedCloses + b.repairs.closedByOuter, 0);
    }
    // Lines inside a section count; the note carries the section's own line.
    const Built lines = Build(L"<A>\n<M><![CDATA[a\nb]]>\n<N><![CDATA[c\n<O>x</O></A>");
    EXPECT_EQ(lines.repairs.firstRepairLine, 4);
    EXPECT_EQ(lines.tree.nodes[FindDescendant(lines.tree, 0, L"O", 2)].line, 5);
}

TEST(OfxTree, ArenaKeepsEveryCharacter) {
    std::wstring text = L"<A>";
    // The values take one to four bytes in UTF-8 form, and the lone surrogate 0xD800 has to come
    // back unchanged too. The letters at both ends keep trimming away from the values between
    // them.
    const std::wstring value = {
        L'a', wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0xD800), wchar_t(0x1F600), wchar_t(0x10FFFF), L'z'};
    text += value + L"</A>";
    const Built b = Build(text);
    EXPECT_EQ(NodeText(b.tree, 1), value);
    std::string arena;
    // A value above 0x10FFFF has no Unicode character and is stored as one U+FFFD.
    AppendArenaText(arena, std::wstring{wchar_t(0x7FFFFFFF)});
    std::wstring back;
    DecodeArenaText(arena, back);
    EXPECT_EQ(back, std::wstring(1, wchar_t(0xFFFD)));
}

TEST(OfxTree, Lookups) {
    const Built b =
        Build(L"<ROOT><A><B><C><D><E>deep</E></D></C></B><E>near</E></A><F>f</F><F>second</F></ROOT>");
    const Tree& t = b.tree;
    const std::int32_t root = FindChild(t, 0, L"ROOT");
    const std::int32_t a = FindChild(t, root, L"A");
    // Of two children with the same name, the first is found.
    EXPECT_EQ(NodeText(t, FindChild(t, root, L"F")), L"f");
    // Only direct children are searched; both E elements lie below A.
    EXPECT_EQ(FindChild(t, root, L"E"), -1);
    EXPECT_EQ(FindChild(t, root, L"NOSUCH"), -1);
    // An index outside the tree gives -1, and NodeText gives an empty string for one, so lookups
    // can be nested without checking each step.
    EXPECT_EQ(FindChild(t, -1, L"A"), -1);
    EXPECT_EQ(FindChild(t, t.Size(), L"A"), -1);
    // A nearer direct child wins over a deeper one that comes first.
    EXPECT_EQ(NodeText(t, FindDescendant(t, a, L"E", 8)), L"near");
    // Depth d reaches d + 1 levels below the node.
    const std::int32_t bNode = FindChild(t, a, L"B");
    // Below B, C is level 1, D level 2 and E level 3. Depth 1 stops at D, and depth 2 is the first
    // to reach E.
    EXPECT_EQ(FindDescendant(t, bNode, L"E", 1), -1);
    EXPECT_EQ(NodeText(t, FindDescendant(t, bNode, L"E", 2)), L"deep");
    EXPECT_EQ(FindDescendant(t, bNode, L"E", -1), -1);
    EXPECT_EQ(FindDescendant(t, -5, L"E", 3), -1);
    EXPECT_EQ(NodeText(t, -1), L"");
    EXPECT_EQ(NodeText(t, 1000), L"");
    // Subtrees are index ranges.
    EXPECT_EQ(SubtreeEnd(t, a), FindChild(t, root, L"F"));
    // The end is one past the last node of the subtree, so where nothing follows it equals the
    // tree's size.
    EXPECT_EQ(SubtreeEnd(t, root), t.Size());
    EXPECT_EQ(SubtreeEnd(t, 0), t.Size());
}

TEST(OfxTree, RebuildEmptiesTheTree) {
    Tree tree;
    TreeRepairs repairs;
    BuildTree(L"<A><B>1</X>", tree, repairs);
    // The first build left a stray </X> in repairs. Building again into the same objects must
    // clear the counts as well as the nodes.
    BuildTree(L"<C>2</C>", tree, repairs);
    EXPECT_EQ(Dump(tree, 0), L"C=2");
    EXPECT_EQ(repairs.unmatchedCloses, 0);
    EXPECT_EQ(repairs.firstRepairLine, 0);
    BuildTree(L"", tree, repairs);
    // Even an empty text leaves the document node.
    EXPECT_EQ(tree.Size(), 1);
}

TEST(OfxTree, ManyDistinctTagsAndCloses) {
    std::wstring text = L"<OFX>";
    for (int i = 0; i < 5000; ++i) text += L"<T" + std::to_wstring(i) + L">v";
    for (int i = 0; i < 300; ++i) text += L"</NOPE>";
    text += L"</OFX>";
    const Built b = Build(text);
    // Each element holds "v", so the next tag closes it and the 5000 become siblings: with OFX and
    // the document node, 5002 nodes.
    EXPECT_EQ(b.tree.Size(), 5002);
    EXPECT_EQ(b.repairs.unmatchedCloses, 300);
    // Node 1 is OFX. The lower-case name finds T4999, as lookups by name ignore case.
    EXPECT_EQ(NodeText(b.tree, FindChild(b.tree, 1, L"t4999")), L"v");
}

// Names met again and again, between many others, in other cases and longer
// than most, each keep their own id.
TEST(OfxTree, EveryElementKeepsItsName) {
    std::wstring text = L"<OFX>";
    std::vector<std::wstring> written;
    // This makes at most 2007 names outside the known tags. Their number must stay within
    // TagTable::kMaxUnknownNames, since names past that bound share one id and could not be told
    // apart.
    for (int i = 0; i < 2000; ++i) {
        const std::wstring names[] = {L"N" + std::to_wstring(i), L"stmttrn", L"TRNAMT",
                                      L"A_NAME_LONGER_THAN_MOST_" + std::to_wstring(i % 7), L"TrnAmt"};
        for (const std::wstring& name : names) {
            text += L"<" + name + L"/>";
            // The tree gives tag names in upper case, so the expected names are stored that way.
            written.push_back(ToUpper(name));
        }
    }
    const Built b = Build(text);
    ASSERT_EQ(b.tree.Size(), static_cast<std::int32_t>(written.size()) + 2);
    int wrong = 0;
    // The document node and OFX come first, so the element written as number i is node i + 2.
    // Mismatches are summed to give one failure instead of thousands.
    for (std::size_t i = 0; i < written.size(); ++i)
        wrong += b.tree.TagName(std::int32_t(i) + 2) != written[i];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(b.tree.nodes[3].tag, STMTTRN);
}

}  // namespace
}  // namespace fin::ofx
