// The start-up hook and the bridge from the theme in use to real windows.
#pragma once

#include <wx/dc.h>
#include <wx/window.h>

#include <string>

#include "theme/theme_state.h"

namespace theme {

// The desktop's colours and screen, for the colour tables.
SystemPalette PaletteFromSystem();
ScreenInfo ScreenFromSystem();

// Start-up: makes and installs the theme that the stored theme state in
// `keyFile` names, with the desktop's colours, and returns it. With no stored
// state, or one that names no theme of ours, no theme is made, nothing is
// installed, and the result is nullptr. Call once the window toolkit runs.
CExtPaintManagerKestovan* ApplyStoredThemeState(const std::string& keyFile);
// The same for the program's settings key.
CExtPaintManagerKestovan* ApplyStoredThemeState();

// Gives `window` and its children the theme in use: the plain background on
// top-level windows, painted backgrounds on plain panels, the theme's label
// colour on labelled boxes; the program's own buttons paint from the theme
// themselves. Without a theme in use nothing changes.
void ApplyToWindow(wxWindow* window);

// Paints the background that the theme in use gives `panel` onto `dc`, with
// the panel's top-left corner at `origin` (a child paints what lies behind it
// by passing its own position, negated).
void PaintPanelBackground(wxDC& dc, wxWindow* panel, wxPoint origin);

}  // namespace theme
