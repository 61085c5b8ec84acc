/*
 * Shows one picture in a resizable modal window, fitted to the client area with its proportions
 * kept. OnSize places the canvas and throws the scaled bitmap away; the next paint builds it again
 * at the canvas's size, and later paints reuse it.
 */
#include "picture/ui/preview_dlg.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>

#include <algorithm>

#include "picture/ui/dialog_support.h"
#include "picture/ui/dib_static.h"

namespace picture {

CPreviewDlg::CPreviewDlg(wxWindow* parent, const PreviewImage& picture)
    : wxDialog(parent, wxID_ANY, " Image Preview", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      picture_(picture) {
    SetBackgroundColour(wxColour(192, 192, 192));
    SetForegroundColour(*wxWHITE);
    canvas_ = new wxWindow(this, kIdPreviewCanvas, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE,
                           "Image Preview Canvas");
    // wxAutoBufferedPaintDC requires this style. The system then erases nothing, so the paint
    // handler has to fill the whole canvas.
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas_->Bind(wxEVT_PAINT, &CPreviewDlg::OnDrawCanvas, this);
    canvas_->Bind(wxEVT_LEFT_DOWN, &CPreviewDlg::OnLeftDown, this);
    // Mouse events do not climb to the parent, so the strips beside the canvas need a binding of
    // their own.
    Bind(wxEVT_LEFT_DOWN, &CPreviewDlg::OnLeftDown, this);
    Bind(wxEVT_SIZE, &CPreviewDlg::OnSize, this);
    SetTitle(Tr(L"RES_PREVIEW"));

    // The picture's size (at least 50 x 50), centred when the screen holds
    // it, else the whole screen from its top-left corner.
    const wxSize want(std::max<int>(static_cast<int>(picture.width), 50),
                      std::max<int>(static_cast<int>(picture.height), 50));
    const int found = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const int display = found == wxNOT_FOUND ? 0 : found;
    const wxRect screen = wxDisplay(static_cast<unsigned>(display)).GetGeometry();
    if (want.x < screen.width && want.y < screen.height) {
        SetSize(want);
        CentreOnScreen();
    } else {
        SetSize(screen);
    }
}

void CPreviewDlg::OnSize(wxSizeEvent& event) {
    const wxSize client = GetClientSize();
    wxRect r;
    // Also guards the divisions below by the picture's and the client's width.
    if (!picture_.empty() && client.x > 0 && client.y > 0) {
        const double ratio = static_cast<double>(picture_.height) / picture_.width;
        // A 400 x 200 picture in a 300 x 300 area has ratio 0.5, not above 1, so it takes the full
        // width and 150 rows from row 75. A 200 x 400 one has ratio 2 and gets 150 columns
        // instead.
        if (ratio > static_cast<double>(client.y) / client.x) {
            const int w = static_cast<int>(client.y / ratio);
            r = wxRect((client.x - w) / 2, 0, w, client.y);
        } else {
            const int h = static_cast<int>(client.x * ratio);
            r = wxRect(0, (client.y - h) / 2, client.x, h);
        }
    }
    canvas_->SetSize(r);
    scaled_ = wxBitmap();
    canvas_->Refresh();
    event.Skip();
}

void CPreviewDlg::OnDrawCanvas(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(canvas_);
    const wxSize size = canvas_->GetClientSize();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (picture_.empty() || size.x <= 0 || size.y <= 0) return;
    if (!scaled_.IsOk() || scaled_.GetSize() != size) {
        wxImage image = ToWxImage(picture_);
        if (!image.IsOk()) return;
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
        scaled_ = wxBitmap(image);
    }
    dc.DrawBitmap(scaled_, 0, 0);
}

void CPreviewDlg::OnLeftDown(wxMouseEvent&) {
    // EndModal may be called only while the dialog runs modally.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Close();
}

void ShowPreviewWindow(wxWindow* parent, const PreviewImage& picture) {
    CPreviewDlg dialog(parent, picture);
    dialog.ShowModal();
}

}  // namespace picture
