// Small helpers the picture dialogs share: texts from the text table, the
// checked reading of number fields with the range message, and the colour
// swatch bitmap.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/app_options.h"

class wxDialog;
class wxSizer;
class wxTextCtrl;
class wxWindow;

namespace picture {

// The current language's text of a key.
wxString Tr(std::wstring_view key);

// Shows a refused field's message (the program's name as title, warning
// icon) and puts the focus into the field.
void RefuseField(wxTextCtrl* field, const std::wstring& message);

// The field's whole number when it lies in [min, max]; otherwise the range
// message (or `notANumber` when given and the text is no number) and nothing.
std::optional<std::int64_t> ReadWholeNumber(wxTextCtrl* field, std::int64_t min, std::int64_t max,
                                            const std::wstring* notANumber = nullptr);
// The field's real number when it lies in [min, max]; otherwise the range message.
std::optional<double> ReadRealNumber(wxTextCtrl* field, double min, double max);

wxColour ToWxColour(app::ColorRef c);
app::ColorRef FromWxColour(const wxColour& c);

// Ends the dialog's layout: an OK and a Cancel button below `top`, which
// becomes the dialog's sizer. Cancel's text is set when the dialog opens.
void AddOkCancel(wxDialog* dialog, wxSizer* top, const wxString& cancelText = wxString());

// A button showing the icon theme's icon of that name, or the fallback text
// where the theme has none.
wxWindow* IconButton(wxWindow* parent, int id, const char* icon, const wxString& fallback);

// A bitmap of the given size in one colour; an invalid bitmap when it cannot be made.
wxBitmap CreateColourSwatch(int width, int height, app::ColorRef colour);

}  // namespace picture
