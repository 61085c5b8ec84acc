// The browser seam over wxLaunchDefaultBrowser (xdg-open on Linux). A browser
// that cannot be started shows nothing: the library's own error box is muted.
#pragma once

#include "online/browser.h"

namespace online {

class WxBrowser : public IBrowser {
public:
    void Open(const std::string& url) override;
};

}  // namespace online
