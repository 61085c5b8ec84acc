// The effects page: grey scale and normalised colours (and the hidden sepia box).
#pragma once

#include <wx/panel.h>

#include "picture/ui/picture_host.h"

namespace picture {

enum PageEffectsId {
    kIdFxGrayscale = 1012,
    kIdFxNormalize = 1013,
    kIdFxSepia = 1014,
    kIdFxGrayscalePicture = 176,
    kIdFxNormalizePicture = 1136,
    kIdFxSepiaPicture = 1137,
};

class CPageEffects : public wxPanel {
public:
    CPageEffects(wxWindow* parent, PictureHost host);

private:
    void Toggle(bool& field);
    PictureHost host_;
};

}  // namespace picture
