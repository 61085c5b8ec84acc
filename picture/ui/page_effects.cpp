/*
 * Shows sample pictures with check boxes that switch picture effects directly in the shared
 * application options, with no separate apply step. A click on a box, or on a sample that has a
 * handler, runs Toggle, which inverts the option and refreshes the host. Box and option stay in
 * step because each box starts from its option's value.
 */
#include "picture/ui/page_effects.h"

#include <wx/checkbox.h>
#include <wx/generic/statbmpg.h>
#include <wx/sizer.h>

#include "app/app_options.h"
#include "picture/ui/dialog_support.h"

namespace picture {
namespace {

// A small sample picture above each box: a grey ramp or a colour ramp.
wxBitmap Sample(bool grey) {
    wxImage image(64, 40, false);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 40; ++y) {
            // Both ramps stay within a byte without wrapping: x * 4 ends at 252 and y * 6 at 234.
            const unsigned char v = static_cast<unsigned char>(x * 4);
            if (grey)
                image.SetRGB(x, y, v, v, v);
            else
                image.SetRGB(x, y, v, static_cast<unsigned char>(255 - v), static_cast<unsigned char>(y * 6));
        }
    return wxBitmap(image);
}

}  // namespace

CPageEffects::CPageEffects(wxWindow* parent, PictureHost host) : wxPanel(parent), host_(std::move(host)) {
    app::AppOptions& o = app::AppOptions::Instance();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    struct Column {
        int pictureId, boxId;
        const wchar_t* key;
        bool* field;
        bool grey;
    };
    const Column columns[] = {
        {kIdFxGrayscalePicture, kIdFxGrayscale, L"IDC_GRAYSCALE", &o.m_grayscale, true},
        {kIdFxNormalizePicture, kIdFxNormalize, L"IDC_NORMOLIZE", &o.m_normalize, false},
        {kIdFxSepiaPicture, kIdFxSepia, nullptr, &o.m_sepia, false},
    };
    for (const Column& c : columns) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* picture = new wxGenericStaticBitmap(this, c.pictureId, Sample(c.grey));
        auto* box = new wxCheckBox(this, c.boxId, c.key ? Tr(c.key) : wxString("Sepia"));
        box->SetValue(*c.field);
        column->Add(picture, 0, wxBOTTOM, 4);
        column->Add(box, 0);
        top->Add(column, 0, wxALL, 10);
        // The handlers outlive the columns array, so they take a copy of the pointer. It leads
        // into the options instance, which must outlast the page.
        bool* field = c.field;
        box->Bind(wxEVT_CHECKBOX, [this, field](wxCommandEvent&) { Toggle(*field); });
        // The sepia picture does nothing; the other two act as their box.
        if (c.boxId != kIdFxSepia)
            picture->Bind(wxEVT_LEFT_DOWN, [this, field, box](wxMouseEvent&) {
                Toggle(*field);
                // SetValue sends no checkbox event, so the option is not flipped a second time.
                box->SetValue(*field);
            });
        if (c.boxId == kIdFxSepia) {
            picture->Hide();
            box->Hide();
        }
    }
    SetSizer(top);
}

void CPageEffects::Toggle(bool& field) {
    field = !field;
    host_.Refresh();
}

}  // namespace picture
