/*
 * Finds or creates the private folder for downloaded pictures, and derives a file extension from a
 * picture's address. PrivateCacheFolder picks a base from the environment and passes the result to
 * EnsurePrivateFolder, which creates the path and then checks what is really there.
 */
#include "online/picture_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "net/url.h"

namespace online {
namespace {

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return false;
    // Missing folders on the way are made private too.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    // EEXIST is no failure here: mkdir leaves an existing entry and its mode untouched, so the
    // checks below decide whether it will do.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat: a link planted in the folder's place is refused, not followed.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string PrivateCacheFolder() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.cache";
    } else {
        return {};
    }
    const std::string folder = base + "/kestovan";
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

std::string PictureExtension(std::string_view url) {
    std::string path = "/";
    // An address that does not split leaves "/", which has no dot and so ends as ".img".
    if (auto parts = net::SplitUrl(url)) path = parts->path.substr(0, parts->path.find('?'));
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/v1.2/photo" gives ".img", while
    // "/v1.2/photo.png" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ".img";
    const std::string_view ext = std::string_view(path).substr(dot + 1);
    if (ext.empty() || ext.size() > 5) return ".img";
    for (char c : ext)
        if (!IsAlnum(c)) return ".img";
    return "." + std::string(ext);
}

}  // namespace online
