// The tag table's cost and its bound, counted in probes rather than seconds.
#include "fin/ofx_tag_table.h"

#include <gtest/gtest.h>

#include "colliding_names.h"
#include "fin/ofx_tags.h"
#include "fin/ofx_tree.h"

namespace fin::ofx {
namespace {

// Names crafted to share one unkeyed hash cost an unkeyed table a walk over
// all earlier ones each (n^2/2 probes); keyed, they cost a few probes each.
TEST(OfxTagTable, CraftedCollisionsStayLinear) {
    const std::vector<std::wstring> names = fin::testing::CollidingTagNames(TagTable::kMaxUnknownNames);
    TagTable table;
    const std::int64_t before = table.Probes();
    for (const std::wstring& name : names) table.Intern(name);
    for (const std::wstring& name : names) ASSERT_GE(table.Find(name), kKnownTagCount);
    const std::int64_t probes = table.Probes() - before;
    EXPECT_LT(probes, std::int64_t(8 * names.size())) << probes << " probes for " << names.size() << " names";
    EXPECT_EQ(table.Size(), kKnownTagCount + TagTable::kMaxUnknownNames);
    EXPECT_EQ(table.Unlisted(), -1);
}

TEST(OfxTagTable, NamesPastTheBoundShareOneId) {
    std::wstring text = L"<OFX>";
    const int extra = 50;
    for (int i = 0; i < TagTable::kMaxUnknownNames + extra; ++i) text += L"<T" + std::to_wstring(i) + L"/>";
    text += L"<STMTTRN><TRNAMT>1</STMTTRN></OFX>";
    Tree tree;
    TreeRepairs repairs;
    BuildTree(text, tree, repairs);
    EXPECT_EQ(tree.tags.Size(), kKnownTagCount + TagTable::kMaxUnknownNames + 1);
    const std::int32_t unlisted = tree.tags.Unlisted();
    ASSERT_GE(unlisted, kKnownTagCount);
    EXPECT_EQ(tree.tags.Name(unlisted), TagTable::kUnlistedName);
    std::int32_t shared = 0;
    for (const Node& node : tree.nodes) shared += node.tag == unlisted;
    EXPECT_EQ(shared, extra);
    // Known tags and the names within the bound are still told apart.
    EXPECT_GE(tree.tags.Find(L"t9999"), kKnownTagCount);
    EXPECT_EQ(tree.tags.Find(L"T10000"), -1);
    EXPECT_EQ(tree.tags.Intern(L"stmttrn"), STMTTRN);
    EXPECT_EQ(NodeText(tree, FindDescendant(tree, 0, STMTTRN, 3)), L"");
    EXPECT_EQ(NodeText(tree, FindChild(tree, FindDescendant(tree, 0, STMTTRN, 3), TRNAMT)), L"1");
}

}  // namespace
}  // namespace fin::ofx
