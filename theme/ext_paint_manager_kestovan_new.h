// The blue theme: the light theme with the accent colours, white panels,
// blue bands and its own push-button and labelled-frame painting. The window
// frame, its caption buttons and the gripper belong to the window manager on
// X11 and Wayland, so this theme does not draw them.
#pragma once

#include "theme/ext_paint_manager_kestovan.h"

namespace theme {

class CExtPaintManagerKestovanNew : public CExtPaintManagerKestovan {
public:
    static constexpr wchar_t kClassName[] = L"CExtPaintManagerKestovanNew";
    static std::unique_ptr<CExtPaintManagerKestovan> CreateObject();

    CExtPaintManagerKestovanNew();
    ~CExtPaintManagerKestovanNew() override;

    const wchar_t* ClassName() const override { return kClassName; }
    void InitTranslatedColors(const SystemPalette& palette, const ScreenInfo& screen) override;
    ColorRef PlainBackground() const override { return kWhite; }

    // Left to right from colour 3001 to 3000, mirrored for right-to-left.
    void PaintGradientBackground(wxDC& dc, const wxRect& rect, bool rightToLeft) const override;
    // White; a panel under 150 pixels high is a band of the main-window gradient.
    void PaintDockerBackground(wxDC& dc, const wxRect& rect, const MainWindowPlace& place) const override;
    // Left to right with the end colours of the one window-wide gradient at
    // the rectangle's edges, so that neighbours join into one gradient.
    void PaintMainWindowGradient(wxDC& dc, const wxRect& rect, const MainWindowPlace& place) const override;
    void PaintLabeledFrame(wxDC& dc, const wxRect& frame, const wxString& label,
                           bool highlighted) const override;
    void PaintPushButtonText(wxDC& dc, const PushButtonText& button) const override;

    // Panels lower than this are painted as bands of the gradient.
    static constexpr int kBandHeight = 150;
};

}  // namespace theme
