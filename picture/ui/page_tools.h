// The tools page: renaming and watermarks.
#pragma once

#include <wx/panel.h>

#include "picture/ui/picture_host.h"

namespace picture {

enum PageToolsId {
    kIdToolsRename = 1123,
    kIdToolsWatermarks = 1105,
};

class CPageTools : public wxPanel {
public:
    CPageTools(wxWindow* parent, PictureHost host);

private:
    PictureHost host_;
};

}  // namespace picture
