// The modeless wait dialog of a folder scan: an animation of our own and a
// Cancel button. Cancel and Escape run the owner's cancel action; the owner
// hides the dialog, which is never ended or destroyed before its owner.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

namespace locale {
class LocaleManagerBase;
}

namespace ui {

class CWaitDlg : public wxDialog {
public:
    CWaitDlg(wxWindow* parent, const locale::LocaleManagerBase& texts, std::function<void()> onCancel);
    ~CWaitDlg() override;

    bool Show(bool show = true) override;
    void ApplyTexts();
    // Frames drawn so far (the animation runs only while the dialog is shown).
    int FramesDrawn() const { return frames_; }

private:
    void OnCancel(wxCommandEvent& event);
    void OnPaintSpinner(wxPaintEvent& event);

    const locale::LocaleManagerBase& texts_;
    std::function<void()> onCancel_;
    wxWindow* spinner_ = nullptr;
    wxTimer timer_;
    int step_ = 0;
    int frames_ = 0;
};

}  // namespace ui
