// Opening a web page in the user's browser, behind one seam: the window layer
// supplies the real one, tests a recorder. A failure to open shows nothing.
#pragma once

#include <string>
#include <string_view>

namespace online {

class IBrowser {
public:
    virtual ~IBrowser() = default;
    // Opens an http or https address; reports nothing.
    virtual void Open(const std::string& url) = 0;
};

// True for a well-formed absolute "http://" or "https://" address.
bool IsWebAddress(std::string_view url);

// Hands the address to the browser only when it is a web address.
bool OpenWebAddress(IBrowser& browser, std::string_view url);

}  // namespace online
