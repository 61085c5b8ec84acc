// The program's main window: the file list, the Convert page, the statement
// preview, the destination, Start and the progress bar, and the menus. A
// frame with one panel; controls are placed by the anchor table from their
// template rectangles (dialog units on the panel's font).
#pragma once

#include <wx/frame.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "picture/picture_batch.h"
#include "ui/core/dispatcher.h"
#include "ui/main/anchor_layout.h"

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxGauge;
class wxListEvent;
class wxNotebook;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

namespace app {
struct AppOptions;
}
namespace locale {
class LocaleManagerBase;
}
namespace picture {
class CDIBStatic;
}

namespace ui {

class CPageConvert;
class CPicturePages;
class CThumbsListCtrl;
class CWaitDlg;
class FolderScans;

class COstrillaDlg : public wxFrame {
public:
    // The window's minimum outer size in pixels.
    static constexpr int kMinWidth = 845;
    static constexpr int kMinHeight = 520;

    COstrillaDlg(wxWindow* parent, locale::LocaleManagerBase& texts, app::AppOptions& options);
    ~COstrillaDlg() override;

    // Puts the current language's texts on the window, keeping the lists'
    // selections and the destination box's entries, selection and text.
    void ApplyLanguage();
    void ApplyMenuTexts();
    void ApplyControlTexts();
    void UpdateFileCount();

    // Record (true) notes every control's rectangle against the client size;
    // place (false) moves every control for the current client size.
    void LayoutControls(bool record);
    void PlaceStatementPreviewBox();

    void LoadWindowSettings();
    void SaveWindowSettings();

    // View commands.
    void OnViewThumbnails();
    void OnViewLargeIcons();
    void OnViewSmallIcons();
    void OnViewList();
    void OnViewDetails();

    // Intake. A statement file is a path ending in ".qfx" or ".ofx" (any case).
    void OnAddFiles();
    void OnAddFolder();
    // Dropped names, whole: folders are scanned (recursively, on a thread of
    // their own), statement files added, anything else ignored.
    void DropFiles(const std::vector<std::wstring>& names);
    // A path in double quotes (the start-up argument, a quoted-path message).
    void AddQuotedPath(const std::wstring& text);
    void AddStartupArgument(const std::wstring& commandLine) { AddQuotedPath(commandLine); }
    // A path found by a scan or handed over: appended when it is a statement
    // file. During a run it waits until the run ends.
    void OnAddPathMessage(const std::wstring& path);
    // A path from the single-instance pipe (user-interface thread): a folder
    // is scanned, a statement file appended.
    void OnPipePath(const std::wstring& path);
    void StartFolderScan(const std::wstring& folder);
    // Cancels every running scan (the wait dialog's Cancel and Escape).
    void CancelFolderScans();
    int RunningScans() const;

    void OnRemoveSelected();
    void OnRemoveAll();
    void OnFileListItemChanged();
    // Fills the preview box from the selected file; built once per burst of
    // selection changes.
    void ShowStatementPreview();
    int PreviewBuilds() const { return previewBuilds_; }
    void OnBrowseDestination();
    void OnAbout();
    void OnSendFeedback();

    // Start: checks, saves the window settings and runs the conversion on a
    // worker thread; the window stays painted and the gauge moves.
    void OnStart();
    bool IsRunning() const { return running_; }
    // The picture batch over the listed files (nothing in the program starts
    // it yet); the gauge runs over the file count.
    void StartPictureBatch();
    bool PictureBatchRunning() const { return pictureBatch_.joinable(); }
    const picture::PictureBatchResult& LastPictureBatch() const { return lastPictureBatch_; }
    picture::OutputNameChoices PictureOutputChoices() const;
    // Every position the gauge was given during the last run.
    const std::vector<int>& ProgressSteps() const { return progressSteps_; }
    CWaitDlg* WaitDialog() const { return wait_; }
    const WindowToken& Token() const { return token_; }

    // Picture side. The picture preview control stands hidden behind the
    // statement preview box; the window admits statement files only, so in
    // this program it never receives a picture.
    // Loads the current file into the picture preview when it is a picture.
    void ShowCurrentImage();
    // An asynchronous preview load ended: `resolution` holds the X DPI in its
    // low and the Y DPI in its high 16 bits.
    void OnPreviewLoaded(bool success, std::uint32_t resolution);
    // A thumbnail was clicked: its path becomes the current file.
    void OnThumbnailClicked(const std::wstring& path);
    // The picture preview was clicked: the current file converted with the
    // options, shown in the preview window. A failure just ends the click.
    void OnPreviewClick();
    // The resize page's switches, as the picture steps take them.
    picture::ResizePageOptions ResizePageChoices() const;
    // The resize page's values reach the options record (before a run).
    void CopyResizePageIntoOptions();
    // The preview picture's size, 1280 x 1024 without one.
    int GetImageWidth() const;
    int GetImageHeight() const;
    // The resize page's target sides in pixels: the value itself for a pixel
    // unit, the preview picture's side times the percentage otherwise.
    int GetTargetWidthPixels();
    int GetTargetHeightPixels();
    picture::CDIBStatic* PicturePreview() const { return picturePreview_; }

    // The Options command runs what the application connects here.
    void SetOptionsCommand(std::function<void()> command) { optionsCommand_ = std::move(command); }

    // Parts, for the handlers and for tests.
    wxPanel* Panel() const { return panel_; }
    CThumbsListCtrl* FileList() const { return list_; }
    CPageConvert* ConvertPage() const { return page_; }
    CPicturePages* PicturePages() const { return pictures_; }
    wxComboBox* Destination() const { return destination_; }
    wxGauge* Progress() const { return progress_; }
    wxTextCtrl* StatementPreview() const { return preview_; }
    wxNotebook* Tabs() const { return tabs_; }
    const std::wstring& CurrentFile() const { return currentFile_; }
    // The rectangle that the anchor table gives a control for a client size.
    LayoutRect PlannedRect(int id, LayoutSize client) const;
    wxSize TemplateClientSize() const { return templateClient_; }
    // Dialog units to pixels on the panel's font.
    wxSize DialogToPixels(wxSize units) const;

private:
    void CreateControls();
    void CreateMenus();
    wxWindow* Control(int id) const;
    void SelectView(int command);
    void OnCommand(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnListKey(wxListEvent& event);
    void AddFileCommon(const std::wstring& path);
    void EndFolderScan();
    void RunFinished();
    void SetBusy(bool busy);
    void PictureBatchFinished();
    // The window's own values to and from their controls.
    void ExchangeToControls();
    void ExchangeFromControls();

    locale::LocaleManagerBase& texts_;
    app::AppOptions& options_;
    wxPanel* panel_ = nullptr;
    CThumbsListCtrl* list_ = nullptr;
    CPageConvert* page_ = nullptr;
    CPicturePages* pictures_ = nullptr;
    wxNotebook* tabs_ = nullptr;
    wxComboBox* destination_ = nullptr;
    wxGauge* progress_ = nullptr;
    wxStaticText* status_ = nullptr;
    wxStaticText* fileCount_ = nullptr;
    wxCheckBox* folderStructure_ = nullptr;
    wxTextCtrl* preview_ = nullptr;
    picture::CDIBStatic* picturePreview_ = nullptr;
    wxButton* start_ = nullptr;

    wxSize baseUnits_;
    wxSize templateClient_;
    std::map<int, LayoutRect> templateRects_;  // pixels, at the template's client size
    std::map<int, AnchorRecord> records_;
    bool recorded_ = false;

    std::wstring currentFile_;
    std::wstring statusText_;
    bool useFolderStructure_ = false;
    std::function<void()> optionsCommand_;

    WindowToken token_;
    std::unique_ptr<FolderScans> scans_;
    CWaitDlg* wait_ = nullptr;
    bool includeSubfolders_ = true;  // the Add Folder answer; on until the first one

    std::thread runner_;
    std::atomic<bool> stopRun_{false};
    bool running_ = false;
    std::vector<std::wstring> pendingPaths_;  // intake that arrived during a run
    std::vector<int> progressSteps_;
    std::thread pictureBatch_;
    std::atomic<bool> stopPictures_{false};
    picture::PictureBatchResult lastPictureBatch_;  // written by the batch thread before it posts its end
    bool previewScheduled_ = false;
    int previewBuilds_ = 0;
};

// Dialog base units of a font: the average character width and the height.
wxSize DialogBaseUnits(const wxFont& font);

// Makes and shows the main window (the application's road after start-up):
// the UI-metrics probe first, then the window over the process's text table
// and options record.
// `commandLine` is the start-up argument (a quoted path or empty).
COstrillaDlg* CreateMainWindow(wxWindow* parent = nullptr, const std::wstring& commandLine = {});

}  // namespace ui
