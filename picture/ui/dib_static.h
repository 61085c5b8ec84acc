// The picture preview control: one picture shrunk to the control, with the
// picture options drawn over it. Files are decoded on the control's loader
// thread; the control always shows the newest requested file.
//
// Painting draws a cached result: the options are applied again only when
// the picture changes, the control is resized, or Refresh() is called (the
// option pages call it after each change).
#pragma once

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/window.h>

#include <memory>
#include <string>

#include "picture/ui/kit_preview_decoder.h"
#include "picture/ui/preview_image.h"
#include "picture/ui/preview_loader.h"
#include "ui/core/dispatcher.h"

namespace picture {

// Sent to the control's parent when an asynchronous load ends: GetInt() is
// 1 on success, GetExtraLong() the X resolution | the Y resolution << 16.
wxDECLARE_EVENT(EVT_PREVIEW_LOADED, wxCommandEvent);

wxImage ToWxImage(const PreviewImage& picture);
PreviewImage FromWxImage(const wxImage& image);

class CDIBStatic : public wxWindow {
public:
    CDIBStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize,
               std::shared_ptr<IPreviewDecoder> decoder = DefaultPreviewDecoder());
    ~CDIBStatic() override;

    // Asynchronous load: the result appears later.
    void RequestImage(const std::wstring& path);
    // Synchronous load on the calling thread; on failure the shown picture stays.
    bool LoadFile(const std::wstring& path);
    // Takes over a decoded picture and shows it shrunk to the control.
    void SetImage(PreviewImage picture);
    // Applies the options again and repaints (when a picture is shown).
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    void Redraw() { Refresh(); }
    // Ends the loader thread; results still on their way are dropped.
    void StopLoader();

    // Paint through the picture options (on when made).
    void SetApplyOptions(bool on) { applyOptions_ = on; }

    const PreviewImage& picture() const { return picture_; }
    wxSize sourceSize() const { return sourceSize_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    std::uint32_t requestCounter() const { return loader_.Counter(); }
    int transformRuns() const { return transformRuns_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnImageLoaded(std::unique_ptr<PreviewLoadResult> result);
    void BuildCache();

    std::shared_ptr<IPreviewDecoder> decoder_;
    PreviewImage picture_;  // already the control-sized thumbnail
    wxSize sourceSize_;
    bool applyOptions_ = true;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    wxBitmap cache_;  // the transformed, fitted picture
    wxPoint cacheAt_;
    bool cacheValid_ = false;
    int transformRuns_ = 0;
    bool acceptResults_ = true;  // off from StopLoader to the next request
    ui::WindowToken token_;
    PreviewLoader loader_;
};

}  // namespace picture
