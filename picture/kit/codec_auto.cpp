// Decoding a file of unknown type: the decoders in a fixed order, strong
// signatures first; the first that accepts the file gives the picture, and
// LibRaw is the last resort.
#include "picture/kit/codecs.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {

bool DecodeAuto(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error) {
    using Decoder = bool (*)(const std::uint8_t*, std::size_t, CxImage&, std::string&);
    // JPEG 2000 here also stands for PGX, PNM and Sun raster.
    static const Decoder kOrder[] = {DecodeBmp,      DecodeJpeg,     DecodeIco, DecodeGif, DecodePng,
                                     DecodeTiff,     DecodeMng,      DecodeTga, DecodePcx, DecodeWbmp,
                                     DecodeMetafile, DecodeJpeg2000, DecodePgx, DecodePnm, DecodeRas,
                                     DecodeSka,      DecodeRaw};
    const std::int32_t frame = img.GetFrame();
    const std::uint8_t scale = img.GetJpegScale();
    for (Decoder decode : kOrder) {
        img.Clear();
        img.SetFrame(frame);
        img.SetJpegScale(scale);
        std::string e;
        if (decode(data, size, img, e) && img.IsValid()) return true;
    }
    img.Clear();
    error = "No decoder accepts the file";
    return false;
}

}  // namespace picture::codec
