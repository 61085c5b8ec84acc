// The converter roads: HEIF, WebP and AVIF decoding and WebP encoding. Each
// load makes one private 0700 folder holding the copy of the input and the
// program's output under plain names; the program runs there with an
// argument vector and a time-out, and is judged only by the file it leaves.
#include "picture/kit/converter.h"
#include "picture/kit/raw_log.h"
#include "picture/loading.h"
#include "platform/file.h"

namespace picture {
namespace {

// 1 GiB, applied both to the input copy and to the encoded WebP file that is read back.
constexpr std::uint64_t kMaxInputBytes = 1ull << 30;

// Copies the input into a new private folder under `name`.
bool CopyIntoFolder(const std::wstring& path, const char* prefix, const std::string& name,
                    std::unique_ptr<platform::TempFolder>& folder) {
    // The caller gets the folder even when a later step fails, so heif2image can still log its
    // path.
    folder = std::make_unique<platform::TempFolder>(prefix);
    if (!folder->ok()) return false;
    std::string bytes;
    if (platform::ReadFile(platform::ToNativePath(path), bytes, kMaxInputBytes) != platform::ReadResult::Ok)
        return false;
    return platform::WriteFileAtomic(folder->path() + "/" + name, bytes) == platform::WriteResult::Ok;
}

bool LoadOutput(const std::string& file, ImageType type, CxImage& img) {
    // Cleared before the output is looked for, so that no earlier picture remains when the program
    // left no file.
    img.Clear();
    if (!platform::IsRegularFile(file)) return false;
    return img.Load(platform::FromNativePath(file), type);
}

std::string Flag(bool b) { return b ? "1" : "0"; }

}  // namespace

// Full mode tries JPEG and falls back to PNG when that gives no loadable image. EXIF data comes
// from the HEIF file itself; the converted JPEG's data is used only when that left the block
// empty.
bool heif2image(const std::wstring& path, CxImage* img, bool thumbnail, ExifBlock* exif) {
    if (!img) return false;
    const std::string native = platform::ToNativePath(path);
    const std::string exe = FindConverter(thumbnail ? "heif-thumbnailer" : "heif-convert");
    std::unique_ptr<platform::TempFolder> folder;
    const bool copied = CopyIntoFolder(path, "heic", "in.heic", folder);
    // Written before the copy's result is acted on, so the log names the program and the folder
    // for a failed copy as well.
    WriteRawLog("heif2image '" + native + "' thumb=" + Flag(thumbnail) + ": exe='" + exe +
                "' exeExists=" + Flag(!exe.empty()) + " tmpDir='" + (folder ? folder->path() : "") + "'");
    // Reads the caller's file, not the copy, so exif can be filled even when the function then
    // returns false.
    if (exif) ReadHeicExif(native, *exif);
    if (!copied) {
        WriteRawLog("heif2image: CopyFile to 'in.heic' failed");
        return false;
    }
    const std::string dir = folder->path();
    bool ok = false;
    if (!thumbnail) {
        // JPEG first, at full quality; it also carries the EXIF data.
        RunCommand(exe, {"-q", "100", "in.heic", "out.jpg"}, dir);
        const bool exists = platform::IsRegularFile(dir + "/out.jpg");
        WriteRawLog("heif2image: jpg attempt exists=" + Flag(exists) + " out='" + dir + "/out.jpg'");
        if (exists) {
            ok = LoadOutput(dir + "/out.jpg", kTypeJpeg, *img);
            if (ok && exif && exif->empty()) ReadJpegExif(dir + "/out.jpg", *exif);
        }
    }
    if (!ok) {
        // heif-thumbnailer writes PNG only, so thumbnail mode starts here.
        RunCommand(exe, {"in.heic", "out.png"}, dir);
        ok = LoadOutput(dir + "/out.png", kTypePng, *img);
    }
    // Load saw only the path of the temporary output; this records the caller's own file instead.
    if (ok) img->SetLoadedPath(path);
    WriteRawLog("heif2image '" + native + "' thumb=" + Flag(thumbnail) + ": result=" + Flag(ok) +
                " valid=" + Flag(img->IsValid()));
    return ok;
}

// After a successful copy, out owns the folder even if the program left no file, and out.path is
// of use only while out keeps that folder. A failed copy leaves out in its empty state.
bool DecodeWebpWithHelper(const std::wstring& path, ConverterOutput& out, bool thumbnail) {
    out = ConverterOutput{};
    std::unique_ptr<platform::TempFolder> folder;
    if (!CopyIntoFolder(path, "wbp", "in.webp", folder)) return false;
    std::vector<std::string> args{"in.webp", "-o", "out.png"};
    // A height of 0 tells dwebp to keep the proportions, so the thumbnail is 200 pixels wide: 1600
    // by 800 becomes 200 by 100.
    if (thumbnail) args.insert(args.end(), {"-resize", "200", "0"});
    RunCommand(FindConverter("dwebp"), args, folder->path());
    // The path must be built before the move below, which leaves folder null.
    out.path = folder->path() + "/out.png";
    out.folder = std::move(folder);
    return platform::IsRegularFile(out.path);
}

bool DecodeAvifWithHelper(const std::wstring& path, ConverterOutput& out) {
    out = ConverterOutput{};
    std::unique_ptr<platform::TempFolder> folder;
    if (!CopyIntoFolder(path, "avi", "in.avif", folder)) return false;
    // Asks for 8 bits per channel in the PNG, also when the AVIF holds 10 or 12.
    RunCommand(FindConverter("avifdec"), {"--depth", "8", "in.avif", "out.png"}, folder->path());
    out.path = folder->path() + "/out.png";
    out.folder = std::move(folder);
    return platform::IsRegularFile(out.path);
}

bool LoadAvifImage(const std::wstring& path, CxImage& img) {
    img.Clear();
    // Owns the folder that holds the PNG, so it has to stay alive until LoadOutput has read the
    // file.
    ConverterOutput out;
    if (!DecodeAvifWithHelper(path, out) || !LoadOutput(out.path, kTypePng, img)) return false;
    img.SetLoadedPath(path);
    return img.IsValid();
}

// The target is written only after the output has passed the check below, so a failed encoding
// leaves a file already at webpPath untouched.
bool EncodeWebpWithHelper(const std::wstring& pngPath, const std::wstring& webpPath) {
    std::unique_ptr<platform::TempFolder> folder;
    if (!CopyIntoFolder(pngPath, "wci", "in.png", folder)) return false;
    RunCommand(FindConverter("cwebp"), {"in.png", "-o", "out.webp"}, folder->path());
    std::string bytes;
    // A WebP file opens with "RIFF", a 4-byte size and "WEBP", 12 bytes in all. The length test
    // has to come first, because compare throws when its start lies beyond the string.
    if (platform::ReadFile(folder->path() + "/out.webp", bytes, kMaxInputBytes) != platform::ReadResult::Ok ||
        bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WEBP") != 0)
        return false;
    return platform::WriteFileAtomic(platform::ToNativePath(webpPath), bytes) == platform::WriteResult::Ok;
}

}  // namespace picture
