/*
 * Sends made-up events straight to a wait dialog and to a link label, so no real mouse or keyboard
 * is needed. Each test gives its control a frame as parent, counts the callbacks or commands that
 * come back, then destroys the frame and pumps events, because wxWidgets puts off deleting a
 * top-level window until the event loop runs.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "gui_test.h"
#include "locale/locale_manager.h"
#include "ui/controls/url_static.h"
#include "ui/controls/wait_dlg.h"

namespace ui {
namespace {

TEST(WaitDlg, CancelAndEscapeRunTheOwnersCancelAndLeaveTheDialogAlive) {
    locale::LocaleManager texts(L"/nonexistent");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    frame->Show();
    int cancels = 0;
    auto* wait = new CWaitDlg(frame, texts, [&] { ++cancels; });
    wait->Show();
    ui_test::Pump(300);
    EXPECT_GT(wait->FramesDrawn(), 0);
    EXPECT_EQ(static_cast<wxButton*>(wait->FindWindow(wxID_CANCEL))->GetLabel(), "Cancel");
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    wait->GetEventHandler()->ProcessEvent(cancel);
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(wait);
    wait->GetEventHandler()->ProcessEvent(escape);
    ui_test::Pump(50);
    // The button and the Escape key count once each; a first cancel does not disarm the second.
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(wait->IsShown()) << "the owner hides it, not the dialog itself";
    wait->Hide();
    frame->Destroy();
    ui_test::Pump(50);
}

TEST(UrlStatic, ACommandLinkSendsItsCommandAndOpensNothing) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "links");
    int commands = 0;
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent& e) { commands += e.GetId() == 4242; }, 4242);
    auto* link = new CUrlStatic(frame, wxID_ANY, "Support");
    link->SetUrl(L"https://example.invalid/");
    // Must follow SetUrl, since the test is that the command replaces a link already set.
    link->SetCommand(4242, frame);
    EXPECT_EQ(link->Url(), L"") << "a command empties the link text";
    frame->Show();
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(link);
    link->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(link->GetForegroundColour(), wxColour(0, 0, 255));
    EXPECT_TRUE(link->GetFont().GetUnderlined());
    frame->Destroy();
    ui_test::Pump(50);
}

}  // namespace
}  // namespace ui
