#include "online/browser.h"

#include "net/url.h"

namespace online {

bool IsWebAddress(std::string_view url) {
    // SplitUrl takes only http and https, and accepts no blank or control byte.
    return net::SplitUrl(url).has_value();
}

bool OpenWebAddress(IBrowser& browser, std::string_view url) {
    if (!IsWebAddress(url)) return false;
    browser.Open(std::string(url));
    return true;
}

}  // namespace online
