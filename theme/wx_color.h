// Colour references (0x00BBGGRR) and wxColour.
#pragma once

#include <wx/colour.h>

#include "app/app_options.h"

namespace theme {

inline wxColour ToWx(app::ColorRef c) { return wxColour(app::RedOf(c), app::GreenOf(c), app::BlueOf(c)); }
inline app::ColorRef FromWx(const wxColour& c) { return app::Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace theme
