// The model's compact text: value semantics of a string in one pointer.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fin/compact_text.h"
#include "fin/model.h"

namespace fin {
namespace {

TEST(CompactText, BehavesAsAValue) {
    CompactText a = L"Blue Fern Coffee";
    CompactText b = a;
    EXPECT_EQ(b, L"Blue Fern Coffee");
    EXPECT_NE(b.data(), a.data());  // its own copy
    b = L"x";
    EXPECT_EQ(a, std::wstring(L"Blue Fern Coffee"));
    CompactText c = std::move(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(c.size(), 16u);
    EXPECT_EQ(c[c.size()], L'\0');  // the characters end in a zero, as c_str() says
    // Assigned from a part of itself, and extended.
    c = c.view().substr(5, 4);
    EXPECT_EQ(c, L"Fern");
    c += L" Co";
    EXPECT_EQ(L"[" + c + L"]", L"[Fern Co]");
    c = std::wstring();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c, L"");
    EXPECT_STREQ(c.c_str(), L"");
    EXPECT_EQ(c[0], L'\0');  // as a std::wstring's s[s.size()]
    // Room filled through the pointer; a smaller size reuses it.
    wchar_t* room = c.Resize(3);
    room[0] = L'a', room[1] = L'b', room[2] = L'c';
    EXPECT_EQ(c, L"abc");
    EXPECT_EQ(c.Resize(2), room);
    EXPECT_EQ(c, L"ab");
    EXPECT_EQ(c.Resize(0), nullptr);
    EXPECT_TRUE(c.empty());
}

// Transactions compare, copy and default-construct as they did with full strings.
TEST(CompactText, TransactionStaysAPlainRecord) {
    Transaction t;
    EXPECT_TRUE(t.memo.empty() && t.investment.action.empty());
    t.payee = L"ATM Elm St & 5th";
    t.transferAccount = L"Savings";
    Transaction copy = t;
    EXPECT_EQ(copy, t);
    EXPECT_EQ(copy.CategoryText(), L"[Savings]");
    copy.payee.clear();
    EXPECT_NE(copy, t);
    EXPECT_LT(sizeof(Transaction), 512u);
}

}  // namespace
}  // namespace fin
