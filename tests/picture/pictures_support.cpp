/*
 * Builds test pictures from pixel coordinates, so a test can work out what a pixel should hold,
 * and compares two pictures channel by channel. The rest runs identify as a child process and
 * turns its captured output into a string or a frame count. Picture rows count from the bottom, so
 * the top-down helpers flip them with height - 1 - top.
 */
#include "pictures_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/process.h"

namespace picture::testing {

// The divisors are at least 1, so a picture one pixel wide or high does not divide by zero. With w
// = 64, column 63 gives 63 * 255 / 63 = 255.
CxImage Gradient(std::uint32_t w, std::uint32_t h) {
    CxImage img;
    img.Create(w, h, 24);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetPixelColor(
                x, y,
                MakeRgbQuad(static_cast<std::uint8_t>(x * 255 / std::max(1u, w - 1)),
                            static_cast<std::uint8_t>(y * 255 / std::max(1u, h - 1)),
                            static_cast<std::uint8_t>((x + y) * 255 / std::max(1u, w + h - 2))));
    return img;
}

// The index moves on by 3 per row: at 4 bits, x = 5, y = 4 gives 17 % 16 = 1. Green, 255 - k,
// alone keeps up to 256 entries distinct, while red and blue can wrap.
CxImage Indexed(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
    CxImage img;
    img.Create(w, h, bpp);
    const std::uint32_t n = 1u << bpp;
    std::vector<RgbQuad> pal(n);
    for (std::uint32_t k = 0; k < n; ++k)
        pal[k] = MakeRgbQuad(static_cast<std::uint8_t>(k * 37), static_cast<std::uint8_t>(255 - k),
                             static_cast<std::uint8_t>(k * 11 + 3));
    img.SetPalette(pal);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetPixelIndex(x, y, static_cast<std::uint8_t>((x + 3 * y) % n));
    return img;
}

// Byte channels limit this to 256 columns and rows; column 256 would read as 0 again.
CxImage Numbered(std::uint32_t w, std::uint32_t h) {
    CxImage img;
    img.Create(w, h, 24);
    for (std::uint32_t top = 0; top < h; ++top)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetPixelColor(x, h - 1 - top,
                              MakeRgbQuad(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(top), 7));
    return img;
}

std::pair<int, int> Origin(const CxImage& img, std::uint32_t x, std::uint32_t top) {
    const RgbQuad c = img.GetPixelColor(x, img.GetHeight() - 1 - top);
    return {c.red, c.green};
}

CxImage Flat(std::uint32_t w, std::uint32_t h, RgbQuad c) {
    CxImage img;
    img.Create(w, h, 24);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) img.SetPixelColor(x, y, c);
    return img;
}

int MaxDifference(const CxImage& a, const CxImage& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return -1;
    int worst = 0;
    for (std::uint32_t y = 0; y < a.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < a.GetWidth(); ++x) {
            const RgbQuad p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            worst = std::max(
                {worst, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
        }
    return worst;
}

namespace {

platform::ProcessResult RunIdentify(const std::vector<std::string>& args) {
    platform::ProcessCommand command;
    command.program = platform::FindOnPath("identify");
    command.args = args;
    command.captureOutput = true;
    return platform::RunProcess(command, std::chrono::seconds(60));
}

}  // namespace

bool HaveIdentify() { return !platform::FindOnPath("identify").empty(); }

std::string IdentifyFormat(const std::string& path, const std::string& format) {
    // identify itself expands the backslash and n into a line end, and [0] picks the first frame.
    const auto r = RunIdentify({"-format", format + "\\n", path + "[0]"});
    if (!r.exited || r.exitCode != 0) return "";
    return r.output.substr(0, r.output.find('\n'));
}

std::string Identify(const std::string& path) { return IdentifyFormat(path, "%w %h %m"); }

int IdentifyFrames(const std::string& path) {
    // The format prints one x per frame, so the path goes without [0] and the letters are counted.
    const auto r = RunIdentify({"-format", "x", path});
    if (!r.exited || r.exitCode != 0) return -1;
    return static_cast<int>(std::count(r.output.begin(), r.output.end(), 'x'));
}

}  // namespace picture::testing
