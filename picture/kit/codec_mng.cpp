// MNG and JNG through libmng: the file is read and displayed until the
// first frame stands on the canvas (an animation then asks for a timer
// wait, which ends the read). The canvas is blue-green-red, rows from the
// top; its size is checked against the kit's caps when the header arrives.
#include <cstdio>  // libmng's JPEG header needs FILE

#include <libmng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {
namespace {

// Decodes through libmng callbacks that share one State object, passed as user data, which holds
// the input position, the canvas and the size. DecodeMng checks the signature, registers the
// callbacks and makes a single mng_readdisplay call. During that call ReadData supplies bytes,
// ProcessHeader sizes the canvas and CanvasLine hands out pointers into it. Afterwards the canvas
// is copied into the CxImage with its row order reversed. State lives on DecodeMng's stack, so the
// handle must not outlive that function.
struct State {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> canvas;
    bool tooLarge = false;
};

State* Of(mng_handle h) { return static_cast<State*>(mng_get_userdata(h)); }

// libmng expects zeroed memory from this callback, hence calloc instead of malloc.
mng_ptr MNG_DECL Alloc(mng_size_t n) { return std::calloc(1, n); }
void MNG_DECL Free(mng_ptr p, mng_size_t) { std::free(p); }
mng_bool MNG_DECL OpenStream(mng_handle) { return MNG_TRUE; }
mng_bool MNG_DECL CloseStream(mng_handle) { return MNG_TRUE; }

mng_bool MNG_DECL ReadData(mng_handle h, mng_ptr buf, mng_uint32 want, mng_uint32p got) {
    State* s = Of(h);
    // At the end of the data this gives a short or zero count, reported through got. As pos never
    // passes size, the subtraction cannot wrap.
    const std::size_t n = std::min<std::size_t>(want, s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    *got = static_cast<mng_uint32>(n);
    return MNG_TRUE;
}

mng_bool MNG_DECL ProcessHeader(mng_handle h, mng_uint32 width, mng_uint32 height) {
    State* s = Of(h);
    std::size_t bytes = 0;
    // Returning MNG_FALSE stops the read; tooLarge lets DecodeMng tell this refusal from a damaged
    // file.
    if (!CheckedPictureBytes(width, height, 3, bytes)) {
        s->tooLarge = true;
        return MNG_FALSE;
    }
    s->canvas.assign(bytes, 0);
    s->width = width;
    s->height = height;
    return mng_set_canvasstyle(h, MNG_CANVAS_BGR8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr MNG_DECL CanvasLine(mng_handle h, mng_uint32 line) {
    State* s = Of(h);
    if (line >= s->height) return nullptr;
    return s->canvas.data() + std::size_t{line} * s->width * 3;
}

mng_bool MNG_DECL Refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }
mng_uint32 MNG_DECL TickCount(mng_handle) { return 0; }
// Accepts the request without waiting; mng_readdisplay then returns MNG_NEEDTIMERWAIT, which
// DecodeMng counts as success.
mng_bool MNG_DECL SetTimer(mng_handle, mng_uint32) { return MNG_TRUE; }
mng_bool MNG_DECL OnError(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32,
                          mng_pchar) {
    return MNG_FALSE;
}

}  // namespace

bool DecodeMng(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    static const std::uint8_t kMng[8] = {0x8A, 'M', 'N', 'G', 13, 10, 26, 10};
    static const std::uint8_t kJng[8] = {0x8B, 'J', 'N', 'G', 13, 10, 26, 10};
    error = "Not a valid MNG or JNG file";
    if (size < 8 || (std::memcmp(d, kMng, 8) != 0 && std::memcmp(d, kJng, 8) != 0)) return false;
    State state;
    state.data = d;
    state.size = size;
    mng_handle h = mng_initialize(&state, Alloc, Free, MNG_NULL);
    if (!h) return false;
    mng_setcb_errorproc(h, OnError);
    mng_setcb_openstream(h, OpenStream);
    mng_setcb_closestream(h, CloseStream);
    mng_setcb_readdata(h, ReadData);
    mng_setcb_processheader(h, ProcessHeader);
    mng_setcb_getcanvasline(h, CanvasLine);
    mng_setcb_refresh(h, Refresh);
    mng_setcb_gettickcount(h, TickCount);
    mng_setcb_settimer(h, SetTimer);
    const mng_retcode rc = mng_readdisplay(h);
    mng_cleanup(&h);
    // The width stays 0 until ProcessHeader has accepted a size, so this also refuses a stream
    // that brought no usable header and left the canvas empty.
    if ((rc != MNG_NOERROR && rc != MNG_NEEDTIMERWAIT) || state.width == 0) {
        if (state.tooLarge) error = "Picture size out of range";
        return false;
    }
    if (!img.Create(state.width, state.height, 24, kTypeMng)) {
        error = img.GetLastError();
        return false;
    }
    const std::size_t rowBytes = std::size_t{state.width} * 3;
    for (std::uint32_t y = 0; y < state.height; ++y)
        std::memcpy(img.GetBits(state.height - 1 - y), state.canvas.data() + y * rowBytes, rowBytes);
    return true;
}

}  // namespace picture::codec
