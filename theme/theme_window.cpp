/*
 * Carries the stored theme onto real windows. ApplyStoredThemeState looks up the stored name,
 * makes the theme, fills in the desktop's colours and installs it; ApplyToWindow then walks a
 * window tree and binds PaintPanel to its plain panels. Painting asks Current each time, so a
 * panel bound earlier falls back to its plain background once no theme is in use.
 */
#include "theme/theme_window.h"

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "settings/app_settings.h"
#include "theme/wx_color.h"

namespace theme {
namespace {

void PaintPanel(wxPaintEvent& event) {
    auto* panel = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!panel) return;
    wxPaintDC dc(panel);
    PaintPanelBackground(dc, panel, {0, 0});
}

void ApplyTree(wxWindow* window, const CExtPaintManagerKestovan& manager) {
    if (window->IsTopLevel()) {
        window->SetBackgroundColour(ToWx(manager.PlainBackground()));
    } else if (window->GetClassInfo() == wxCLASSINFO(wxPanel)) {
        // Only plain panels: a class of its own may paint itself, and a bound
        // handler would run before its own.
        window->SetBackgroundColour(ToWx(manager.PlainBackground()));
        // Keeps wx from erasing the background first, which would flicker, since PaintPanel covers
        // the whole client area itself.
        window->SetBackgroundStyle(wxBG_STYLE_PAINT);
        // Removes the handler of an earlier call, so applying the theme twice does not paint
        // twice.
        window->Unbind(wxEVT_PAINT, &PaintPanel);
        window->Bind(wxEVT_PAINT, &PaintPanel);
    } else if (auto* box = dynamic_cast<wxStaticBox*>(window)) {
        box->SetForegroundColour(ToWx(manager.GetThemeColor(kColorGrayText)));
    }
    // Goes into every kind of window, so panels inside other controls are reached. Top-level
    // children are left out and need their own ApplyToWindow call.
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel()) ApplyTree(child, manager);
}

}  // namespace

void PaintPanelBackground(wxDC& dc, wxWindow* panel, wxPoint origin) {
    const wxRect rect(origin, panel->GetClientSize());
    CExtPaintManagerKestovan* manager = Current();
    if (!manager) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(panel->GetBackgroundColour()));
        dc.DrawRectangle(rect);
        return;
    }
    // A panel without another window above it spans the gradient by itself.
    MainWindowPlace place{0, rect.width};
    if (wxWindow* top = wxGetTopLevelParent(panel); top && top != panel) {
        // The panel's left edge within the top-level client area picks its slice of the gradient,
        // so nested panels join up without a seam.
        place.left = top->ScreenToClient(panel->GetScreenPosition()).x;
        place.clientWidth = top->GetClientSize().x;
    }
    manager->PaintDockerBackground(dc, rect, place);
}

SystemPalette PaletteFromSystem() {
    SystemPalette palette;
    // The cast relies on the palette index being the wxSystemColour number.
    for (int i = 0; i < kSystemColorCount; ++i)
        palette.colors[i] = FromWx(wxSystemSettings::GetColour(static_cast<wxSystemColour>(i)));
    return palette;
}

ScreenInfo ScreenFromSystem() {
    // GTK always draws styled widgets; only the colour depth can turn the tables off.
    return ScreenInfo{wxDisplayDepth(), true};
}

CExtPaintManagerKestovan* ApplyStoredThemeState(const std::string& keyFile) {
    const ThemeClass* named = FindThemeClass(ReadStoredThemeName(keyFile));
    // Installing null also drops a theme put in use by an earlier call.
    if (!named) return Install(nullptr);
    std::unique_ptr<CExtPaintManagerKestovan> manager = named->create();
    // Done before Install, so Current does not hand out the new theme before its colours are set.
    manager->InitTranslatedColors(PaletteFromSystem(), ScreenFromSystem());
    return Install(std::move(manager));
}

CExtPaintManagerKestovan* ApplyStoredThemeState() {
    return ApplyStoredThemeState(settings::AppSettings::KeyFile());
}

void ApplyToWindow(wxWindow* window) {
    CExtPaintManagerKestovan* manager = Current();
    if (!window || !manager) return;
    ApplyTree(window, *manager);
    window->Refresh();
}

}  // namespace theme
