// Wide paths and the bytes the kernel uses. Bytes that are not valid UTF-8 are
// carried in wide text as U+DC80..U+DCFF and turned back on the way out, so
// every name a folder scan finds can be opened again.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToNativePath(std::wstring_view path);
std::wstring FromNativePath(std::string_view path);

// Folder of the running program (/proc/self/exe), without a trailing "/".
std::wstring ProgramFolder();
// Base name of the program file, without folder.
std::wstring ProgramBaseName();

// Joins a folder and a relative part with exactly one "/".
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// Folder part of a path (up to, not including, the last "/"); "" when none.
std::wstring ParentFolder(std::wstring_view path);

// $TMPDIR when it names a folder, else "/tmp".
std::string TempRoot();

// A private folder "<root>/<prefix>-XXXXXX" (mkdtemp, mode 0700), by default
// under TempRoot(), removed with everything in it when the object goes unless
// it is kept.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "ostrilla");
    TempFolder(std::string_view prefix, const std::string& root);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }  // native, no trailing "/"
    void Keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

// "<prefix>-<pid>": the prefix of a TempFolder that SweepStaleTempFolders can
// tell from another process's.
std::string ProcessTempPrefix(std::string_view prefix);

// Removes from root the folders named "<prefix>-<pid>-XXXXXX" that a killed
// process of ours left: owned by us, a real folder (no link), and no process
// <pid> exists any more. Everything else stays.
void SweepStaleTempFolders(const std::string& root, std::string_view prefix);

// Removes a file or a folder tree; errors are ignored.
void RemoveTree(const std::string& nativePath);

}  // namespace platform
