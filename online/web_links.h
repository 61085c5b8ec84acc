// The web-link commands of the main window and the maker submenu of its menu
// bar, as data that the window layer turns into menu items.
#pragma once

#include <string>
#include <vector>

#include "online/browser.h"
#include "online/services.h"

namespace online {

enum class WebLink { Deals, TodayOffer, Newsletter, Products, Support };

// Command ids of the main window.
inline constexpr int kCmdDeals = 32816;
inline constexpr int kCmdTodayOffer = 32819;
inline constexpr int kCmdNewsletter = 32820;
inline constexpr int kCmdProducts = 32821;
inline constexpr int kCmdSupport = 32822;
inline constexpr int kCmdCheckUpdates = 32791;

// The page of a command with its tracking query.
std::string WebLinkAddress(WebLink link, const OnlineServices& services);

// Opens the command's page; nothing is shown when the browser fails.
void OpenWebLink(WebLink link, const OnlineServices& services, IBrowser& browser);

struct MenuItemModel {
    int id = 0;  // 0 for a separator
    std::wstring text;
};

// The maker submenu: its title, then from top to bottom the support item,
// the check item and the separator of its template. The deals, today's
// offer, newsletter and products commands have no item.
struct MakerMenuModel {
    std::wstring title;
    std::vector<MenuItemModel> items;
};
MakerMenuModel BuildHelpMenu(const locale::LocaleManagerBase& table);

}  // namespace online
