// The PSD reader on arbitrary files: it answers a result code, and a
// successful read holds exactly width x height x 3 bytes.
#include <cstdlib>

#include "fuzz_memfile.h"
#include "picture/psd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemFile file(data, size);
    picture::PsdReader reader(file.path());
    const int rc = reader.result();
    if (rc == picture::kPsdOk) {
        if (reader.width() >= picture::PsdReader::kMaxSide || reader.height() >= picture::PsdReader::kMaxSide)
            std::abort();
        if (reader.rgb().size() != std::size_t{reader.width()} * reader.height() * 3) std::abort();
    } else if (rc != picture::kPsdConversionFailed && rc != picture::kPsdReadFailed &&
               rc != picture::kPsdFormatFailed) {
        std::abort();
    }
    return 0;
}
