/*
 * Checks the parts of the update check without a worker thread or a window: reading a number from
 * text, deciding whether a check is due, downloading the answer and recording the result. The
 * first two tests pass fixed values to plain functions. The Download tests set answers on the test
 * server and then look at the text, the settings and the number of requests, so a try too many or
 * a failed check recorded as done shows up.
 */
#include <gtest/gtest.h>

#include <limits>

#include "online/update_check.h"
#include "tests/online/online_test_support.h"

namespace online {
namespace {

using ::test::Reply;

TEST(VersionNumbers, ParseWithoutTheLocale) {
    struct Case {
        const wchar_t* text;
        double value;
    };
    // The number at the start counts and the rest is ignored: 1.5.3 gives 1.5, and 1,5 gives 1.
    // Text without a number gives 0, and so do inf, nan and 1e999, which strtod would turn into
    // infinity or NaN.
    const Case cases[] = {{L"1.0", 1.0}, {L"  2.5x", 2.5}, {L"1.5.3", 1.5}, {L"abc", 0},
                          {L"", 0},      {L"inf", 0},      {L"nan", 0},     {L"1,5", 1},
                          {L"+3", 3},    {L"1e999", 0},    {L"-2.0", -2.0}, {L"10", 10}};
    setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a decimal comma must not matter
    for (const Case& c : cases) EXPECT_EQ(ParseVersionNumber(c.text), c.value) << c.text;
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    setlocale(LC_NUMERIC, "C");

    // The running version is 1.0 here: 1.5 is newer with the same whole number, 2.0 raises the
    // whole number and is major.
    EXPECT_TRUE(IsNewerVersion(L"1.5"));
    EXPECT_FALSE(IsMajorUpdate(L"1.5"));
    EXPECT_TRUE(IsNewerVersion(L"2.0"));
    EXPECT_TRUE(IsMajorUpdate(L"2.0"));
    for (const wchar_t* quiet : {L"1.0", L"1", L"0.9", L"junk", L""})
        EXPECT_FALSE(IsNewerVersion(quiet)) << quiet;
}

TEST(VersionNumbers, DueRule) {
    const std::int64_t now = 1767225600;
    EXPECT_TRUE(IsCheckDue(now, 0));            // never checked
    EXPECT_TRUE(IsCheckDue(now, now - 86400));  // a day ago
    // One second short of the 86400 that make a day.
    EXPECT_FALSE(IsCheckDue(now, now - 86399));
    EXPECT_FALSE(IsCheckDue(now, now));
    EXPECT_TRUE(IsCheckDue(now, now + 1));  // a future check: the clock went back
    EXPECT_TRUE(IsCheckDue(now, std::numeric_limits<std::int64_t>::max()));
    // Subtracting these two would overflow a signed 64-bit number, so the rule has to answer
    // without relying on that difference.
    EXPECT_TRUE(
        IsCheckDue(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()));
}

class Download : public test::OnlineTest {};

TEST_F(Download, TrimsJoinsLinesAndKeepsNineCharacters) {
    // The blanks go first and the cut comes after: the nine characters kept are 1.2.34567.
    server_.On("/ver.html", Reply::Ok("  \r\n 1.2.3456789abcdefghij \r\n"));
    EXPECT_EQ(FetchLatestVersion(services_), L"1.2.34567");
    // Both kinds of line end become a single \n, the one at the end is dropped, and the two UTF-8
    // bytes become one character.
    server_.On("/t", Reply::Ok("a\r\nb\n\xc3\xa9\r\n"));
    EXPECT_EQ(DownloadUrlText(server_.Url("/t"), services_.textLimits), L"a\nb\n\u00e9");
}

TEST_F(Download, ThreeTriesThenEmpty) {
    // The error status and the closed connection each use up one try; the third brings the
    // version.
    server_.On("/ver.html", {Reply::Status(500), Reply::CloseConnection(), Reply::Ok("2.0")});
    EXPECT_EQ(FetchLatestVersion(services_), L"2.0");
    EXPECT_EQ(server_.Requests().size(), 3u);

    server_.On("/ver.html", Reply::Status(404, "1.5 not found"));  // a 404 page is no version
    EXPECT_EQ(FetchLatestVersion(services_), L"");
    // The count includes the three requests from above, so the 404 was tried three times as well.
    EXPECT_EQ(server_.Requests().size(), 6u);
    for (const auto& r : server_.Requests()) EXPECT_EQ(r.method, "GET");
}

TEST_F(Download, VersionAddressFromTheTableStaysOnTls) {
    services_.versionUrl.clear();
    WriteLanguage("en", "APP_UPDATE_URL=file:///etc/hostname\r\n");
    EXPECT_EQ(FetchLatestVersion(services_), L"");  // no scheme but web ones
    EXPECT_EQ(UpdatingPageUrl(*table_), "https://www.kestovan.com/ostrilla/");
    // The table offers plain http, yet the address that comes out is https.
    WriteLanguage("en", "APP_UPDATING_URL=http://www.kestovan.com/ostrilla/\r\n");
    EXPECT_EQ(UpdatingPageUrl(*table_), "https://www.kestovan.com/ostrilla/");
}

TEST_F(Download, OnDemandCheckAndDialogTexts) {
    server_.On("/ver.html", Reply::Ok("1.0\n"));
    OnDemandResult r = CheckForUpdatesNow(services_);
    EXPECT_FALSE(r.updateFound);
    EXPECT_EQ(options_->settings.lastUpdate, now_);  // the check happened
    EXPECT_EQ(NoUpdatesText(*table_), L"No Updates Found");

    now_ += 10;
    server_.On("/ver.html", Reply::Ok("1.1"));
    r = CheckForUpdatesNow(services_);
    EXPECT_TRUE(r.updateFound);
    EXPECT_EQ(r.version, L"1.1");
    const UpdateDialogTexts t = MakeUpdateDialogTexts(*table_, r.version);
    EXPECT_EQ(t.caption, L"Update");
    EXPECT_EQ(t.heading, L"Update - v1.1");
    EXPECT_EQ(t.info, L"A new version (1.1) of the program is now available. Would you like to update?");
    EXPECT_EQ(t.dontCheck, L"Do not check for updates.");
    EXPECT_EQ(t.cancel, L"Cancel");

    // Failure leaves the time of the last check alone.
    const std::int64_t last = options_->settings.lastUpdate;
    // The clock moves on so that a time recorded by mistake would differ from last.
    now_ += 10;
    server_.On("/ver.html", Reply::Status(500));
    EXPECT_FALSE(CheckForUpdatesNow(services_).updateFound);
    EXPECT_EQ(options_->settings.lastUpdate, last);

    ApplyDontCheckChoice(services_, false);
    EXPECT_FALSE(options_->settings.disableUpdates);
    ApplyDontCheckChoice(services_, true);
    app::AppOptions reread;
    reread.Load();
    EXPECT_TRUE(reread.settings.disableUpdates);
    // Saving the switch leaves the stored time of the last check as it was.
    EXPECT_EQ(reread.settings.lastUpdate, last);
}

}  // namespace
}  // namespace online
