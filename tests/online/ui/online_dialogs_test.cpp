/*
 * Runs the update and offer dialogs against a test server and a browser object that records
 * addresses. A test sets the server's answers, queues a handler with ExpectModal and then calls
 * the command that shows the dialog; the handler inspects the dialog and closes it with a click.
 * Afterwards the test looks at the addresses that were opened and at the settings that were
 * changed. The last test shows no dialog and checks that notices from the worker arrive on the
 * user interface thread.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/stattext.h>

#include "gui_test.h"
#include "online/ui/dlg_promo.h"
#include "online/ui/dlg_update.h"
#include "online/ui/posted_notices.h"
#include "platform/file.h"
#include "tests/online/online_test_support.h"
#include "ui/core/dispatcher.h"
#include "ui/core/wx_prompt.h"

namespace online {
namespace {

using ::test::Reply;

// Draws a picture with a centred block of half its width and height and returns it encoded as PNG.
// For 400 by 300 the block is 200 by 150 at (100, 75). wxImage needs its PNG handler registered
// beforehand, otherwise SaveFile fails and there is nothing to return.
std::string PngBytes(int w, int h) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 250, 160, 30);
    image.SetRGB(wxRect(w / 4, h / 4, w / 2, h / 2), 30, 90, 200);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

class OnlineDialogs : public test::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The prompt is a member of the fixture, so TearDown has to take the pointer back before
        // the fixture is destroyed.
        ui::SetPrompt(&prompt_);
    }
    void TearDown() override { ui::SetPrompt(nullptr); }

    // A control that is not there yields a text no test expects, so the comparison fails with a
    // readable message instead of a null pointer being followed.
    static wxString Label(wxDialog* d, int id) {
        wxWindow* w = d->FindWindow(id);
        return w ? w->GetLabel() : wxString("(missing)");
    }
    // The answer has five fields separated by bars: number, HTML body, caption, picture address
    // and target address. The number 7 comes back later in blockedPromos and in the name of the
    // cached picture, the caption becomes the dialog's title, and the target is what the OK button
    // opens.
    void ServeOffer(const std::string& picture) {
        server_.On(
            "/actions/promos.php",
            Reply::Ok(
                "7|<h3>Meet Kvimg</h3><p>Pictures made small. <a href='https://example.org/more'>More</a>"
                "</p>|Download and install|" +
                server_.Url("/pic/offer.png") + "|https://example.org/kvimg"));
        server_.On("/pic/offer.png", Reply::Ok(picture));
    }

    ui_test::ScriptedPrompt prompt_;
    test::RecordingBrowser browser_;
};

TEST_F(OnlineDialogs, UpdateDialogOpensThePageAndSwitchesTheCheckOff) {
    server_.On("/ver.html", Reply::Ok("1.1\n"));
    // Queued before the command runs, because a modal dialog holds up its caller until it is
    // closed.
    ui_test::ExpectModal([&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Update");
        EXPECT_EQ(Label(d, update_ids::kHeading), "Update - v1.1");
        EXPECT_TRUE(Label(d, update_ids::kInfo).Contains("(1.1)"));
        EXPECT_EQ(Label(d, update_ids::kDontCheck), "Do not check for updates.");
        EXPECT_EQ(Label(d, update_ids::kUpdate), "Update");
        EXPECT_EQ(Label(d, wxID_CANCEL), "Cancel");
        EXPECT_NE(ui_test::SaveScreenshot(d, "update_dialog"), "");
        // The box is ticked before the click, since the click ends the dialog.
        dynamic_cast<wxCheckBox*>(d->FindWindow(update_ids::kDontCheck))->SetValue(true);
        EXPECT_TRUE(ui_test::Click(d, update_ids::kUpdate));
    });
    RunCheckUpdatesCommand(nullptr, services_, browser_);
    EXPECT_EQ(browser_.Opened(), (std::vector<std::string>{"https://www.kestovan.com/ostrilla/"}));
    // A second options object loads the stored settings, which shows that the choice and the time
    // were saved and not just changed in memory.
    app::AppOptions reread;
    reread.Load();
    EXPECT_TRUE(reread.settings.disableUpdates);
    EXPECT_EQ(reread.settings.lastUpdate, now_);
    EXPECT_EQ(ui_test::UnexpectedModalCount(), 0);
}

TEST_F(OnlineDialogs, CancelOpensNothingAndKeepsTheCheckUnlessTicked) {
    server_.On("/ver.html", Reply::Ok("2.0"));
    ui_test::ExpectModal([&](wxDialog* d) { EXPECT_TRUE(ui_test::Click(d, wxID_CANCEL)); });
    RunCheckUpdatesCommand(nullptr, services_, browser_);
    EXPECT_TRUE(browser_.Opened().empty());
    EXPECT_FALSE(options_->settings.disableUpdates);

    // Cancel opens no page, but a ticked box still counts: the choice is kept whichever button
    // ends the dialog.
    ui_test::ExpectModal([&](wxDialog* d) {
        dynamic_cast<wxCheckBox*>(d->FindWindow(update_ids::kDontCheck))->SetValue(true);
        EXPECT_TRUE(ui_test::Click(d, wxID_CANCEL));
    });
    RunCheckUpdatesCommand(nullptr, services_, browser_);
    EXPECT_TRUE(browser_.Opened().empty());
    EXPECT_TRUE(options_->settings.disableUpdates);
}

TEST_F(OnlineDialogs, SameVersionOrNoAnswerSaysNoUpdates) {
    // Three different answers with one outcome. The 404 page carries 2.0, which is above the
    // running version, so the status has to be looked at before the text.
    for (Reply reply : {Reply::Ok("1.0"), Reply::Status(404, "2.0"), Reply::CloseConnection()}) {
        server_.On("/ver.html", reply);
        prompt_.AnswerNext(app::PromptAnswer::Ok);
        RunCheckUpdatesCommand(nullptr, services_, browser_);
    }
    // One message for each answer. No modal handler is queued in this test, as the result is told
    // through the prompt.
    ASSERT_EQ(prompt_.messages().size(), 3u);
    for (const auto& m : prompt_.messages()) {
        EXPECT_EQ(m.text, L"No Updates Found");
        EXPECT_EQ(m.title, L"Ledvane");
    }
    EXPECT_TRUE(browser_.Opened().empty());
}

TEST_F(OnlineDialogs, OfferShowsItsPictureFollowsOnlyWebLinksAndNoThanksBlocksIt) {
    ServeOffer(PngBytes(400, 300));
    std::string picturePath;
    ui_test::ExpectModal([&](wxDialog* d) {
        auto* dlg = dynamic_cast<CDlgPromo*>(d);
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(dlg->showsOwnPicture());
        // The picture is scaled to the full width of 860 and keeps its proportions: 300 * 860 /
        // 400 = 645.
        EXPECT_EQ(dlg->layout().picture, (PromoRect{0, 0, 860, 645}));
        EXPECT_TRUE(d->FindWindow(promo_ids::kRemindLater)->IsShown());
        EXPECT_FALSE(d->FindWindow(wxID_CANCEL)->IsShown());
        EXPECT_EQ(d->GetTitle(), "Download and install");
        EXPECT_EQ(Label(d, promo_ids::kNoThanks), "No, thanks");
        EXPECT_EQ(Label(d, promo_ids::kRemindLater), "Remind me letter");
        EXPECT_NE(ui_test::SaveScreenshot(d, "offer_dialog"), "");
        // FollowLink returns whether the address was passed on. Of the three links only the https
        // one is, and it is the single entry the browser has at the end.
        EXPECT_FALSE(dlg->FollowLink("javascript:alert(1)"));
        EXPECT_FALSE(dlg->FollowLink("file:///etc/passwd"));
        EXPECT_TRUE(dlg->FollowLink("https://example.org/more"));
        // The body loads nothing by itself: no file, no picture, no page.
        auto* body = dynamic_cast<wxHtmlWindow*>(d->FindWindow(promo_ids::kBody));
        ASSERT_TRUE(body);
        wxString redirect;
        EXPECT_EQ(body->OnOpeningURL(wxHTML_URL_IMAGE, "file:///etc/passwd", &redirect), wxHTML_BLOCK);
        EXPECT_EQ(body->OnOpeningURL(wxHTML_URL_PAGE, "https://example.org/", &redirect), wxHTML_BLOCK);
        EXPECT_TRUE(ui_test::Click(d, promo_ids::kNoThanks));
    });
    EXPECT_TRUE(RunOfferCommand(nullptr, services_, browser_));
    EXPECT_EQ(browser_.Opened(), (std::vector<std::string>{"https://example.org/more"}));
    // "No, thanks" stores the number of the offer in the first free slot, and the cached picture
    // is gone as well.
    EXPECT_EQ(options_->settings.blockedPromos[0], 7);
    EXPECT_FALSE(platform::Exists(services_.cacheFolder + "/kvpromo7.png"));
    // The server still sends offer 7, so it is the stored number that makes a new CPromo report
    // nothing available.
    CPromo again(services_);
    EXPECT_FALSE(again.IsAvailable());
}

TEST_F(OnlineDialogs, DownloadOpensTheTargetAndAPictureThatDoesNotLoadFallsBack) {
    // The download succeeds but its bytes are no picture. The dialog still opens, with a picture
    // area 264 high instead of one computed from the image, and without the button for a later
    // reminder.
    ServeOffer("not a picture at all");
    ui_test::ExpectModal([&](wxDialog* d) {
        auto* dlg = dynamic_cast<CDlgPromo*>(d);
        ASSERT_TRUE(dlg);
        EXPECT_FALSE(dlg->showsOwnPicture());
        EXPECT_EQ(dlg->layout().picture, (PromoRect{0, 0, 860, 264}));
        EXPECT_FALSE(d->FindWindow(promo_ids::kRemindLater)->IsShown());
        EXPECT_NE(ui_test::SaveScreenshot(d, "offer_dialog_fallback"), "");
        EXPECT_TRUE(ui_test::Click(d, wxID_OK));
    });
    EXPECT_TRUE(RunOfferCommand(nullptr, services_, browser_));
    EXPECT_EQ(browser_.Opened(), (std::vector<std::string>{"https://example.org/kvimg"}));
    // Taking the offer does not block it, so the slot stays 0.
    EXPECT_EQ(options_->settings.blockedPromos[0], 0);

    // Nothing to prepare: no dialog at all.
    server_.On("/actions/promos.php", Reply::Ok("no offer"));
    EXPECT_FALSE(RunOfferCommand(nullptr, services_, browser_));
}

// A downloaded picture whose sides no dialog can show is not decoded by wx.
TEST_F(OnlineDialogs, AnOversizedPictureFallsBack) {
    // Only 10000 pixels in all, so it is the width of 5000 that rules the picture out, not the
    // area or the size of the file.
    ServeOffer(PngBytes(5000, 2));
    ui_test::ExpectModal([&](wxDialog* d) {
        auto* dlg = dynamic_cast<CDlgPromo*>(d);
        ASSERT_TRUE(dlg);
        EXPECT_FALSE(dlg->showsOwnPicture());
        EXPECT_TRUE(ui_test::Click(d, wxID_CANCEL));
    });
    EXPECT_TRUE(RunOfferCommand(nullptr, services_, browser_));
}

TEST_F(OnlineDialogs, WorkerNoticesArriveOnTheUserInterfaceThread) {
    server_.On("/actions/promos.php", Reply::Ok("7|b|c"));
    server_.On("/ver.html", Reply::Ok("2.0"));
    // The order of these declarations matters: the worker is destroyed first, then the notices,
    // then the variables and the token, so a late notice never reaches something already gone.
    ui::WindowToken token;
    bool promoOnUi = false, updateOnUi = false;
    std::wstring version;
    PostedUpdateNotices notices(
        token, [&] { promoOnUi = ui::Dispatcher::OnUiThread(); },
        [&](const std::wstring& v, bool major) {
            // Set before version, and the wait below ends only once version is filled, so the flag
            // has its final value by then.
            updateOnUi = ui::Dispatcher::OnUiThread() && major;
            version = v;
        });
    UpdateWorker worker(services_, notices, std::chrono::milliseconds(50));
    worker.Start();
    // The callbacks are delivered through this thread's event loop, so the wait has to pump it;
    // sleeping here would hold them back.
    EXPECT_TRUE(ui_test::PumpUntil([&] { return promoOnUi && !version.empty(); }));
    worker.Stop();
    EXPECT_TRUE(updateOnUi);
    EXPECT_EQ(version, L"2.0");
}

}  // namespace
}  // namespace online
