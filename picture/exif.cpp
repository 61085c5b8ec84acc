/*
 * Reads EXIF data from JPEG and HEIC files, patches it and writes it back into JPEG files. An
 * ExifBlock is a six-byte "Exif" header followed by TIFF data, and the offsets stored in that data
 * count from byte 6 of the block. WalkSegments finds the block in a JPEG, while ReadHeicExif
 * follows the box structure of a HEIC file and delivers the same layout. Tiff then reads or
 * changes single entries in place. For output a block is patched first and inserted second,
 * because the insertion copies its bytes as they are.
 */
#include "picture/exif.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/file.h"

namespace picture {
namespace {

constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kTiffStart = 6;

// TIFF data inside a block, read and written in its own byte order. The
// order is a member, not process-wide state: loaders run on several threads.
class Tiff {
public:
    Tiff(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Reads the byte-order mark and the number 42.
    bool Open() {
        // Eight bytes are the whole TIFF header: the order mark, the number 42 and the offset of
        // the first IFD, which callers fetch with U32(4) once Open has succeeded.
        if (size_ < 8) return false;
        if (data_[0] == 'I' && data_[1] == 'I') {
            little_ = true;
        } else if (data_[0] == 'M' && data_[1] == 'M') {
            little_ = false;
        } else {
            return false;
        }
        // Comes after little_ is set, because U16 already reads in that order.
        return U16(2) == 42;
    }

    std::size_t size() const { return size_; }
    bool Fits(std::size_t offset, std::size_t length) const {
        // Comparing with size_ - offset instead of adding keeps a huge length from wrapping past
        // the test. In 100 bytes, offset 96 with length 4 fits and length 5 does not.
        return offset <= size_ && length <= size_ - offset;
    }

    // Neither this nor the other accessors check bounds; the caller must have tested the position
    // with Fits or Ifd. The bytes 01 12 read as 0x1201 in little-endian data and as 0x0112 in
    // big-endian data.
    std::uint16_t U16(std::size_t at) const {
        return little_ ? static_cast<std::uint16_t>(data_[at] | (data_[at + 1] << 8))
                       : static_cast<std::uint16_t>((data_[at] << 8) | data_[at + 1]);
    }
    std::uint32_t U32(std::size_t at) const {
        const std::uint32_t a = data_[at], b = data_[at + 1], c = data_[at + 2], d = data_[at + 3];
        return little_ ? (a | (b << 8) | (c << 16) | (d << 24)) : ((a << 24) | (b << 16) | (c << 8) | d);
    }
    void Put16(std::size_t at, std::uint16_t v) {
        data_[at + (little_ ? 0 : 1)] = static_cast<std::uint8_t>(v & 0xFF);
        data_[at + (little_ ? 1 : 0)] = static_cast<std::uint8_t>(v >> 8);
    }
    void Put32(std::size_t at, std::uint32_t v) {
        // Byte i counts from the lowest one, so it goes to at + i in little-endian data and to at
        // + 3 - i in big-endian data.
        for (int i = 0; i < 4; ++i)
            data_[at + (little_ ? i : 3 - i)] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }

    // Offset of an IFD's first entry and its entry count, when the whole
    // table (count, entries and the next-IFD link) lies inside.
    bool Ifd(std::size_t offset, std::size_t& first, std::size_t& count) const {
        if (!Fits(offset, 2)) return false;
        count = U16(offset);
        // Covers the count and the 12-byte entries, so three entries need 38 bytes.
        // LocateExifThumbnail tests the four-byte link behind them itself.
        if (!Fits(offset, 2 + 12 * count)) return false;
        first = offset + 2;
        return true;
    }

private:
    std::uint8_t* data_;
    std::size_t size_;
    bool little_ = true;
};

bool HasExifHeader(const std::uint8_t* p, std::size_t n) {
    return n >= sizeof kExifHeader && std::memcmp(p, kExifHeader, sizeof kExifHeader) == 0;
}

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
// Takes up to 8 bytes, high byte first. A width of 0 gives 0, which the optional "iloc" fields
// rely on.
std::uint64_t BeN(const std::uint8_t* p, unsigned bytes) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Walks the segments of a JPEG header. `visit` gets the marker, the
// segment's start (its FF byte) and its whole length (marker and length
// field included); it returns false to stop. Ends at SOS or EOI.
template <class Visit>
void WalkSegments(std::string_view jpeg, Visit visit) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(jpeg.data());
    const std::size_t n = jpeg.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return;
    std::size_t at = 2;
    // Each step forward has been checked against the bytes left, so at never passes n and the
    // subtraction cannot wrap.
    while (n - at >= 4) {
        if (p[at] != 0xFF) return;
        const std::uint8_t marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return;
        const std::size_t length = Be16(p + at + 2);
        // The length field counts its own two bytes but not the marker. So 2 is the smallest valid
        // value, and a field of 16 means a segment of 18 bytes.
        if (length < 2 || length > n - at - 2) return;
        if (!visit(marker, at, length + 2)) return;
        at += length + 2;
    }
}

}  // namespace

bool FindExifSegment(std::string_view jpeg, ExifBlock& block) {
    block.clear();
    bool found = false;
    WalkSegments(jpeg, [&](std::uint8_t marker, std::size_t at, std::size_t whole) {
        if (marker != 0xE1) return true;
        const auto* payload = reinterpret_cast<const std::uint8_t*>(jpeg.data()) + at + 4;
        const std::size_t size = whole - 4;
        // APP1 segments also carry other data, such as XMP, so one without the Exif header is
        // passed over and the walk goes on.
        if (size <= 5 || !HasExifHeader(payload, size)) return true;
        block.assign(payload, payload + size);
        found = true;
        return false;
    });
    return found;
}

bool ReadJpegExif(const std::string& path, ExifBlock& block) {
    block.clear();
    std::string bytes;
    if (platform::ReadFile(path, bytes, kMaxExifSourceBytes) != platform::ReadResult::Ok) return false;
    if (bytes.size() < 5) return false;
    return FindExifSegment(bytes, block);
}

namespace {

// One ISO base media box: its type, where its contents start and how long
// they are. All arithmetic is 64-bit and checked against `limit`.
struct Box {
    char type[5] = {};
    std::uint64_t contents = 0;
    std::uint64_t length = 0;
    std::uint64_t next = 0;
};

// A size field of 1 means that a 64-bit size follows the type, and 0 means that the box runs to
// limit. A box at 100 with size 24 gives contents 108, length 16 and next 124.
bool ReadBox(const std::uint8_t* data, std::uint64_t at, std::uint64_t limit, Box& box) {
    if (at > limit || limit - at < 8) return false;
    std::uint64_t size = Be32(data + at);
    std::uint64_t header = 8;
    std::memcpy(box.type, data + at + 4, 4);
    if (size == 1) {
        if (limit - at < 16) return false;
        size = BeN(data + at + 8, 8);
        header = 16;
    } else if (size == 0) {
        size = limit - at;
    }
    // A size no smaller than the header puts next beyond at, so a loop over boxes moves on with
    // each one. The second test keeps the contents within limit.
    if (size < header || size > limit - at) return false;
    box.contents = at + header;
    box.length = size - header;
    box.next = at + size;
    return true;
}

// Owns the descriptor and reads pieces by position, so that a large picture need not be loaded
// whole to find its metadata.
struct FileReader {
    int fd = -1;
    std::uint64_t size = 0;
    ~FileReader() {
        if (fd >= 0) close(fd);
    }
    bool Open(const std::string& path) {
        // O_NONBLOCK keeps the call from waiting on a FIFO, which the S_ISREG test then turns
        // away. The destructor closes the descriptor in that case too.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        size = static_cast<std::uint64_t>(st.st_size);
        return true;
    }
    bool Read(std::uint64_t at, std::uint64_t length, std::vector<std::uint8_t>& out) {
        // Tested before the resize, so a damaged length cannot ask for more memory than the file
        // has bytes.
        if (at > size || length > size - at) return false;
        out.resize(length);
        std::uint64_t done = 0;
        // pread may deliver less than was asked for, so it is repeated from where it stopped. A
        // result of 0 means that the file has become shorter since Open.
        while (done < length) {
            const ssize_t n = pread(fd, out.data() + done, length - done, static_cast<off_t>(at + done));
            if (n <= 0) return false;
            done += static_cast<std::uint64_t>(n);
        }
        return true;
    }
};

}  // namespace

// Finds the Exif item's number in "iinf", then looks up that number in "iloc" to learn where its
// bytes lie. The block is cleared first and filled only at the very end, so a false result leaves
// it empty.
bool ReadHeicExif(const std::string& path, ExifBlock& block) {
    block.clear();
    FileReader file;
    if (!file.Open(path) || file.size < 16) return false;

    // 1. The top-level "meta" box, reading only each box's header.
    std::vector<std::uint8_t> header;
    std::uint64_t at = 0;
    Box meta;
    for (;;) {
        // The last box may have fewer than 16 bytes left, so the read is cut to the rest. Only the
        // 64-bit size form needs all 16.
        if (file.size - at < 8 || !file.Read(at, std::min<std::uint64_t>(16, file.size - at), header))
            return false;
        std::uint64_t size = Be32(header.data());
        std::uint64_t headerLength = 8;
        if (size == 1) {
            if (header.size() < 16) return false;
            size = BeN(header.data() + 8, 8);
            headerLength = 16;
        } else if (size == 0) {
            size = file.size - at;
        }
        if (size < headerLength || size > file.size - at) return false;
        if (std::memcmp(header.data() + 4, "meta", 4) == 0) {
            meta.contents = at + headerLength;
            meta.length = size - headerLength;
            break;
        }
        at += size;
        // Too little is left for another box header, so the file has no "meta" box.
        if (at > file.size || file.size - at < 8) return false;
    }

    // 2. A full box: 4 bytes of version and flags before the children.
    if (meta.length < 4) return false;
    const std::uint64_t childBytes = meta.length - 4;
    // The children are read into memory as a whole, hence the cap of 32 MiB. With 8 bytes or fewer
    // there is room for no more than an empty box.
    if (childBytes <= 8 || childBytes > 33'554'432) return false;
    std::vector<std::uint8_t> children;
    if (!file.Read(meta.contents + 4, childBytes, children)) return false;

    // 3. "iinf" and "iloc".
    const std::uint8_t* iinf = nullptr;
    const std::uint8_t* iloc = nullptr;
    std::uint64_t iinfLength = 0, ilocLength = 0;
    // A damaged child ends the walk but keeps what was found before it; the test after the loop
    // decides whether that is enough. If a type occurs twice, the later box wins.
    for (std::uint64_t c = 0; c < children.size();) {
        Box box;
        if (!ReadBox(children.data(), c, children.size(), box)) break;
        if (std::memcmp(box.type, "iinf", 4) == 0) {
            iinf = children.data() + box.contents;
            iinfLength = box.length;
        } else if (std::memcmp(box.type, "iloc", 4) == 0) {
            iloc = children.data() + box.contents;
            ilocLength = box.length;
        }
        c = box.next;
    }
    // Both boxes open with 4 bytes of version and flags. Six bytes of "iinf" then reach a 16-bit
    // entry count, and eight bytes of "iloc" reach its two size bytes and a 16-bit item count.
    if (!iinf || !iloc || iinfLength <= 5 || ilocLength <= 7) return false;

    // 4. The first item of type "Exif".
    const bool shortCount = iinf[0] == 0;
    // Version 0 has a 16-bit count at byte 4 and its entries at 6; later versions have a 32-bit
    // count and their entries at 8.
    const std::uint64_t entriesAt = shortCount ? 6 : 8;
    if (iinfLength < entriesAt) return false;
    const std::uint64_t entryCount = shortCount ? Be16(iinf + 4) : Be32(iinf + 4);
    std::uint64_t exifItem = 0;
    bool haveItem = false;
    std::uint64_t e = entriesAt;
    // An entry count larger than the entries present is harmless, because ReadBox fails at the end
    // of "iinf" and ends the loop.
    for (std::uint64_t i = 0; i < entryCount && !haveItem; ++i) {
        Box box;
        if (!ReadBox(iinf, e, iinfLength, box)) break;
        const std::uint64_t start = box.contents - 8;  // offsets below count from the box's start
        if (std::memcmp(box.type, "infe", 4) == 0 && box.length >= 4) {
            // After the 8-byte header come version and flags (4), the item number, a protection
            // index (2) and the type. Version 2 has a 2-byte number, which puts the type at 8 + 4
            // + 2 + 2 = 16; version 3 has a 4-byte number, which puts it at 18.
            const std::uint8_t version = iinf[box.contents];
            const std::uint64_t end = box.next;
            if (version == 2 && end - start >= 20) {
                if (std::memcmp(iinf + start + 16, "Exif", 4) == 0) {
                    exifItem = Be16(iinf + start + 12);
                    haveItem = true;
                }
            } else if (version >= 3 && end - start >= 22) {
                if (std::memcmp(iinf + start + 18, "Exif", 4) == 0) {
                    exifItem = Be32(iinf + start + 12);
                    haveItem = true;
                }
            }
        }
        e = box.next;
    }
    if (!haveItem) return false;

    // 5. Its first extent, from "iloc".
    const std::uint8_t version = iloc[0];
    // Field widths in bytes, packed two to a byte: 0x44 in iloc[4] means 4-byte offsets and 4-byte
    // lengths. A width of 0 means that the field is absent and reads as 0.
    const unsigned offsetSize = iloc[4] >> 4, lengthSize = iloc[4] & 15, baseSize = iloc[5] >> 4;
    // Only versions 1 and 2 have an extent index; in other versions these four bits must not be
    // taken for a width.
    const unsigned indexSize = (version == 1 || version == 2) ? (iloc[5] & 15) : 0;
    // The item count stands at byte 6. It takes 4 bytes above version 1, so the items start at 10,
    // and 2 bytes otherwise, so they start at 8.
    std::uint64_t p = version > 1 ? 10 : 8;
    if (ilocLength < p) return false;
    const std::uint64_t itemCount = version > 1 ? Be32(iloc + 6) : Be16(iloc + 6);
    // Reads the next field and moves p past it. It refuses a width above 8, the most that v can
    // hold, and p never passes ilocLength, so the subtraction cannot wrap.
    auto take = [&](unsigned bytes, std::uint64_t& v) {
        if (bytes > 8 || ilocLength - p < bytes) return false;
        v = BeN(iloc + p, bytes);
        p += bytes;
        return true;
    };
    std::uint64_t fileOffset = 0, extentLength = 0;
    bool haveExtent = false;
    for (std::uint64_t i = 0; i < itemCount && !haveExtent; ++i) {
        std::uint64_t id = 0, method = 0, dataRef = 0, base = 0, extents = 0;
        if (!take(version > 1 ? 4 : 2, id)) return false;
        if (version == 1 || version == 2) {
            std::uint64_t two = 0;
            if (!take(2, two)) return false;
            method = two & 15;
        }
        // The data reference, like the extent index below, is read only to get past it to the next
        // field.
        if (!take(2, dataRef) || !take(baseSize, base) || !take(2, extents)) return false;
        // The extents of other items are read through as well, since the next item starts only
        // where they end.
        for (std::uint64_t x = 0; x < extents; ++x) {
            std::uint64_t index = 0, offset = 0, length = 0;
            if (!take(indexSize, index) || !take(offsetSize, offset) || !take(lengthSize, length))
                return false;
            if (x == 0 && id == exifItem) {
                // Method 0 means that the offset counts from the start of the file. Other methods
                // count from elsewhere, which the read below could not follow.
                if (method != 0) return false;
                if (offset > ~std::uint64_t{0} - base) return false;  // base plus offset overflows
                fileOffset = base + offset;
                extentLength = length;
                haveExtent = true;
            }
        }
    }
    if (!haveExtent) return false;

    // 6. The extent: a 32-bit offset to the TIFF header, then TIFF data.
    if (extentLength >= (std::uint64_t{1} << 32) || extentLength < 12 || extentLength > 67'108'864)
        return false;
    std::vector<std::uint8_t> data;
    if (!file.Read(fileOffset, extentLength, data)) return false;
    // The offset counts from behind its own four bytes: with n = 6 the TIFF header starts at byte
    // 10. The test for n + 12 leaves at least 8 bytes there, and 64-bit arithmetic keeps the sum
    // from overflowing.
    const std::uint64_t n = Be32(data.data());
    if (data.size() < n + 12) return false;
    const std::uint8_t* tiff = data.data() + 4 + n;
    const bool le = std::memcmp(tiff, "II\x2A\0", 4) == 0;
    const bool be = std::memcmp(tiff, "MM\0\x2A", 4) == 0;
    if (!le && !be) return false;

    // 7. "Exif\0\0" and the TIFF data.
    block.assign(kExifHeader, kExifHeader + sizeof kExifHeader);
    block.insert(block.end(), tiff, static_cast<const std::uint8_t*>(data.data() + data.size()));
    return true;
}

// Changes only entries that the first IFD already has and adds none. A block whose header or table
// cannot be read is returned as it came.
void PrepareExifForOutput(ExifBlock& block, std::uint32_t dpi) {
    if (block.size() < 14 || !HasExifHeader(block.data(), block.size())) return;
    Tiff tiff(block.data() + kTiffStart, block.size() - kTiffStart);
    if (!tiff.Open()) return;
    std::size_t first = 0, count = 0;
    if (!tiff.Ifd(tiff.U32(4), first, count)) return;
    for (std::size_t i = 0; i < count; ++i) {
        // An entry has its tag at 0, its type at 2, its value count at 4, and at 8 the value
        // itself or, when it is longer than four bytes, its offset.
        const std::size_t entry = first + 12 * i;
        const std::uint16_t tag = tiff.U16(entry);
        const std::uint16_t type = tiff.U16(entry + 2);
        switch (tag) {
            case 274: tiff.Put16(entry + 8, 1); break;  // orientation: the pixels are upright now
            case 282:
            case 283: {
                // Only a RATIONAL has an 8-byte value behind its offset; any
                // other type would make the offset field point anywhere.
                if (type != 5) break;
                const std::size_t at = tiff.U32(entry + 8);
                if (!tiff.Fits(at, 8)) break;
                // A RATIONAL is a numerator followed by a denominator, so 300 dpi is stored as 300
                // and 1.
                tiff.Put32(at, dpi);
                tiff.Put32(at + 4, 1);
                break;
            }
            case 296: tiff.Put16(entry + 8, 2); break;  // unit: inches
            default: break;
        }
    }
}

bool InsertExifSegment(const std::string& jpegPath, const ExifBlock& block) {
    // The length written below has only two bytes, so the block needs an upper bound.
    if (block.empty() || block.size() > kMaxExifBlock) return false;
    std::string jpeg;
    if (platform::ReadFile(jpegPath, jpeg, std::uint64_t{1} << 32) != platform::ReadResult::Ok) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(jpeg.data());
    if (jpeg.size() < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;

    // After SOI and every APP0; an APP1 found there is replaced.
    std::size_t insertAt = 2, oldApp1 = 0;
    // The walk stops at the first segment that is not APP0, so an APP1 further on is not looked
    // for and stays in the file.
    WalkSegments(jpeg, [&](std::uint8_t marker, std::size_t at, std::size_t whole) {
        if (marker == 0xE0) {
            insertAt = at + whole;
            return true;
        }
        if (marker == 0xE1) {
            insertAt = at;
            oldApp1 = whole;
        }
        return false;
    });

    std::string out;
    out.reserve(jpeg.size() + block.size() + 4);
    out.append(jpeg, 0, insertAt);
    // The field counts its own two bytes: a block of 100 bytes gives 102, written high byte first
    // as 00 66.
    const std::size_t length = block.size() + 2;
    out.push_back(static_cast<char>(0xFF));
    out.push_back(static_cast<char>(0xE1));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(length & 0xFF));
    out.append(reinterpret_cast<const char*>(block.data()), block.size());
    // Goes on behind the replaced APP1. Without one oldApp1 is 0, and no byte of the picture is
    // dropped.
    out.append(jpeg, insertAt + oldApp1, std::string::npos);
    return platform::WriteFileAtomic(jpegPath, out) == platform::WriteResult::Ok;
}

// The block is taken by value, so that patching it for this output leaves the caller's copy as it
// was.
bool InjectExifIntoJpeg(const std::string& jpegPath, ExifBlock block, std::uint32_t dpi) {
    if (block.empty()) return false;
    PrepareExifForOutput(block, dpi);
    return InsertExifSegment(jpegPath, block);
}

bool CopyFileTimes(const std::string& source, const std::string& target) {
    struct stat st {};
    if (stat(source.c_str(), &st) != 0) return false;
    // utimensat expects the access time first and the modification time second.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

// Takes either a whole JPEG, told by its first byte FF, or a bare Exif block. Returns the stored
// orientation, or 0 when none can be read. A newValue other than 0 is written into the caller's
// bytes, and the result is still the old value.
int ReadExifOrientation(std::uint8_t* data, std::size_t size, int newValue) {
    ExifBlock fromJpeg;
    std::uint8_t* exif = data;
    std::size_t exifSize = size;
    if (size > 0 && data[0] == 0xFF) {
        if (!FindExifSegment(std::string_view(reinterpret_cast<const char*>(data), size), fromJpeg)) return 0;
        // Find the payload in place so that a new value lands in the caller's bytes.
        const auto* hit = std::search(data, data + size, fromJpeg.begin(), fromJpeg.end());
        if (hit == data + size) return 0;
        exif = const_cast<std::uint8_t*>(hit);
        exifSize = fromJpeg.size();
    }
    if (exifSize <= 30 || std::memcmp(exif, "Exif", 5) != 0) return 0;  // "Exif" and a zero byte
    Tiff tiff(exif + kTiffStart, exifSize - kTiffStart);
    if (!tiff.Open()) return 0;
    std::size_t first = 0, count = 0;
    if (!tiff.Ifd(tiff.U32(4), first, count)) return 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = first + 12 * i;
        if (tiff.U16(entry) != 274 || tiff.U32(entry + 4) != 1) continue;
        int value = 0;
        // Types other than SHORT are accepted too: 1 and 6 are one byte wide, 3 and 8 two, 4 and 9
        // four. Another type yields 0, yet its entry is still rewritten when newValue is set.
        switch (tiff.U16(entry + 2)) {
            case 1:
            case 6: value = exif[kTiffStart + entry + 8]; break;
            case 3:
            case 8: value = tiff.U16(entry + 8); break;
            case 4:
            case 9: value = static_cast<int>(tiff.U32(entry + 8)); break;
            default: break;
        }
        if (newValue != 0) {
            // The type becomes SHORT to match the two bytes written below. In a big-endian entry
            // left as a 32-bit type, the new value would land in the upper half of the number.
            tiff.Put16(entry + 2, 3);
            tiff.Put16(entry + 8, static_cast<std::uint16_t>(newValue));
        }
        return value;
    }
    return 0;
}

JpegSize GetJpegImageSize(std::string_view jpeg) {
    JpegSize size;
    WalkSegments(jpeg, [&](std::uint8_t marker, std::size_t at, std::size_t whole) {
        // C0 to CF are frame headers except for C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding settings).
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!sof) return true;
        // Four bytes of marker and length, then five for the sample precision, the height and the
        // width.
        if (whole < 4 + 5) return false;
        const auto* payload = reinterpret_cast<const std::uint8_t*>(jpeg.data()) + at + 4;
        // The height comes before the width: 04 38 07 80 means 1080 high and 1920 wide.
        size.height = Be16(payload + 1);
        size.width = Be16(payload + 3);
        return false;
    });
    return size;
}

// The thumbnail is described by the second IFD, reached through the link behind the first one's
// entries. The offset handed out counts from the TIFF header, so its place in the block is 6 bytes
// further on. Both results are set only on success.
bool LocateExifThumbnail(const ExifBlock& block, std::size_t& offset, std::size_t& length) {
    if (block.size() <= 30 || !HasExifHeader(block.data(), block.size())) return false;
    ExifBlock copy(block);  // Tiff reads through a mutable pointer
    Tiff tiff(copy.data() + kTiffStart, copy.size() - kTiffStart);
    if (!tiff.Open()) return false;
    std::size_t first = 0, count = 0;
    if (!tiff.Ifd(tiff.U32(4), first, count) || !tiff.Fits(first + 12 * count, 4)) return false;
    const std::size_t next = tiff.U32(first + 12 * count);
    if (!tiff.Ifd(next, first, count)) return false;
    std::uint64_t thumbOffset = 0, thumbLength = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = first + 12 * i;
        const std::uint16_t tag = tiff.U16(entry), type = tiff.U16(entry + 2);
        // Tag 513 holds where the thumbnail starts and 514 how long it is; each must be a single
        // number.
        if ((tag != 513 && tag != 514) || tiff.U32(entry + 4) != 1) continue;
        std::uint64_t v = 0;
        if (type == 3 || type == 8) {
            v = tiff.U16(entry + 8);
        } else if (type == 4 || type == 9) {
            v = tiff.U32(entry + 8);
        } else {
            continue;
        }
        (tag == 513 ? thumbOffset : thumbLength) = v;
    }
    // Zero stands for a tag that was not found, so both are needed, and the range they give must
    // lie inside the TIFF data.
    if (thumbOffset == 0 || thumbLength == 0 || !tiff.Fits(thumbOffset, thumbLength)) return false;
    offset = thumbOffset;
    length = thumbLength;
    return true;
}

}  // namespace picture
