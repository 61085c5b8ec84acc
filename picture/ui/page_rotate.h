// The rotation page: quarter turns, mirror, flip, free angle and automatic rotation.
#pragma once

#include <wx/panel.h>

#include "picture/ui/picture_host.h"

namespace picture {

enum PageRotateId {
    kIdRotLeft = 1008,
    kIdRotRight = 10071,
    kIdRotMirror = 1009,
    kIdRotFlip = 1010,
    kIdRotFree = 1011,
    kIdRotAuto = 1116,
    kIdRotHiddenLabel = 1016,
};

// The quarter turns, kept within -180..180: a turn past -180 or 180 wraps.
int RotateLeft(int angle);
int RotateRight(int angle);

class CPageRoate : public wxPanel {
public:
    CPageRoate(wxWindow* parent, PictureHost host);

private:
    void OnAutoRotate();
    PictureHost host_;
};

}  // namespace picture
