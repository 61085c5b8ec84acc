/*
 * Draws a ring of dots whose movement comes from one counter, step_. Each timer tick advances it
 * and invalidates the spinner window, and the paint handler works out every dot's shade and size
 * from it afresh. Show starts and stops the timer, so the animation follows the dialog's
 * visibility.
 */
#include "ui/controls/wait_dlg.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>

#include <cmath>

#include "locale/locale_manager_base.h"
#include "ui/core/wx_text.h"

namespace ui {
namespace {

constexpr int kDots = 8;
constexpr int kSpinnerSide = 64;

}  // namespace

CWaitDlg::CWaitDlg(wxWindow* parent, const locale::LocaleManagerBase& texts, std::function<void()> onCancel)
    : wxDialog(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU),
      texts_(texts),
      onCancel_(std::move(onCancel)),
      timer_(this) {
    spinner_ = new wxWindow(this, 1117, wxDefaultPosition, wxSize(kSpinnerSide, kSpinnerSide));
    // wxAutoBufferedPaintDC requires this style; the paint handler must then fill the whole
    // background itself.
    spinner_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    spinner_->Bind(wxEVT_PAINT, &CWaitDlg::OnPaintSpinner, this);
    auto* cancel = new wxButton(this, wxID_CANCEL, ToWx(texts_.GetText(L"IDCANCEL")));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(spinner_, 0, wxALIGN_CENTER | wxALL, 12);
    sizer->Add(cancel, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
    // Escape acts as a press of the Cancel button, so both arrive at OnCancel.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CWaitDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        step_ = (step_ + 1) % kDots;
        spinner_->Refresh();
    });
    CentreOnParent();
}

CWaitDlg::~CWaitDlg() { timer_.Stop(); }

void CWaitDlg::ApplyTexts() {
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel(ToWx(texts_.GetText(L"IDCANCEL")));
}

// At 90 ms a tick, the eight steps make a full turn in about 720 ms.
bool CWaitDlg::Show(bool show) {
    if (show)
        timer_.Start(90);
    else
        timer_.Stop();
    return wxDialog::Show(show);
}

// The event is not skipped, so wxDialog's own Cancel handling does not run after this.
void CWaitDlg::OnCancel(wxCommandEvent&) {
    // The scan ends and the owner hides this dialog; it is not ended here.
    if (onCancel_) onCancel_();
}

void CWaitDlg::OnPaintSpinner(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(spinner_);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const double centre = kSpinnerSide / 2.0, radius = kSpinnerSide / 2.0 - 8;
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 0; i < kDots; ++i) {
        // The leading dot is darkest; the trail fades behind it.
        const int age = (step_ - i + kDots) % kDots;
        // Adding kDots before the remainder keeps age within 0 to 7, so shade runs from 40 to 222
        // and the dot radius from 6 down to 3. With step_ 2 and i 7, age is 3, shade 118 and
        // radius 5.
        const unsigned char shade = static_cast<unsigned char>(40 + age * 26);
        dc.SetBrush(wxBrush(wxColour(shade, shade + 10 > 255 ? 255 : shade + 10, 230)));
        const double a = 2 * M_PI * i / kDots;
        dc.DrawCircle(static_cast<int>(centre + radius * std::cos(a)),
                      static_cast<int>(centre + radius * std::sin(a)), 6 - age / 2);
    }
    ++frames_;
}

}  // namespace ui
