/*
 * Checks the path of a promo from the server's answer to its window. An answer is split at its
 * bars into an offer, Prepare downloads the picture into a private cache folder, and Dismiss
 * blocks the offer's id in the saved options. The last tests cover the size of the picture frame
 * and the places of the body and buttons under it. The fixture tests use a local server and
 * folders of their own, so the order of steps inside each test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "online/picture_cache.h"
#include "online/promo.h"
#include "online/promo_layout.h"
#include "platform/file.h"
#include "platform/utf.h"
#include "tests/online/online_test_support.h"

namespace online {
namespace {

using ::test::Reply;

TEST(PromoAnswer, Fields) {
    auto o =
        ParsePromoAnswer(L"7|<b>Try it</b>|Get it|https://cdn.example.org/p/pic.png|https://example.org/page",
                         L"def body", L"def button", "/c");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->id, 7);
    EXPECT_EQ(o->body, L"<b>Try it</b>");
    EXPECT_EQ(o->button, L"Get it");
    EXPECT_EQ(o->pictureUrl, "https://cdn.example.org/p/pic.png");
    EXPECT_EQ(o->targetUrl, "https://example.org/page");
    // The local name is built from the folder, the id and the extension of the picture's address,
    // so nothing else from the server reaches the file path.
    EXPECT_EQ(o->localPicture, "/c/kvpromo7.png");
    EXPECT_FALSE(o->loaded);

    // A run of "|" is one separator: the later fields move up.
    o = ParsePromoAnswer(L"|7||Get it|https://h/p.png|https://example.org/page", L"d", L"b", "/c");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->body, L"Get it");
    EXPECT_EQ(o->button, L"https://h/p.png");
    EXPECT_EQ(o->pictureUrl, "https://example.org/page");
    EXPECT_EQ(o->targetUrl, "");
    EXPECT_EQ(o->localPicture, "/c/kvpromo7.img");  // "/page" has no extension

    // The id and one bar are enough: missing body and button texts come from the defaults passed
    // in, and the addresses stay empty.
    o = ParsePromoAnswer(L"12|", L"d", L"b", "/c");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->body, L"d");
    EXPECT_EQ(o->button, L"b");
    EXPECT_EQ(o->pictureUrl, "");
    // Plain http leaves the machine only as https.
    o = ParsePromoAnswer(L"3|b|c|http://cdn.example.org/x.jpg", L"d", L"b", "/c");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->pictureUrl, "https://cdn.example.org/x.jpg");
}

TEST(PromoAnswer, MalformedAndHostile) {
    // Two characters and 9998 more make 10000, which is refused; the check after the loop uses
    // 9997, so 9999 still passes.
    const std::wstring tooLong = L"5|" + std::wstring(9998, L'x');
    // The id must be a positive number that fits and has nothing after its digits. A picture
    // address with a refused scheme rejects the whole answer.
    for (const std::wstring& bad : std::vector<std::wstring>{
             L"", L"7", L"|||", tooLong, L"0|b", L"-3|b", L"abc|b", L"7x|b", L"99999999999|b",
             L"7|b|c|file:///etc/passwd.png", L"7|b|c|javascript:alert(1)", L"7|b|c|ftp://h/x.png"})
        EXPECT_FALSE(ParsePromoAnswer(bad, L"d", L"b", "/c")) << platform::WideToUtf8(bad.substr(0, 40));
    EXPECT_TRUE(ParsePromoAnswer(std::wstring(L"5|") + std::wstring(9997, L'x'), L"d", L"b", "/c"));

    // Unlike a bad picture address, a bad target only empties its field, and the offer stays
    // valid.
    auto o = ParsePromoAnswer(L"7|b|c|https://h/x.png|javascript:alert(1)", L"d", L"b", "/c");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->targetUrl, "");  // never opened
    o = ParsePromoAnswer(L"7|b|c|https://h/x.png|file:///home", L"d", L"b", "/c");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->targetUrl, "");
}

TEST(PromoAnswer, PictureExtensions) {
    // The extension is taken from the path without its query and keeps its case. A long or empty
    // one, one with a slash or percent sign, or a dot found only in the host gives .img instead.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/a.png", ".png"},
        {"https://h/a.JPEG", ".JPEG"},
        {"https://h/a.webp?x=1.y", ".webp"},
        {"https://h/a.toolong", ".img"},
        {"https://h/a./x", ".img"},
        {"https://h/a.p/g", ".img"},
        {"https://h/a.", ".img"},
        {"https://h/a.p%2Fx", ".img"},
        {"https://h/noext", ".img"},
        {"", ".img"},
        {"https://h.example.org/", ".img"},
        {"https://h/a.b.gif", ".gif"},
    };
    for (const auto& [url, ext] : cases) EXPECT_EQ(PictureExtension(url), ext) << url;
}

class Promo : public test::OnlineTest {
protected:
    // Builds a full answer of five fields whose picture lies on the local server; pass another
    // path to test a picture that is not there.
    std::string Answer(int id, const std::string& picturePath = "/pic/p.png") {
        return std::to_string(id) + "|<p>Body</p>|Get it|" + server_.Url(picturePath) +
               "|https://example.org/x";
    }
};

TEST_F(Promo, PreparedIntoThePrivateCacheAndDismissedForGood) {
    server_.On("/actions/promos.php", Reply::Ok(Answer(7)));
    server_.On("/pic/p.png", Reply::Ok("PNGDATA"));
    CPromo promo(services_);
    ASSERT_TRUE(promo.IsAvailable());
    ASSERT_TRUE(promo.Prepare());
    const PromoOffer& o = promo.offer();
    EXPECT_TRUE(o.loaded);
    EXPECT_EQ(o.localPicture, services_.cacheFolder + "/kvpromo7.png");
    std::ifstream in(o.localPicture, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNGDATA");
    struct stat st {};
    ASSERT_EQ(stat(services_.cacheFolder.c_str(), &st), 0);
    // The mask leaves only the permission bits, without the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const auto seen = server_.Requests();
    ASSERT_FALSE(seen.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(seen[0].target.rfind("/actions/promos.php?lang=", 0), 0u);
    EXPECT_NE(seen[0].target.find("action-load_promo,"), std::string::npos);

    // Dismissing does two things: it deletes the downloaded picture and puts the id in the first
    // free slot, where 0 stands for an empty one.
    promo.Dismiss();
    EXPECT_FALSE(platform::Exists(o.localPicture));
    EXPECT_EQ(options_->settings.blockedPromos[0], 7);
    CPromo later(services_);
    EXPECT_FALSE(later.IsAvailable());
    EXPECT_TRUE(later.IsBlocked());
    // This second record gets its values from storage, so it can hold the id only if Dismiss saved
    // it.
    app::AppOptions reread;  // across restarts
    reread.Load();
    EXPECT_EQ(reread.settings.blockedPromos[0], 7);

    // Dismissing again stores nothing more.
    CPromo again(services_);
    // A block makes IsAvailable false but does not stop Prepare, which downloads the picture
    // again. The second Dismiss then leaves both the list and that picture alone.
    ASSERT_TRUE(again.Prepare());
    again.Dismiss();
    EXPECT_EQ(options_->settings.blockedPromos[1], 0);
    EXPECT_TRUE(platform::Exists(again.offer().localPicture));
}

TEST_F(Promo, MalformedOrFailedAnswersShowNothing) {
    // The last reply costs little time, because the fixture sets the stall limit to 200 ms.
    for (Reply reply : {Reply::Ok("no bar here"), Reply::Ok("0|b|c"), Reply::Status(404, "7|b|c|d|e"),
                        Reply::StallForever()}) {
        server_.On("/actions/promos.php", reply);
        CPromo promo(services_);
        EXPECT_FALSE(promo.IsAvailable());
        EXPECT_FALSE(promo.Prepare());
    }
    // A picture that cannot be downloaded: Prepare fails, nothing is left behind.
    server_.On("/actions/promos.php", Reply::Ok(Answer(8, "/pic/missing.png")));
    CPromo promo(services_);
    EXPECT_TRUE(promo.IsAvailable());
    EXPECT_FALSE(promo.Prepare());
    EXPECT_FALSE(platform::Exists(services_.cacheFolder + "/kvpromo8.png"));
    // The temporary name is checked too, since a failed download must not leave a partial file
    // under either name.
    EXPECT_FALSE(platform::Exists(services_.cacheFolder + "/kvpromo8.png.tmp"));
}

TEST_F(Promo, PlantedLinksAndSharedFoldersAreRefused) {
    server_.On("/actions/promos.php", Reply::Ok(Answer(9)));
    server_.On("/pic/p.png", Reply::Ok("PNGDATA"));
    // The folder has to exist before the links can be placed in it, so it is made here ahead of
    // Prepare.
    ASSERT_TRUE(EnsurePrivateFolder(services_.cacheFolder));
    const std::string victim = tmp_.path() + "/victim";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // links are made.
    std::ofstream(victim) << "keep";
    // Links wait under both the final and the temporary name; writing through either would change
    // the victim's text.
    ASSERT_EQ(symlink(victim.c_str(), (services_.cacheFolder + "/kvpromo9.png").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), (services_.cacheFolder + "/kvpromo9.png.tmp").c_str()), 0);
    CPromo promo(services_);
    EXPECT_FALSE(promo.Prepare());
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");

    // A folder that others may enter is not used.
    const std::string shared = tmp_.path() + "/shared";
    mkdir(shared.c_str(), 0777);
    // The mode given to mkdir is cut by the process umask, so chmod is needed to really open the
    // folder to others.
    chmod(shared.c_str(), 0777);
    EXPECT_FALSE(EnsurePrivateFolder(shared));
    services_.cacheFolder = shared;
    CPromo other(services_);
    EXPECT_FALSE(other.Prepare());
    EXPECT_FALSE(platform::Exists(shared + "/kvpromo9.png"));
    // The default cache sits under XDG_CACHE_HOME, private.
    EXPECT_EQ(PrivateCacheFolder(), tmp_.path() + "/cache/kestovan");
}

}  // namespace
}  // namespace online

namespace online {
namespace {

TEST(PromoFrame, ScaledToAtLeast860Wide) {
    struct Case {
        int w, h, fw, fh;
    };
    // Narrow pictures grow in proportion: 300 * 860 / 400 = 645. Widths from 860 up stay as they
    // are, and a zero or negative side gives the default of 860 x 264. The last case would be
    // 25800000000 high, beyond an int, so it is held at the largest int.
    const Case cases[] = {
        {400, 300, 860, 645}, {860, 264, 860, 264}, {1200, 400, 1200, 400},        {0, 300, 860, 264},
        {400, 0, 860, 264},   {-5, 10, 860, 264},   {1, 30000000, 860, 2147483647}};
    for (const Case& c : cases) {
        const PromoFrame f = PromoFrameSize(c.w, c.h);
        EXPECT_EQ(f.width, c.fw) << c.w << "x" << c.h;
        EXPECT_EQ(f.height, c.fh) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace online

namespace online {
namespace {

TEST(PromoLayoutRule, PictureOrFallback) {
    const PromoFrame frame = PromoFrameSize(400, 300);  // 860 x 645
    PromoLayout l = ComputePromoLayout(frame, true, true, 160, 150, 40, 150);
    // The body starts where the picture ends, at 645, and is 160 high. The buttons follow 20 below
    // it, at 825, and stand 20 apart: 20 + 150 + 20 = 190, then 360.
    EXPECT_EQ(l.picture, (PromoRect{0, 0, 860, 645}));
    EXPECT_EQ(l.body, (PromoRect{10, 645, 820, 160}));
    EXPECT_EQ(l.download, (PromoRect{20, 825, 150, 40}));
    EXPECT_EQ(l.remindLater, (PromoRect{190, 825, 150, 40}));
    EXPECT_EQ(l.noThanks, (PromoRect{360, 825, 150, 40}));
    // Close is placed from the right edge, 860 - 20 - 150 = 690, and is not shown here.
    EXPECT_EQ(l.close, (PromoRect{690, 825, 150, 40, false}));
    EXPECT_EQ(l.clientWidth, 860);
    EXPECT_EQ(l.clientHeight, 825 + 40 + 40);

    // No picture path: the body takes the frame's height, Remind is hidden
    // and No thanks moves into its place.
    l = ComputePromoLayout(PromoFrame{}, false, false, 160, 150, 40, 150);
    // The default frame is 264 high. The body starts below it and takes the same height in place
    // of the 160 passed in, so the buttons stand at 264 + 264 + 20 = 548.
    EXPECT_EQ(l.body, (PromoRect{10, 264, 820, 264}));
    EXPECT_FALSE(l.remindLater.shown);
    EXPECT_EQ(l.noThanks, (PromoRect{190, 548, 150, 40}));
}

}  // namespace
}  // namespace online
