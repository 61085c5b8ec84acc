// Wide text and wxString. wxString on GTK holds wchar_t, so both directions
// keep every code point.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace ui {

inline wxString ToWx(std::wstring_view text) { return wxString(text.data(), text.size()); }
inline std::wstring FromWx(const wxString& text) { return text.ToStdWstring(); }

}  // namespace ui
