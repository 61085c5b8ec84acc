// The diagnostic log's record of the screen and fonts the window layer sees:
// the "ui.dpi", "ui.sysfont", "ui.font" and "ui.probe" lines, once per process.
#pragma once

#include <wx/font.h>

namespace ui {

// `themeFont` is the theme's normal font; without one (an invalid font) the
// probe writes "theme font not ready" under "ui.font" and no "ui.probe" line.
// Only the first call in a process writes anything.
void ProbeUiMetrics(const wxFont& themeFont);
// With the system's GUI font as the theme's font (until a theme supplies its own).
void ProbeUiMetrics();

// The probe's lines without the once-flag (tests).
void WriteUiMetricsLines(const wxFont& themeFont);

// The scale factor's text, two decimals, whatever the process locale ("1.25").
std::wstring ScaleText(double scale);

}  // namespace ui
