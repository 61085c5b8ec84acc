/*
 * Lays out and paints a toolbar button with an icon above a caption. Changes to the icon or the
 * compact mode go through Relayout, which stores the layout numbers in layout_ and resizes the
 * button; painting and the best size then read those numbers. Changes to the caption's offset or
 * colour only repaint. Painting goes from back to front: the bar's background, a face while hot,
 * the icon and the caption. Colours come from the current paint manager, or from the system when
 * there is none.
 */
#include "theme/funny_tool_button.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

#include "theme/ext_paint_manager_kestovan.h"
#include "theme/theme_state.h"
#include "theme/theme_window.h"
#include "theme/wx_color.h"

namespace theme {
namespace {

constexpr ColorRef kBlueDisabledCaption = app::Rgb(83, 140, 226);
constexpr int kIconPad = 3;  // around the icon, and the caption's inset from the button's edge

}  // namespace

CFunnyToolButton::CFunnyToolButton(wxWindow* bar, wxWindowID commandId, const wxString& caption,
                                   double adjustment)
    : HoverControl(bar, commandId, wxEVT_TOOL, wxDefaultPosition, wxDefaultSize, 0),
      caption_(caption),
      adjustment_(adjustment) {
    SetLabel(caption);
    Bind(wxEVT_PAINT, &CFunnyToolButton::OnPaint, this);
    // Needs caption_ and adjustment_ in place; the size comes from the placeholder icon area until
    // SetIcon brings a bitmap.
    Relayout();
}

void CFunnyToolButton::SetIcon(const wxBitmap& icon) {
    if (!icon.IsOk()) return;
    icon_ = icon;
    Relayout();
}

void CFunnyToolButton::SetCompact(bool compact) {
    compact_ = compact;
    Relayout();
}

void CFunnyToolButton::SetCaptionOffset(int pixels) {
    captionOffset_ = pixels;
    Refresh();
}

void CFunnyToolButton::SetCaptionColor(std::optional<ColorRef> color) {
    captionColor_ = color;
    Refresh();
}

wxFont CFunnyToolButton::CaptionFont() const {
    const CExtPaintManagerKestovan* manager = Current();
    return manager ? manager->GetDefaultFont() : GetFont();
}

bool CFunnyToolButton::BlueLook() const {
    const CExtPaintManagerKestovan* manager = Current();
    // The blue theme is recognised by one probe colour in its table, not by its class, so changing
    // that table entry would switch this look off.
    return manager && manager->GetThemeColor(kColorLookProbe) == kAccent;
}

ToolButtonLayout CFunnyToolButton::CalculateLayout() const {
    // The button's size without a caption: the icon with a margin.
    const wxSize icon = icon_.IsOk() ? icon_.GetSize() : wxSize(16, 16);
    // A 32 by 32 icon gives a base of 38 by 38. Without an icon 16 by 16 is assumed, giving 22 by
    // 22.
    const Extent base{icon.x + 2 * kIconPad, icon.y + 2 * kIconPad};
    if (caption_.empty()) return LayoutToolButton(base, false, {}, {}, compact_);
    wxClientDC dc(const_cast<CFunnyToolButton*>(this));
    dc.SetFont(CaptionFont());
    const wxSize caption = dc.GetMultiLineTextExtent(caption_);
    // The probe text is measured in the caption's font so that both heights are comparable.
    const wxSize probe = dc.GetMultiLineTextExtent(kToolButtonProbeText);
    return LayoutToolButton(base, true, {caption.x, caption.y}, {probe.x, probe.y}, compact_);
}

void CFunnyToolButton::Relayout() {
    // The order matters: DoGetBestClientSize answers from layout_, so the numbers must be new
    // before the cached best size is dropped and the button resized.
    layout_ = CalculateLayout();
    InvalidateBestSize();
    SetInitialSize(wxSize(layout_.size.width, layout_.size.height));
    Refresh();
}

wxSize CFunnyToolButton::DoGetBestClientSize() const {
    return wxSize(layout_.size.width, layout_.size.height);
}

ColorRef CFunnyToolButton::CaptionColor() const {
    const bool hot = IsHovered() || IsPressed();
    const CExtPaintManagerKestovan* manager = Current();
    if (BlueLook()) {
        if (!IsEnabled()) return kBlueDisabledCaption;
        // White would vanish on the white face painted while hot, so the fallback here is the
        // accent colour.
        if (hot) return captionColor_.value_or(kAccent);
        return kWhite;
    }
    const auto system = [manager](int id, wxSystemColour wx) {
        return manager ? manager->GetThemeColor(id) : FromWx(wxSystemSettings::GetColour(wx));
    };
    if (!IsEnabled()) return system(kColorGrayText, wxSYS_COLOUR_GRAYTEXT);
    if (hot && captionColor_) return *captionColor_;
    // A dark bar (channel average below 128) takes the light text colour.
    const wxColour bar = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    // A bar of (100, 120, 140) averages 120 and counts as dark; (120, 130, 140) averages 130 and
    // does not.
    if ((bar.Red() + bar.Green() + bar.Blue()) / 3 < 128)
        return system(kColorButtonHighlight, wxSYS_COLOUR_BTNHIGHLIGHT);
    return system(kColorButtonText, wxSYS_COLOUR_BTNTEXT);
}

void CFunnyToolButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    PaintCompound(dc);
}

void CFunnyToolButton::PaintCompound(wxDC& dc) {
    const wxRect rect(GetClientSize());
    const bool hot = IsHovered() || IsPressed();
    const bool blue = BlueLook();
    const CExtPaintManagerKestovan* manager = Current();

    // The bar behind the button, painted as the bar paints itself, so that
    // in the blue look the button continues the bar's gradient.
    if (GetParent()) PaintPanelBackground(dc, GetParent(), -GetPosition());
    if (hot && IsEnabled()) {
        const ColorRef face = blue      ? kWhite
                              : manager ? manager->GetThemeColor(2003)
                                        : FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
        dc.SetBrush(wxBrush(ToWx(face)));
        dc.SetPen(wxPen(ToWx(blue      ? kAccent
                             : manager ? manager->GetThemeColor(kColorFrame)
                                       : FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)))));
        dc.DrawRectangle(rect);
    }

    // What remains for the icon above the text. A height of 60 with a content height of 18 leaves
    // 60 - 18 - 4 = 38. The caption starts at this same height, so the two areas must be computed
    // from the same layout number.
    const int iconAreaHeight =
        rect.height - (compact_ ? layout_.captionHeight : layout_.contentHeight) - (caption_.empty() ? 0 : 4);
    if (icon_.IsOk()) {
        wxImage image = icon_.ConvertToImage();
        // An adjustment below -1 means no shift at all, and values above 1 are capped because
        // ChangeBrightness takes a factor from -1 to 1.
        if (adjustment_ >= -1) image.ChangeBrightness(std::min(adjustment_, 1.0));
        // For ChangeLightness 100 means unchanged, so 130 makes the icon lighter while hot.
        if (blue && hot) image = image.ChangeLightness(130);
        const wxBitmap shown(image);
        const int pressedShift = IsPressed() ? 1 : 0;
        // In an area 38 high a 32-pixel icon starts at 3. An icon taller than its area starts at
        // the top instead of above it; the pressed shift is added after that limit.
        dc.DrawBitmap(shown, (rect.width - shown.GetWidth()) / 2 + pressedShift,
                      std::max(0, (iconAreaHeight - shown.GetHeight()) / 2) + pressedShift, true);
    }
    if (caption_.empty()) return;

    // The caption: the button inset by 3, centred on the caption's width, and
    // centred in the content height below the icon; moved down by the offset.
    const wxRect inset = wxRect(rect).Deflate(kIconPad);
    const int areaHeight = compact_ ? layout_.captionHeight : layout_.contentHeight;
    // With a button 70 wide the inset is 64 wide, and a captionWidth6 of 50 puts the text at 3 + 7
    // = 10.
    wxRect text(inset.x + (inset.width - layout_.captionWidth6) / 2, iconAreaHeight, layout_.captionWidth6,
                areaHeight);
    text.Offset(0, captionOffset_);
    wxFont font = CaptionFont();
    // `font` is a local copy, so the underline ends with the hot state and never enters the layout
    // measurements.
    if (hot) font.MakeUnderlined();
    dc.SetFont(font);
    dc.SetTextForeground(ToWx(CaptionColor()));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(caption_, text, wxALIGN_CENTER);
}

}  // namespace theme
