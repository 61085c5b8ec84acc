// Small pictures made in code for the kit's tests, and a read-back through
// ImageMagick's identify (a test tool only).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "picture/kit/ximage.h"

namespace picture::testing {

// 24 bits: red grows with x, green with y, blue from both.
CxImage Gradient(std::uint32_t w, std::uint32_t h);
// Palette picture of the depth (1, 4 or 8) with distinct palette colours.
CxImage Indexed(std::uint32_t w, std::uint32_t h, std::uint32_t bpp);
// Each pixel's red and green hold its column and its row counted from the top.
CxImage Numbered(std::uint32_t w, std::uint32_t h);
// Column and top-down row that a pixel of a Numbered picture came from.
std::pair<int, int> Origin(const CxImage& img, std::uint32_t x, std::uint32_t top);
CxImage Flat(std::uint32_t w, std::uint32_t h, RgbQuad c);
// Largest difference of any channel between two pictures of equal size (-1: sizes differ).
int MaxDifference(const CxImage& a, const CxImage& b);
// "<width> <height> <format>" of the file's first frame from identify, or "" when it fails.
std::string Identify(const std::string& path);
// identify's output for a format string (for example "%C", the compression) of the first frame.
std::string IdentifyFormat(const std::string& path, const std::string& format);
// Number of frames identify sees in the file.
int IdentifyFrames(const std::string& path);
bool HaveIdentify();

}  // namespace picture::testing
