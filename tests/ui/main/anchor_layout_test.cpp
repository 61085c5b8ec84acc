/*
 * Checks how a control's rectangle is recorded against one client size and then placed in another,
 * with a separate rule for each axis. The first two tests pass the record from RecordAnchors to
 * PlaceAnchored; the last one checks the main window's table from control id to rule.
 */
#include "ui/main/anchor_layout.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(AnchorLayout, EachRuleKeepsItsDistancesWhenTheClientGrows) {
    const LayoutSize before{1000, 700}, after{1200, 850};
    const LayoutRect rect{10, 20, 100, 40};  // right gap 890, bottom gap 640
    struct Case {
        Anchor h, v;
        LayoutRect expected;
    };
    // The client grows by 200 x 150. Far keeps the right or bottom gap by moving: x 10 + 200 =
    // 210, y 20 + 150 = 170. Stretch keeps both gaps by growing: width 100 + 200 = 300, height 40
    // + 150 = 190.
    const Case cases[] = {
        {Anchor::Near, Anchor::Near, {10, 20, 100, 40}},
        {Anchor::Stretch, Anchor::Stretch, {10, 20, 300, 190}},
        {Anchor::Far, Anchor::Far, {210, 170, 100, 40}},
        {Anchor::Near, Anchor::Far, {10, 170, 100, 40}},
        {Anchor::Stretch, Anchor::Far, {10, 170, 300, 40}},
        {Anchor::Far, Anchor::Near, {210, 20, 100, 40}},
    };
    for (const auto& c : cases) {
        const AnchorRecord r = RecordAnchors(rect, before, AnchorRule{c.h, c.v});
        EXPECT_EQ(PlaceAnchored(r, after), c.expected) << int(c.h) << "/" << int(c.v);
        EXPECT_EQ(PlaceAnchored(r, before), rect) << "the record size gives the rectangle back";
    }
}

TEST(AnchorLayout, AStretchedControlNeverGetsANegativeSize) {
    const AnchorRecord r = RecordAnchors({10, 20, 100, 40}, {1000, 700}, {Anchor::Stretch, Anchor::Stretch});
    // The gaps alone no longer fit: 500 - 10 - 890 = -400 and 300 - 20 - 640 = -360. Both sizes
    // are held at 0, and the position stays.
    EXPECT_EQ(PlaceAnchored(r, {500, 300}), (LayoutRect{10, 20, 0, 0}));
}

TEST(AnchorLayout, TheMainWindowTableNamesEveryGroup) {
    struct Case {
        int id;
        Anchor h, v;
    };
    const Case cases[] = {
        {1125, Anchor::Stretch, Anchor::Stretch}, {1003, Anchor::Near, Anchor::Far},
        {1006, Anchor::Near, Anchor::Far},        {1014, Anchor::Near, Anchor::Far},
        {1119, Anchor::Near, Anchor::Far},        {1035, Anchor::Near, Anchor::Far},
        {1041, Anchor::Near, Anchor::Far},        {1036, Anchor::Stretch, Anchor::Far},
        {1120, Anchor::Stretch, Anchor::Far},     {1134, Anchor::Stretch, Anchor::Far},
        {1037, Anchor::Far, Anchor::Far},         {1038, Anchor::Far, Anchor::Far},
        {1040, Anchor::Far, Anchor::Far},         {1071, Anchor::Far, Anchor::Far},
        {1026, Anchor::Far, Anchor::Far},         {1128, Anchor::Far, Anchor::Near},
        {1132, Anchor::Far, Anchor::Near},
    };
    for (const auto& c : cases) {
        const auto rule = MainWindowAnchorRule(c.id);
        ASSERT_TRUE(rule.has_value()) << c.id;
        EXPECT_EQ(rule->horizontal, c.h) << c.id;
        EXPECT_EQ(rule->vertical, c.v) << c.id;
    }
    // An id outside the table gives an empty optional, not a default rule, so callers must test
    // the result before using it.
    EXPECT_FALSE(MainWindowAnchorRule(1600).has_value());
}

}  // namespace
}  // namespace ui
