// The preview window: a finished picture as large as the screen allows,
// closed by a click anywhere on it.
#pragma once

#include <wx/dialog.h>

#include "picture/ui/preview_image.h"

namespace picture {

inline constexpr int kIdPreviewCanvas = 80;

class CPreviewDlg : public wxDialog {
public:
    // The picture stays the caller's and must outlive the window.
    CPreviewDlg(wxWindow* parent, const PreviewImage& picture);

    wxWindow* canvas() const { return canvas_; }

private:
    void OnSize(wxSizeEvent& event);
    void OnDrawCanvas(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    const PreviewImage& picture_;
    wxWindow* canvas_ = nullptr;
    wxBitmap scaled_;  // the picture at the canvas's last size
};

// Shows the preview window modally.
void ShowPreviewWindow(wxWindow* parent, const PreviewImage& picture);

}  // namespace picture
