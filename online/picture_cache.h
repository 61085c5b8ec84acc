// The private folder that keeps the recommendation's picture: per user, mode
// 0700, refused when another user owns it, it is a link, or others may enter it.
#pragma once

#include <string>
#include <string_view>

namespace online {

// "$XDG_CACHE_HOME/kestovan" (else "~/.cache/kestovan"), made when missing;
// "" when no such folder can be had safely.
std::string PrivateCacheFolder();

// Makes the folder (0700) when missing and checks it; false when it cannot be
// made or is not a private folder of ours.
bool EnsurePrivateFolder(const std::string& folder);

// "." and 1 to 5 ASCII letters or digits from the address's path after its
// last "." (in the last path segment), else ".img".
std::string PictureExtension(std::string_view url);

}  // namespace online
