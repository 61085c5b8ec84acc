/*
 * Gives the picture dialogs their shared plumbing for texts, number fields, colours and buttons.
 * The two Read functions parse a field, test the limits and pass any failure to RefuseField, so a
 * caller only has to return when it gets no value back.
 */
#include "picture/ui/dialog_support.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "locale/locale_manager.h"
#include "picture/ui/range_check.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace picture {

wxString Tr(std::wstring_view key) { return ui::ToWx(locale::LocaleManager::GetInstance().GetText(key)); }

// The text is selected after the message so that the next typing replaces it. A null field is
// allowed and gives just the message.
void RefuseField(wxTextCtrl* field, const std::wstring& message) {
    ui::Prompt().Message({message, locale::LocaleManager::GetInstance().GetText(L"APP_NAME"),
                          app::PromptIcon::Warning, app::PromptButtons::Ok});
    if (field) {
        field->SetFocus();
        field->SelectAll();
    }
}

std::optional<std::int64_t> ReadWholeNumber(wxTextCtrl* field, std::int64_t min, std::int64_t max,
                                            const std::wstring* notANumber) {
    const auto value = ParseWholeNumber(ui::FromWx(field->GetValue()));
    if (value && *value >= min && *value <= max) return value;
    // `notANumber` covers only text that fails to parse; a number outside the limits gets the
    // range message even when it is given.
    RefuseField(field, !value && notANumber ? *notANumber : IntegerRangeMessage(min, max));
    return std::nullopt;
}

std::optional<double> ReadRealNumber(wxTextCtrl* field, double min, double max) {
    const auto value = ParseRealNumber(ui::FromWx(field->GetValue()));
    // Both limits are inclusive, and a NaN would fail the comparisons and be refused.
    if (value && *value >= min && *value <= max) return value;
    RefuseField(field, RealRangeMessage(min, max));
    return std::nullopt;
}

wxColour ToWxColour(app::ColorRef c) { return wxColour(app::RedOf(c), app::GreenOf(c), app::BlueOf(c)); }
app::ColorRef FromWxColour(const wxColour& c) { return app::Rgb(c.Red(), c.Green(), c.Blue()); }

void AddOkCancel(wxDialog* dialog, wxSizer* top, const wxString& cancelText) {
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(dialog, wxID_OK, "OK"));
    buttons->AddButton(new wxButton(dialog, wxID_CANCEL, cancelText));
    // Realize puts the buttons into the platform's usual order, so it must follow the last
    // AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    dialog->SetSizer(top);
}

wxWindow* IconButton(wxWindow* parent, int id, const char* icon, const wxString& fallback) {
    const wxBitmap bitmap = wxArtProvider::GetBitmap(icon, wxART_BUTTON);
    if (bitmap.IsOk()) {
        auto* button = new wxBitmapButton(parent, id, bitmap);
        // The fallback text still serves as the tooltip when the button shows only an icon.
        button->SetToolTip(fallback);
        return button;
    }
    return new wxButton(parent, id, fallback, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}

wxBitmap CreateColourSwatch(int width, int height, app::ColorRef colour) {
    if (width <= 0 || height <= 0) return wxBitmap();
    // The pixels are left uninitialised here because SetRGB fills the whole area.
    wxImage image(width, height, false);
    if (!image.IsOk()) return wxBitmap();
    image.SetRGB(wxRect(0, 0, width, height), app::RedOf(colour), app::GreenOf(colour), app::BlueOf(colour));
    return wxBitmap(image);
}

}  // namespace picture
