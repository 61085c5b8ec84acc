// LibRaw's processed pictures as PPM, the form the kit reads them back in.
#pragma once

#include <libraw/libraw.h>

#include <string>

namespace picture {

// Files larger than this are refused before LibRaw sees them.
inline constexpr std::uint64_t kMaxRawBytes = 262'144'000;

// "P5" (one colour) or "P6" (three) with the maximum 2^bits - 1, samples of
// 16 bits big-endian. False for other pictures (JPEG thumbnails, 2 or 4
// colours, a data size that does not match width x height x colours).
bool PpmFromProcessed(const libraw_processed_image_t& image, std::string& out);
// The same, written to a path through "<path>.tmp" and a rename.
bool WritePpm(const libraw_processed_image_t& image, const std::string& path);

}  // namespace picture
