// Picture type numbers. 1 to 19 are the kit's own format ids and go to its
// load and save unchanged; 20 to 23 are read by the program's own roads and
// never reach the kit. 0 is unknown.
#pragma once

#include <cstdint>

namespace picture {

using ImageType = std::uint32_t;

inline constexpr ImageType kTypeUnknown = 0;
inline constexpr ImageType kTypeBmp = 1;
inline constexpr ImageType kTypeGif = 2;
inline constexpr ImageType kTypeJpeg = 3;
inline constexpr ImageType kTypePng = 4;
inline constexpr ImageType kTypeIco = 5;
inline constexpr ImageType kTypeTiff = 6;
inline constexpr ImageType kTypeTga = 7;
inline constexpr ImageType kTypePcx = 8;
inline constexpr ImageType kTypeWbmp = 9;
inline constexpr ImageType kTypeWmf = 10;
inline constexpr ImageType kTypeJp2 = 11;
inline constexpr ImageType kTypeJpc = 12;
inline constexpr ImageType kTypePgx = 13;
inline constexpr ImageType kTypePnm = 14;
inline constexpr ImageType kTypeRas = 15;
inline constexpr ImageType kTypeJbig = 16;
inline constexpr ImageType kTypeMng = 17;
inline constexpr ImageType kTypeSka = 18;
inline constexpr ImageType kTypeRaw = 19;
inline constexpr ImageType kTypeHeif = 20;
inline constexpr ImageType kTypeWebp = 21;
inline constexpr ImageType kTypePsd = 22;
inline constexpr ImageType kTypeAvif = 23;

}  // namespace picture
