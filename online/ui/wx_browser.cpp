/*
 * Passes web addresses to the desktop's default browser and quietly ignores any string that is not
 * one.
 */
#include "online/ui/wx_browser.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "platform/utf.h"
#include "ui/core/wx_text.h"

namespace online {

void WxBrowser::Open(const std::string& url) {
    if (!IsWebAddress(url)) return;
    wxLogNull quiet;
    wxLaunchDefaultBrowser(ui::ToWx(platform::Utf8ToWide(url)));
}

}  // namespace online
