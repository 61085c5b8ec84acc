/*
 * Shows a scrolling grid of thumbnails whose pictures a loader thread decodes. AddPath makes a
 * button, Arrange places the buttons and QueueVisible asks the loader for those in view. Results
 * return through the dispatcher to OnLoaded, which looks the button up by number, so a button
 * destroyed meanwhile is simply not found. inFlight_ holds the numbers asked for and not yet
 * answered, and has to change together with the loader's queue. Clicks leave as events posted to
 * the top-level window, with the path as their text.
 */
#include "ui/controls/thumbnail_control.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include <algorithm>

#include "locale/locale_manager_base.h"
#include "picture/image_types.h"
#include "ui/controls/kit_bitmap.h"
#include "ui/core/wx_text.h"

namespace ui {

wxDEFINE_EVENT(EVT_THUMBNAIL_LCLICKED, wxCommandEvent);
wxDEFINE_EVENT(EVT_THUMBNAIL_RCLICKED, wxCommandEvent);

const wxColour CThumbnailButton::kBackground(230, 230, 230);
const wxColour CThumbnailButton::kSelected(180, 190, 210);
const wxColour CThumbnailButton::kHoverFrame(10, 35, 105);
const wxColour CThumbnailButton::kFrame(33, 33, 33);
const wxColour CThumbNailControl::kBackground(250, 250, 250);

namespace {

std::wstring FileNameOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Only stores values and makes no native window, so AddPath can check the name and delete the
// object before Create is called.
CThumbnailButton::CThumbnailButton(const std::wstring& path, int boxWidth, int boxHeight,
                                   const locale::LocaleManagerBase& texts, std::uint64_t number)
    : texts_(texts),
      title_(FileNameOf(path)),
      boxWidth_(boxWidth),
      boxHeight_(boxHeight),
      path_(path),
      number_(number) {}

bool CThumbnailButton::Create(wxWindow* parent, wxSize size) {
    Hide();  // made hidden; Arrange shows it
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, wxID_ANY, wxDefaultPosition, size,
                          wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetBackgroundColour(kBackground);
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_PAINT, &CThumbnailButton::OnPaint, this);
    Bind(wxEVT_MOTION, &CThumbnailButton::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CThumbnailButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CThumbnailButton::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &CThumbnailButton::OnRightDown, this);
    Bind(wxEVT_LEAVE_WINDOW, &CThumbnailButton::OnLeave, this);
    // The wheel over a button scrolls the grid.
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(e);
    });
    // Double clicks of either button are swallowed.
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_DCLICK, [](wxMouseEvent&) {});
    return true;
}

bool CThumbnailButton::IsPicture() const {
    return picture::GetImageTypeFromName(path_) != picture::kTypeUnknown;
}

// One zero among the three means not loaded; the cast comes first so that the product is taken in
// 64 bits. This can be true without a bitmap, which is why OnPaint also checks picture_.
bool CThumbnailButton::IsLoaded() const { return static_cast<std::uint64_t>(width_) * height_ * bpp_ != 0; }

std::wstring CThumbnailButton::PropertiesText() const {
    if (bpp_ == 0) return {};
    return std::to_wstring(width_) + L" x " + std::to_wstring(height_) + L" " + std::to_wstring(bpp_) + L" " +
           texts_.GetText(L"BIT");
}

void CThumbnailButton::LoadThumbnail() {
    if (IsLoaded()) return;
    // Decodes in the calling thread, without the loader.
    SetThumbnail(picture::DecodeThumbnailPicture({number_, path_, boxWidth_, boxHeight_}));
}

void CThumbnailButton::SetThumbnail(picture::ThumbnailPicture result) {
    // Set for a failed decode too, so QueueVisible does not ask for a broken file again and again.
    tried_ = true;
    if (IsLoaded()) return;
    width_ = result.width;
    height_ = result.height;
    bpp_ = result.bpp;
    if (result.picture) {
        // OnPaint places the picture and both text lines by this box, so it has to change together
        // with the picture.
        boxWidth_ = result.boxWidth;
        boxHeight_ = result.boxHeight;
        picture_ = KitPictureToBitmap(*result.picture);
    }
    Refresh();
}

void CThumbnailButton::CancelHover() {
    if (!hover_) return;
    // Undoes the lift made by OnMotion. After a right press the button is already back, and a
    // second move would push it off its place in the grid.
    if (!pressed_) Move(GetPosition() + wxPoint(2, 2));
    hover_ = pressed_ = false;
    Refresh();
}

void CThumbnailButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kBackground));
    dc.DrawRectangle(0, 0, size.x, size.y);
    // The face inset by one pixel, then a two-pixel frame along the edge.
    dc.SetBrush(wxBrush(selected_ ? kSelected : kBackground));
    dc.DrawRectangle(1, 1, size.x - 2, size.y - 2);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(hover_ ? kHoverFrame : kFrame, 1));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.DrawRectangle(1, 1, size.x - 2, size.y - 2);
    if (!IsPicture()) return;

    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 14)).FaceName("Arial")));
    const int x = (size.x - boxWidth_) / 2;
    // A quarter of the spare height goes above the picture and the rest is left for the text. A
    // 160 by 160 button with a 120 by 100 box has the picture at (20, 15), the title at 117 and
    // the properties at 132.
    const int y = (size.y - boxHeight_) / 4;
    if (IsLoaded() && picture_.IsOk()) dc.DrawBitmap(picture_, x, y, false);
    const std::wstring title = title_.substr(0, kTitleChars);
    // The average width of the Latin alphabet; the toolkit's own character
    // width runs wider and would push long titles off the left edge.
    const int alphabet = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").x;
    // Adding 26, half of the 52 letters, rounds to the nearest pixel: a width of 400 gives 8.
    const int average = std::max(1, (alphabet + 26) / 52);
    // Never left of the frame.
    const int titleX = std::max(2, (size.x - static_cast<int>(title.size()) * average) / 2);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(selected_ ? kSelected : kBackground);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(ToWx(title), titleX, y + boxHeight_ + 2);
    if (bpp_ != 0) dc.DrawText(ToWx(PropertiesText()), 10, y + boxHeight_ + 17);
}

void CThumbnailButton::OnMotion(wxMouseEvent&) {
    // Later motions stop here, so the button is lifted by two pixels once and does not creep with
    // each mouse event.
    if (hover_) return;
    hover_ = true;
    pressed_ = false;
    Move(GetPosition() - wxPoint(2, 2));
    Refresh();
}

void CThumbnailButton::OnLeftDown(wxMouseEvent&) {
    // One press toggles the selection once; OnLeftUp clears pressed_ for the next. The click event
    // below goes out whether or not the selection changed.
    if (!pressed_ && hover_) {
        pressed_ = true;
        selected_ = !selected_;
    }
    if (GetParent()) {
        Refresh();
        PostClick(EVT_THUMBNAIL_LCLICKED);
    }
}

void CThumbnailButton::OnLeftUp(wxMouseEvent&) { pressed_ = false; }

void CThumbnailButton::OnRightDown(wxMouseEvent&) {
    if (!pressed_ && hover_) {
        pressed_ = true;
        // Puts the lifted button back while the mouse is still over it; pressed_ then makes
        // OnLeave skip its own move.
        Move(GetPosition() + wxPoint(2, 2));
    }
    if (GetParent()) PostClick(EVT_THUMBNAIL_RCLICKED);
}

void CThumbnailButton::OnLeave(wxMouseEvent&) {
    if (!hover_) return;  // leaving is tracked only once the mouse came over it
    if (!pressed_) {
        Move(GetPosition() + wxPoint(2, 2));
        Refresh();
    }
    pressed_ = hover_ = false;
}

void CThumbnailButton::PostClick(wxEventType type) {
    // Posted, not sent: the receiver gets the path, so a button gone by then
    // is never touched.
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top) return;
    // wxQueueEvent takes over the event and deletes it after delivery, so it must be on the heap
    // and is not freed here.
    auto* event = new wxCommandEvent(type, GetId());
    event->SetString(ToWx(path_));
    wxQueueEvent(top->GetEventHandler(), event);
}

CThumbNailControl::CThumbNailControl(wxWindow* parent, wxWindowID id, const locale::LocaleManagerBase& texts,
                                     const wxPoint& pos, const wxSize& size,
                                     picture::ThumbnailLoader::Decoder decoder)
    : wxWindow(parent, id, pos, size, wxHSCROLL | wxVSCROLL | wxBORDER_NONE),
      texts_(texts),
      loader_(
          [this](std::unique_ptr<picture::ThumbnailPicture> result) {
              // Loader thread: only the dispatcher is touched here.
              std::shared_ptr<picture::ThumbnailPicture> shared(result.release());
              // A lambda holding the unique_ptr itself could not be copied; the shared pointer
              // makes this call copyable. It runs under token_, which the destructor revokes.
              Dispatcher::Instance().Post(token_, [this, shared] {
                  OnLoaded(std::make_unique<picture::ThumbnailPicture>(std::move(*shared)));
              });
          },
          std::move(decoder)) {
    SetBackgroundColour(kBackground);
    for (const auto& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CThumbNailControl::OnScroll, this);
    Bind(wxEVT_MOUSEWHEEL, &CThumbNailControl::OnWheel, this);
    Bind(wxEVT_SIZE, &CThumbNailControl::OnSize, this);
}

CThumbNailControl::~CThumbNailControl() {
    // The loader's callback is what posts calls that use this object, so the loader is stopped
    // first and the token of the calls already posted is revoked after it.
    StopLoaderThread();
    token_.Revoke();
}

void CThumbNailControl::StartLoaderThread() { loader_.Start(); }

void CThumbNailControl::StopLoaderThread() {
    loader_.Stop();
    // A number left here would keep QueueVisible from asking for that button again after a
    // restart.
    inFlight_.clear();
}

// Drops the pending request along with the window. The caller has to take the pointer out of
// buttons_ itself.
void CThumbNailControl::DestroyButton(CThumbnailButton* button) {
    loader_.Forget(button->Number());
    inFlight_.erase(button->Number());
    button->Destroy();
}

void CThumbNailControl::SetThumbnailSize(int width, int height) {
    // The dropped buttons are destroyed, and the count starts again with them.
    RemoveAll();
    thumbWidth_ = std::max(width, 1);
    thumbHeight_ = std::max(height, 1);
    // Counts whole steps only: 500 pixels with thumbnails 120 wide give 500 / 124 = 4 columns.
    // RecalcScrollBars uses this number, while Arrange breaks its rows by a rule of its own.
    columns_ = GetClientSize().x / (thumbWidth_ + 4);
}

void CThumbNailControl::AddPath(const std::wstring& path, bool invalidate, bool arrange) {
    // Past the limit no button is made; the path is put in pendingPaths_ and still counted, until
    // RemoveAll clears both.
    if (pathsAdded_ >= kMaxPaths) {
        pendingPaths_.push_back(path);
        ++pathsAdded_;
        return;
    }
    if (invalidate) Refresh();
    // A thumbnail of 120 by 120 gets a picture box of 90 by 70; the 20 pixels taken off the height
    // make room for the text.
    auto* button = new CThumbnailButton(path, static_cast<int>(0.75 * thumbWidth_),
                                        static_cast<int>(0.75 * thumbHeight_ - 20), texts_, nextNumber_++);
    if (!button->IsPicture()) {
        delete button;  // never made into a window
        return;
    }
    button->Create(this, wxSize(thumbWidth_, thumbHeight_));
    buttons_.push_back(button);
    ++pathsAdded_;
    // Without arrange the new button stays hidden until the next Arrange, which lets a caller add
    // many paths and lay them out once.
    if (arrange) {
        Arrange();
        RecalcScrollBars();
    }
}

void CThumbNailControl::Arrange() {
    const int clientWidth = GetClientSize().x;
    const int step = thumbWidth_ + 4, rowStep = thumbHeight_ + 4;
    int x = 4, row = 0;
    for (CThumbnailButton* button : buttons_) {
        button->SetSize(x + xOffset_, 4 + row * rowStep + yOffset_, thumbWidth_, thumbHeight_);
        button->Show();
        x += step;
        // A new row starts when less than 80 percent of a step is left, so the last button may
        // stick out a little. With a step of 124 and a width of 480, the fourth button still fits
        // the rule at x = 376 and ends at 496.
        if (0.8 * step > clientWidth - x) {
            x = 4;
            ++row;
        }
    }
    // x back at 4 means that the last button filled its row, which row already counts.
    rows_ = buttons_.empty() ? 0 : (x == 4 ? row : row + 1);
    // Moving the buttons changes which are in view, so the requests are brought up to date here.
    QueueVisible();
}

void CThumbNailControl::RecalcScrollBars() {
    const wxSize client = GetClientSize();
    auto set = [this](int orient, int overflow, int& offset) {
        if (overflow > 4) {
            // An overflow of 100 gives a range of 142 and a page of 28. The last position is then
            // 114, the overflow plus a margin of 14.
            const int range = static_cast<int>((overflow + 14) * 1.25);
            const int page = static_cast<int>((overflow + 14) * 0.25);
            SetScrollbar(orient, std::min(GetScrollPos(orient), range - page), page, range);
        } else {
            // Nothing to scroll: the grid goes back to its corner.
            SetScrollbar(orient, 0, 0, 0);
            if (offset != 0) {
                // Has to be cleared before Arrange, which adds the offset to each button's place.
                offset = 0;
                Arrange();
            }
        }
    };
    const int horizontal = columns_ * (thumbWidth_ + 4) + 4 - client.x;
    set(wxHORIZONTAL, static_cast<int>(buttons_.size()) >= columns_ ? horizontal : 0, xOffset_);
    // Stored before the next line, which reads it.
    clientHeight_ = client.y;
    set(wxVERTICAL, rows_ * (thumbHeight_ + 4) + 8 - clientHeight_, yOffset_);
}

void CThumbNailControl::ScrollTo(int orient, int position) {
    // The last position is the range less the thumb. Without a scrollbar it is 0, so any scrolling
    // then ends at the corner.
    const int limit = std::max(0, GetScrollRange(orient) - GetScrollThumb(orient));
    position = std::clamp(position, 0, limit);
    SetScrollPos(orient, position);
    (orient == wxHORIZONTAL ? xOffset_ : yOffset_) = -position;
    // The buttons are real child windows, so scrolling means placing them again with the new
    // offset.
    Arrange();
    Refresh();
}

void CThumbNailControl::OnScroll(wxScrollWinEvent& event) {
    const int orient = event.GetOrientation();
    int position = GetScrollPos(orient);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_LINEUP)
        position -= kLineStep;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        position += kLineStep;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        position -= kPageStep;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        position += kPageStep;
    else if (type == wxEVT_SCROLLWIN_TOP)
        position = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        position = GetScrollRange(orient);
    else
        position = event.GetPosition();
    // ScrollTo cuts positions outside the range, such as the full range used for the bottom or a
    // line step above the top.
    ScrollTo(orient, position);
}

void CThumbNailControl::OnWheel(wxMouseEvent& event) {
    // Avoids dividing by zero when the event brings no delta.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    // Multiplying before dividing keeps part turns: half a notch moves by half of kWheelStep. A
    // positive rotation scrolls up.
    ScrollTo(wxVERTICAL, GetScrollPos(wxVERTICAL) - event.GetWheelRotation() * kWheelStep / delta);
}

void CThumbNailControl::OnSize(wxSizeEvent& event) {
    event.Skip();
    // A larger window may uncover buttons that were not asked for yet; their places stay as they
    // are.
    QueueVisible();
}

void CThumbNailControl::QueueVisible() {
    const int height = GetClientSize().y;
    for (CThumbnailButton* button : buttons_) {
        if (button->IsLoaded() || button->Tried()) continue;
        const wxRect r = button->GetRect();
        // Looks at the vertical position only, so a button scrolled off sideways counts as
        // visible.
        const bool visible = button->IsShown() && r.GetBottom() >= 0 && r.GetTop() < height;
        const std::uint64_t number = button->Number();
        if (!visible) {
            // Scrolled away before its turn came: the visible ones go first.
            if (inFlight_.erase(number)) loader_.Forget(number);
            continue;
        }
        // The insert fails for a number already in flight, so a button is not queued twice.
        if (inFlight_.insert(number).second)
            loader_.Queue({number, button->GetPath(), button->BoxSize().x, button->BoxSize().y});
    }
}

void CThumbNailControl::OnLoaded(std::unique_ptr<picture::ThumbnailPicture> result) {
    ++loadsReceived_;
    // Erased before the search, so the number goes even when its button no longer exists and the
    // result is dropped.
    inFlight_.erase(result->button);
    for (CThumbnailButton* button : buttons_)
        if (button->Number() == result->button) {
            button->SetThumbnail(std::move(*result));
            return;
        }
}

void CThumbNailControl::RemoveSelected() {
    // Runs from the end, so erasing an entry does not move those still to be checked. The test
    // before the decrement keeps the unsigned index from wrapping below 0.
    for (auto i = buttons_.size(); i-- > 0;)
        if (buttons_[i]->IsSelected()) {
            DestroyButton(buttons_[i]);
            buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    Arrange();
    RecalcScrollBars();
}

void CThumbNailControl::RemoveAll() {
    loader_.ForgetAll();
    for (CThumbnailButton* button : buttons_) DestroyButton(button);
    buttons_.clear();
    pendingPaths_.clear();
    pathsAdded_ = 0;
    inFlight_.clear();
    // Arrange has not run on the emptied grid, so the row count is cleared by hand for
    // RecalcScrollBars, which works from it.
    rows_ = 0;
    RecalcScrollBars();
}

void CThumbNailControl::FitToParent(int, int width, int height) {
    // Before the native window exists there is nothing to size.
    if (!GetHandle()) return;
    // Leaves 6 pixels at each side and 320 of the height for the rest of the parent: 800 by 700
    // gives 788 by 380.
    SetSize(6, 6, width - 12, height - 320);
    Arrange();
    RecalcScrollBars();
}

}  // namespace ui
