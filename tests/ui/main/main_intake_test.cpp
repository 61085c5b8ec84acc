/*
 * Exercises the ways files enter the main window's list: folder scans, drops, the startup
 * argument, a path posted from another thread and the prompt's pickers. The last tests cover the
 * list's keys and the preview text that follows the selection. A scan goes on after the call that
 * starts it returns, and its results arrive while events are pumped. Tests therefore wait for the
 * count of running scans to reach zero, then pump a little longer before they read the list.
 */
#include <unistd.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "main_fixture.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/controls/wait_dlg.h"
#include "ui/core/dispatcher.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_ids.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using ui_test::Fixture;
using ui_test::MainWindowTest;

// Tree and Touch need just the fixture's private folder, so a test can build its files before the
// window exists. Paths and ScansDone go through window_ and need OpenWindow first.
class IntakeTest : public MainWindowTest {
protected:
    std::string Tree(const std::string& name) {
        const std::string root = folder_.path() + "/" + name;
        fs::create_directories(root);
        return root;
    }
    // The parent folders are made first because an ofstream does not create them. The content is a
    // single letter, so a scan that lists such a file has gone by its name.
    void Touch(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
    }
    std::vector<std::wstring> Paths() { return window_->FileList()->GetPaths(); }
    // Gives false at the time-out instead of failing by itself, so callers assert on it.
    bool ScansDone() {
        return ui_test::PumpUntil([&] { return window_->RunningScans() == 0; }, 20000);
    }
};

TEST_F(IntakeTest, AFolderScanWithALinkLoopEndsAndListsEachStatementOnce) {
    const std::string root = Tree("loop");
    Touch(root + "/a.qfx");
    Touch(root + "/notes.txt");
    Touch(root + "/a.qfx.bak");
    Touch(root + "/sub/b.OFX");
    // The link in sub leads back to the root. A walk that followed it blindly would meet a.qfx
    // again as sub/loop/a.qfx, and so on without end.
    ASSERT_EQ(symlink(root.c_str(), (root + "/sub/loop").c_str()), 0);
    COstrillaDlg* w = OpenWindow();
    w->StartFolderScan(platform::FromNativePath(root));
    EXPECT_TRUE(w->WaitDialog()->IsShown());
    ASSERT_TRUE(ScansDone());
    ui_test::Pump(50);
    auto paths = Paths();
    // Directory order is not specified, so the paths are sorted before the comparison.
    std::sort(paths.begin(), paths.end());
    const std::wstring base = platform::FromNativePath(root);
    // The extension is matched without regard to case, so b.OFX stays. Only the last extension
    // counts, which leaves out a.qfx.bak.
    EXPECT_EQ(paths, (std::vector<std::wstring>{base + L"/a.qfx", base + L"/sub/b.OFX"}));
    EXPECT_FALSE(w->WaitDialog()->IsShown());
    EXPECT_GT(w->WaitDialog()->FramesDrawn(), 0) << "the animation ran while the dialog showed";
}

TEST_F(IntakeTest, TwoScansAtOnceListBothTreesAndTheFirstEndDoesNotStopTheSecond) {
    const std::string a = Tree("a"), b = Tree("b");
    for (int i = 0; i < 10; ++i) Touch(a + "/a" + std::to_string(i) + ".qfx");
    for (int i = 0; i < 40; ++i) Touch(b + "/b" + std::to_string(i) + ".ofx");
    COstrillaDlg* w = OpenWindow();
    w->StartFolderScan(platform::FromNativePath(a));
    w->StartFolderScan(platform::FromNativePath(b));
    EXPECT_EQ(w->RunningScans(), 2);
    // The wait accepts either scan as the first to end; the dialog has to stay up until the count
    // reaches zero.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return w->RunningScans() == 1; }, 20000));
    EXPECT_TRUE(w->WaitDialog()->IsShown()) << "one scan still runs";
    ASSERT_TRUE(ScansDone());
    ui_test::Pump(50);
    EXPECT_EQ(Paths().size(), 50u);
    EXPECT_FALSE(w->WaitDialog()->IsShown());
}

TEST_F(IntakeTest, CancelInTheWaitDialogStopsTheScanAndKeepsWhatWasFound) {
    const std::string a = Tree("many");
    for (int i = 0; i < 400; ++i) Touch(a + "/f" + std::to_string(i) + ".qfx");
    COstrillaDlg* w = OpenWindow();
    w->StartFolderScan(platform::FromNativePath(a));
    // Waiting for the first entry puts the cancel in the middle of the scan: at least one file is
    // kept, and with 400 on disk the list must still fall short of the full number.
    ui_test::PumpUntil([&] { return !Paths().empty(); });
    EXPECT_FALSE(ui_test::SaveScreenshot(w->WaitDialog(), "wait_dialog").empty());
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    // ProcessEvent runs the handler before it returns, so the dialog must be hidden on the very
    // next line, even if the scan itself needs longer to stop.
    w->WaitDialog()->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_FALSE(w->WaitDialog()->IsShown());
    ASSERT_TRUE(ScansDone());
    ui_test::Pump(50);
    EXPECT_GT(Paths().size(), 0u);
    EXPECT_LT(Paths().size(), 400u);
}

TEST_F(IntakeTest, DropsAddFilesAtOnceScanFoldersAndIgnoreTheRest) {
    const std::string d1 = Tree("d1"), d2 = Tree("d2");
    Touch(d1 + "/x.qfx");
    Touch(d2 + "/deep/y.ofx");
    const std::string loose = folder_.path() + "/LOOSE.QFX";
    Touch(loose);
    Touch(folder_.path() + "/report.pdf");
    COstrillaDlg* w = OpenWindow();
    // Through the window's drop event, as the toolkit delivers it.
    // The event owns its array of names.
    auto* names = new wxString[4]{wxString::FromUTF8(d1), wxString::FromUTF8(loose),
                                  wxString::FromUTF8(folder_.path() + "/report.pdf"), wxString::FromUTF8(d2)};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 4, names);
    w->GetEventHandler()->ProcessEvent(drop);
    // No events are pumped between the drop and these checks. The loose file is therefore first in
    // the list although folder d1 stood before it in the drop.
    ASSERT_GE(Paths().size(), 1u);
    EXPECT_EQ(Paths()[0], platform::FromNativePath(loose)) << "a dropped file is listed at once";
    EXPECT_EQ(w->CurrentFile(), platform::FromNativePath(loose));
    ASSERT_TRUE(ScansDone());
    ui_test::Pump(50);
    EXPECT_EQ(Paths().size(), 3u) << "both folders scanned, the PDF ignored";
}

TEST_F(IntakeTest, TheStartupArgumentAndThePipeLandInTheList) {
    COstrillaDlg* w = OpenWindow();
    const std::wstring first = Fixture("checking_102.ofx"), second = Fixture("card_intu.qfx");
    w->AddStartupArgument(L"\"" + first + L"\"");
    // The argument arrives in quotes; the list and the current file hold the bare path.
    EXPECT_EQ(Paths(), std::vector<std::wstring>{first});
    EXPECT_EQ(w->CurrentFile(), first);
    // The pipe server hands a path over from its own thread.
    std::thread pipe(
        [&] { Dispatcher::Instance().Post(w->Token(), [w, second] { w->OnPipePath(second); }); });
    // After the join the path is posted but not yet handled. The closure runs in the pump below
    // and carries its own copy of the path, so it does not depend on the thread's captures.
    pipe.join();
    ASSERT_TRUE(ui_test::PumpUntil([&] { return Paths().size() == 2; }));
    EXPECT_EQ(Paths()[1], second);
    EXPECT_EQ(w->CurrentFile(), first) << "the pipe's road leaves the current file";
    w->AddQuotedPath(L"\"/no/such.txt\"");
    w->AddQuotedPath(L"x");
    EXPECT_EQ(Paths().size(), 2u);
    // A quoted folder starts a scan.
    const std::string tree = Tree("quoted");
    Touch(tree + "/q.qfx");
    w->AddQuotedPath(L"\"" + platform::FromNativePath(tree) + L"\"");
    ASSERT_TRUE(ScansDone());
    ui_test::Pump(50);
    EXPECT_EQ(Paths().size(), 3u);
}

TEST_F(IntakeTest, AddFilesAddFolderAndBrowseGoThroughThePrompt) {
    COstrillaDlg* w = OpenWindow();
    prompt_.ChooseFilesNext({Fixture("checking_102.ofx"), Fixture("plain.txt"), Fixture("card_intu.qfx")});
    // The picker's answer is filtered again on the way in: three files are chosen, plain.txt is
    // left out and the label counts 2.
    w->OnAddFiles();
    EXPECT_EQ(Paths().size(), 2u);
    EXPECT_EQ(FromWx(w->Panel()->FindWindow(kIdFileCount)->GetLabel()), L"Images count: 2");
    const std::string tree = Tree("picked");
    Touch(tree + "/inner/p.qfx");
    prompt_.ChooseFolderNext(platform::FromNativePath(tree));
    w->OnAddFolder();
    ASSERT_TRUE(ScansDone());
    ui_test::Pump(50);
    EXPECT_EQ(Paths().size(), 3u) << "sub-folders are included";
    // With the picker's switch off, only the folder itself is scanned.
    const std::string flat = Tree("flat");
    Touch(flat + "/top.ofx");
    Touch(flat + "/deeper/below.ofx");
    prompt_.ChooseFolderNext(platform::FromNativePath(flat), false);
    w->OnAddFolder();
    ASSERT_TRUE(ScansDone());
    ui_test::Pump(50);
    EXPECT_EQ(Paths().size(), 4u) << "only top.ofx joins";
    // The same folder chosen twice is listed twice.
    prompt_.ChooseFolderNext(L"/srv/out");
    w->OnBrowseDestination();
    prompt_.ChooseFolderNext(L"/srv/out");
    w->OnBrowseDestination();
    // One entry is there from the start, so two additions make 3 and the newest one, at index 2,
    // is selected.
    EXPECT_EQ(w->Destination()->GetCount(), 3u);
    EXPECT_EQ(w->Destination()->GetSelection(), 2);
    EXPECT_EQ(FromWx(w->Destination()->GetValue()), L"/srv/out");
}

TEST_F(IntakeTest, DeleteAndCtrlAInTheListEscapeNeverCloses) {
    COstrillaDlg* w = OpenWindow();
    for (const char* f : {"checking_102.ofx", "card_intu.qfx", "checking_211.ofx"})
        w->FileList()->AddFile(Fixture(f));
    // The files went straight into the list control, so the window's own update is called by hand
    // before the button states are read.
    w->OnFileListItemChanged();
    EXPECT_TRUE(w->Panel()->FindWindow(kIdRemoveAll)->IsEnabled());
    // Ctrl+A with the focus in the destination box selects every item.
    w->Destination()->SetFocus();
    wxKeyEvent ctrlA(wxEVT_CHAR_HOOK);
    ctrlA.m_keyCode = 'A';
    ctrlA.m_controlDown = true;
    // The event names the destination box as its source but goes to the window's handler, which
    // must act on the list and not on the focused box.
    ctrlA.SetEventObject(w->Destination());
    w->GetEventHandler()->ProcessEvent(ctrlA);
    EXPECT_EQ(w->FileList()->GetSelectedItemCount(), 3);
    // Escape is swallowed.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    w->GetEventHandler()->ProcessEvent(escape);
    ui_test::Pump(50);
    EXPECT_TRUE(w->IsShown());
    // Delete removes the selection.
    w->FileList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    wxListEvent del(wxEVT_LIST_KEY_DOWN, kIdFileList);
    del.m_code = WXK_DELETE;
    del.SetEventObject(w->FileList());
    w->FileList()->GetEventHandler()->ProcessEvent(del);
    EXPECT_EQ(Paths(), std::vector<std::wstring>{Fixture("checking_102.ofx")});
    EXPECT_EQ(FromWx(w->Panel()->FindWindow(kIdFileCount)->GetLabel()), L"Images count: 1");
    w->OnRemoveAll();
    EXPECT_FALSE(w->Panel()->FindWindow(kIdRemoveAll)->IsEnabled());
    EXPECT_FALSE(w->Panel()->FindWindow(kIdRemoveSelected)->IsEnabled());
}

TEST_F(IntakeTest, ThePreviewShowsTheSelectedFileOncePerSelectionBurst) {
    COstrillaDlg* w = OpenWindow();
    w->FileList()->AddFile(Fixture("checking_102.ofx"));
    w->FileList()->AddFile(Fixture("empty.qfx"));
    // Nothing is selected by hand here: adding the files is enough to bring up the preview.
    ASSERT_TRUE(ui_test::PumpUntil([&] {
        return FromWx(w->StatementPreview()->GetValue()).find(L"Brightwater") != std::wstring::npos;
    }));
    const std::wstring text = FromWx(w->StatementPreview()->GetValue());
    EXPECT_NE(text.find(L"2024-01-12    Brightwater Ltd Payroll                  2845.33\n"),
              std::wstring::npos)
        << text;
    // The counter is compared by difference because adding the files has already built the
    // preview. SelectAll sends a notification for each of the two items, and these must merge into
    // one build during the pump.
    const int before = w->PreviewBuilds();
    w->FileList()->SelectAll();  // one notification per item
    ui_test::Pump(100);
    EXPECT_EQ(w->PreviewBuilds(), before + 1);
    // State 0 under the selected mask clears just that bit. Item 1, empty.qfx, stays selected, so
    // the box shows the message for files without transactions, which differs from the empty text
    // for no selection.
    w->FileList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    ui_test::Pump(100);
    EXPECT_EQ(FromWx(w->StatementPreview()->GetValue()),
              L"No transactions could be read from the selected files.");
    w->FileList()->SetItemState(1, 0, wxLIST_STATE_SELECTED);
    ui_test::Pump(100);
    EXPECT_EQ(FromWx(w->StatementPreview()->GetValue()), L"") << "no selection empties the box";
}

}  // namespace
}  // namespace ui
