// A scrollable grid of picture thumbnails. Each thumbnail is a small window
// (CThumbnailButton) that shows its picture with its name and size, a frame
// under the mouse and a selection that a click toggles. A click is posted to
// the top-level window as EVT_THUMBNAIL_LCLICKED or EVT_THUMBNAIL_RCLICKED,
// carrying the button's path in GetString().
//
// Pictures are decoded on the grid's loader thread, which decodes only: the
// user-interface thread decides which buttons are visible and queues them,
// and decoded pictures come back through the dispatcher by the button's
// number, so a button removed meanwhile is simply not found.
#pragma once

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "picture/thumbnail_loader.h"
#include "ui/core/dispatcher.h"

namespace locale {
class LocaleManagerBase;
}

namespace ui {

wxDECLARE_EVENT(EVT_THUMBNAIL_LCLICKED, wxCommandEvent);
wxDECLARE_EVENT(EVT_THUMBNAIL_RCLICKED, wxCommandEvent);

class CThumbnailButton : public wxWindow {
public:
    static const wxColour kBackground;  // RGB(230,230,230)
    static const wxColour kSelected;    // RGB(180,190,210)
    static const wxColour kHoverFrame;  // RGB(10,35,105)
    static const wxColour kFrame;       // RGB(33,33,33)
    // Characters of the title that are drawn.
    static constexpr std::size_t kTitleChars = 18;

    // The title is the path's file name and extension. `number` names the
    // button to the loader.
    CThumbnailButton(const std::wstring& path, int boxWidth, int boxHeight,
                     const locale::LocaleManagerBase& texts, std::uint64_t number);
    // Makes the window: a hidden child of `parent` with the given size.
    bool Create(wxWindow* parent, wxSize size);

    const std::wstring& GetPath() const { return path_; }
    const std::wstring& GetTitle() const { return title_; }
    bool IsSelected() const { return selected_; }
    // The path has a picture type.
    bool IsPicture() const;
    // Width x height x bits per pixel is not 0.
    bool IsLoaded() const;
    bool IsHovered() const { return hover_; }
    // A load was tried (loaded or not): the grid asks for it no more.
    bool Tried() const { return tried_; }
    std::uint64_t Number() const { return number_; }
    wxSize BoxSize() const { return wxSize(boxWidth_, boxHeight_); }
    std::uint32_t PictureWidth() const { return width_; }
    std::uint32_t PictureHeight() const { return height_; }
    std::uint32_t PictureBpp() const { return bpp_; }
    // "<w> x <h> <bpp> <BIT text>", empty until the depth is known.
    std::wstring PropertiesText() const;

    // Decodes the picture here, on the calling (user-interface) thread, when
    // it is not yet loaded.
    void LoadThumbnail();
    // Takes a picture that the loader decoded and repaints.
    void SetThumbnail(picture::ThumbnailPicture result);
    // Ends the hover look as the mouse's leaving would.
    void CancelHover();

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void PostClick(wxEventType type);

    const locale::LocaleManagerBase& texts_;
    bool hover_ = false;  // the mouse is tracked over the button
    bool pressed_ = false;
    bool selected_ = false;
    bool tried_ = false;
    std::wstring title_;
    wxBitmap picture_;
    int boxWidth_;
    int boxHeight_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t bpp_ = 0;
    std::wstring path_;
    std::uint64_t number_;
};

class CThumbNailControl : public wxWindow {
public:
    static const wxColour kBackground;  // RGB(250,250,250)
    // Paths beyond this many go to the pending list only.
    static constexpr int kMaxPaths = 1000;
    static constexpr int kLineStep = 1;
    static constexpr int kPageStep = 20;
    static constexpr int kWheelStep = 5;  // per notch

    CThumbNailControl(wxWindow* parent, wxWindowID id, const locale::LocaleManagerBase& texts,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      picture::ThumbnailLoader::Decoder decoder = picture::DecodeThumbnailPicture);
    ~CThumbNailControl() override;  // stops the loader first

    // Removes every button, stores the size and the columns that the client
    // width holds.
    void SetThumbnailSize(int width, int height);
    void AddPath(const std::wstring& path, bool invalidate, bool arrange);
    // Places the buttons in rows from the scroll offsets, shows them and
    // queues the visible ones that are not loaded.
    void Arrange();
    void RecalcScrollBars();
    void RemoveSelected();
    void RemoveAll();
    void FitToParent(int sizeType, int width, int height);

    void StartLoaderThread();
    // Stops the loader and joins it; waiting loads are dropped.
    void StopLoaderThread();

    const std::vector<CThumbnailButton*>& Buttons() const { return buttons_; }
    const std::vector<std::wstring>& PendingPaths() const { return pendingPaths_; }
    int PathsAdded() const { return pathsAdded_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int HorizontalOffset() const { return xOffset_; }
    int VerticalOffset() const { return yOffset_; }
    wxSize ThumbnailSize() const { return wxSize(thumbWidth_, thumbHeight_); }
    bool LoaderRunning() const { return loader_.Running(); }
    // Loads queued and not yet begun, and loads asked for whose picture has not come back.
    std::size_t QueuedLoads() const { return loader_.Pending(); }
    std::size_t LoadsInFlight() const { return inFlight_.size(); }
    int LoadsReceived() const { return loadsReceived_; }

private:
    void OnScroll(wxScrollWinEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void ScrollTo(int orient, int position);
    void QueueVisible();
    void OnLoaded(std::unique_ptr<picture::ThumbnailPicture> result);
    void DestroyButton(CThumbnailButton* button);

    const locale::LocaleManagerBase& texts_;
    std::vector<CThumbnailButton*> buttons_;  // children of the control
    std::vector<std::wstring> pendingPaths_;
    int xOffset_ = 0;
    int yOffset_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int thumbWidth_ = 0;
    int thumbHeight_ = 0;
    int clientHeight_ = 0;
    int pathsAdded_ = 0;
    std::uint64_t nextNumber_ = 1;
    std::set<std::uint64_t> inFlight_;
    int loadsReceived_ = 0;
    WindowToken token_;
    // Its sink runs on the loader thread and only posts; it is stopped and
    // joined before anything else of the control goes.
    picture::ThumbnailLoader loader_;
};

}  // namespace ui
