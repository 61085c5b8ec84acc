/*
 * Shows a preview in two stages. SetImage reduces a decoded picture to a thumbnail the size of the
 * control and keeps it in picture_; BuildCache applies the options to a copy of it and keeps the
 * bitmap that OnPaint draws. Pictures arrive directly, through LoadFile, or from the loader
 * thread, whose results are posted to the user-interface thread and filtered in OnImageLoaded.
 * Refresh and a resize only mark the cache as stale, and the next paint rebuilds it.
 */
#include "picture/ui/dib_static.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "app/app_options.h"

namespace picture {

wxDEFINE_EVENT(EVT_PREVIEW_LOADED, wxCommandEvent);

// Returns an invalid image unless the colour bytes match the dimensions exactly, which keeps the
// copy inside the buffer. An alpha plane of another size is ignored and the picture becomes
// opaque.
wxImage ToWxImage(const PreviewImage& p) {
    if (p.empty() || p.rgb.size() != std::size_t{p.width} * p.height * 3) return wxImage();
    wxImage image(static_cast<int>(p.width), static_cast<int>(p.height), false);
    std::copy(p.rgb.begin(), p.rgb.end(), image.GetData());
    if (p.alpha.size() == std::size_t{p.width} * p.height) {
        image.InitAlpha();
        std::copy(p.alpha.begin(), p.alpha.end(), image.GetAlpha());
    }
    return image;
}

// Only size, colour and alpha are carried over; resolution and orientation are not part of this
// conversion, so SetImage copies them itself.
PreviewImage FromWxImage(const wxImage& image) {
    PreviewImage p;
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) return p;
    p.width = static_cast<std::uint32_t>(image.GetWidth());
    p.height = static_cast<std::uint32_t>(image.GetHeight());
    const std::size_t n = std::size_t{p.width} * p.height;
    p.rgb.assign(image.GetData(), image.GetData() + n * 3);
    if (image.HasAlpha()) p.alpha.assign(image.GetAlpha(), image.GetAlpha() + n);
    return p;
}

namespace {

// Fits a w x h picture into the box: drawn at its own size when smaller in
// both directions, else scaled so the limiting side fills the box.
wxRect FitInto(int w, int h, const wxRect& box) {
    if (w < box.width && h < box.height)
        return wxRect(box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h);
    // The wider shape decides the limiting side. A 400 x 100 picture in a 198 x 198 box has ratio
    // 4 against 1, so it gets the full width, the height 198 * 100 / 400 = 49, and a top margin of
    // 74.
    if (static_cast<float>(w) / h > static_cast<float>(box.width) / box.height) {
        // The product is formed in 64 bits so that large pictures do not overflow, and the lower
        // limit of 1 keeps a very thin picture from vanishing: 10000 x 10 would come out 0 high.
        const int fh = std::max(1, static_cast<int>(std::int64_t{box.width} * h / w));
        return wxRect(box.x, box.y + (box.height - fh) / 2, box.width, fh);
    }
    const int fw = std::max(1, static_cast<int>(std::int64_t{box.height} * w / h));
    return wxRect(box.x + (box.width - fw) / 2, box.y, fw, box.height);
}

}  // namespace

// The loader is built from decoder_ and its callback uses token_, so both must stay declared
// before loader_ in the class. A null decoder is replaced by the default one.
CDIBStatic::CDIBStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       std::shared_ptr<IPreviewDecoder> decoder)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE),
      decoder_(decoder ? std::move(decoder) : DefaultPreviewDecoder()),
      // The loader thread hands each result to the user-interface thread;
      // the dispatcher drops it once this control is gone.
      loader_(decoder_, [this](std::unique_ptr<PreviewLoadResult> r) {
          // Moved into a shared pointer because a lambda holding a unique_ptr could not be copied.
          std::shared_ptr<PreviewLoadResult> result(std::move(r));
          ui::Dispatcher::Instance().Post(token_, [this, result]() mutable {
              OnImageLoaded(std::make_unique<PreviewLoadResult>(std::move(*result)));
          });
      }) {
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CDIBStatic::OnPaint, this);
    Bind(wxEVT_SIZE, &CDIBStatic::OnSize, this);
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        // Destroy events of child windows travel up to this handler too, so only the control's own
        // may stop the loader.
        if (e.GetEventObject() == this) StopLoader();
        e.Skip();
    });
}

CDIBStatic::~CDIBStatic() {
    StopLoader();
    token_.Revoke();
}

void CDIBStatic::RequestImage(const std::wstring& path) {
    // Set before the request goes out, so that its result is not taken for one left over from
    // before StopLoader.
    acceptResults_ = true;
    loader_.Request(path);
}

// Results already on their way to the control are dropped when they arrive.
void CDIBStatic::StopLoader() {
    acceptResults_ = false;
    loader_.Stop();
}

// Decodes without the loader and sends no EVT_PREVIEW_LOADED; the caller gets the outcome as the
// return value. An exception or an empty picture counts as a failure.
bool CDIBStatic::LoadFile(const std::wstring& path) {
    PreviewImage decoded;
    bool ok = false;
    try {
        ok = decoder_->Decode(path, decoded) && !decoded.empty();
    } catch (...) { ok = false; }
    if (ok)
        SetImage(std::move(decoded));
    else
        Refresh();
    return ok;
}

void CDIBStatic::OnImageLoaded(std::unique_ptr<PreviewLoadResult> result) {
    // A result whose number differs from the loader's counter belongs to another request. It is
    // dropped without telling the parent.
    if (!result || !acceptResults_ || result->request != loader_.Counter()) return;
    // A failed load leaves the old picture in place, but the parent is still told, with 0 as the
    // event's number.
    if (result->success && result->picture) SetImage(std::move(*result->picture));
    if (wxWindow* parent = GetParent()) {
        auto* event = new wxCommandEvent(EVT_PREVIEW_LOADED, GetId());
        event->SetEventObject(this);
        event->SetInt(result->success ? 1 : 0);
        // At 300 by 300 dpi this gives 300 + 300 * 65536 = 19661100.
        event->SetExtraLong(static_cast<long>(result->xDpi) | (static_cast<long>(result->yDpi) << 16));
        // QueueEvent takes ownership of the event, so it is not deleted here.
        parent->GetEventHandler()->QueueEvent(event);
    }
}

void CDIBStatic::SetImage(PreviewImage picture) {
    const wxSize client = GetClientSize();
    // One pixel on each side is left for the frame that OnPaint keeps free.
    const int w = std::max(1, client.x - 2);
    const int h = std::max(1, client.y - 2);
    const app::AppOptions& o = app::AppOptions::Instance();
    const app::ColorRef canvas = o.m_useCanvas ? o.m_canvasColour : app::Rgb(255, 255, 255);

    sourceSize_ = wxSize(static_cast<int>(picture.width), static_cast<int>(picture.height));
    // The factors relate the whole thumbnail area to the source, not the fitted picture. For a 200
    // x 200 client area and an 800 x 600 source they are 198 / 800 = 0.2475 and 198 / 600 = 0.33.
    // BuildCache passes them on to the transforms.
    scaleX_ = picture.width == 0 ? 1.0 : static_cast<double>(w) / picture.width;
    scaleY_ = picture.height == 0 ? 1.0 : static_cast<double>(h) / picture.height;

    // The thumbnail of exactly w x h: the picture shrunk to fit when larger,
    // keeping its aspect ratio, centred on the canvas colour.
    wxImage source = ToWxImage(picture);
    wxImage thumb(w, h, false);
    thumb.SetRGB(wxRect(0, 0, w, h), app::RedOf(canvas), app::GreenOf(canvas), app::BlueOf(canvas));
    // With an unusable source the thumbnail stays a plain area of the canvas colour.
    if (source.IsOk()) {
        int tw = source.GetWidth(), th = source.GetHeight();
        if (tw > w || th > h) {
            const wxRect fit = FitInto(tw, th, wxRect(0, 0, w, h));
            tw = fit.width;
            th = fit.height;
            source.Rescale(tw, th, wxIMAGE_QUALITY_HIGH);
        }
        if (source.HasAlpha()) {
            // Blend onto the canvas; the thumbnail has no alpha of its own.
            const unsigned char* a = source.GetAlpha();
            unsigned char* d = source.GetData();
            for (int i = 0; i < tw * th; ++i) {
                // Each channel is mixed by weight: value 200 at alpha 128 over a canvas of 255
                // gives (200 * 128 + 255 * 127) / 255 = 227.
                const unsigned char bg[3] = {app::RedOf(canvas), app::GreenOf(canvas), app::BlueOf(canvas)};
                for (int c = 0; c < 3; ++c)
                    d[i * 3 + c] =
                        static_cast<unsigned char>((d[i * 3 + c] * a[i] + bg[c] * (255 - a[i])) / 255);
            }
            source.ClearAlpha();
        }
        thumb.Paste(source, (w - tw) / 2, (h - th) / 2);
    }
    picture_ = FromWxImage(thumb);
    picture_.xDpi = picture.xDpi;
    picture_.yDpi = picture.yDpi;
    picture_.exifOrientation = picture.exifOrientation;
    Refresh();
}

// Every call makes the next paint run the transforms again. SetApplyOptions sets only its flag, so
// a Refresh must follow it to become visible.
void CDIBStatic::Refresh(bool eraseBackground, const wxRect* rect) {
    cacheValid_ = false;
    wxWindow::Refresh(eraseBackground, rect);
}

// picture_ keeps the size it was made for; the next BuildCache fits it into the new area.
void CDIBStatic::OnSize(wxSizeEvent& event) {
    cacheValid_ = false;
    event.Skip();
}

void CDIBStatic::BuildCache() {
    // Marked valid before the work starts, so an empty or unusable picture is not tried again at
    // each paint.
    cacheValid_ = true;
    cache_ = wxBitmap();
    if (picture_.empty()) return;
    // The transforms work on a copy; applied to picture_ itself they would add up with each
    // rebuild.
    PreviewImage copy = picture_;
    if (applyOptions_) {
        decoder_->ApplyTransforms(copy, scaleX_, scaleY_);
        ++transformRuns_;
    }
    wxImage image = ToWxImage(copy);
    if (!image.IsOk()) return;
    const wxSize client = GetClientSize();
    const wxRect box(1, 1, std::max(1, client.x - 2), std::max(1, client.y - 2));
    const wxRect fit = FitInto(image.GetWidth(), image.GetHeight(), box);
    // The transforms may have changed the dimensions, so the result is fitted again, and rescaled
    // only when its size differs.
    if (fit.width != image.GetWidth() || fit.height != image.GetHeight())
        image.Rescale(fit.width, fit.height, wxIMAGE_QUALITY_HIGH);
    cache_ = wxBitmap(image);
    cacheAt_ = fit.GetPosition();
}

void CDIBStatic::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE);
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetBrush(*wxWHITE_BRUSH);
    // The white field is one pixel smaller on each side, which leaves a frame in the parent's
    // colour. It is all that shows when there is no valid cache.
    dc.DrawRectangle(1, 1, client.x - 2, client.y - 2);
    if (!cacheValid_) BuildCache();
    if (cache_.IsOk()) dc.DrawBitmap(cache_, cacheAt_);
}

}  // namespace picture
