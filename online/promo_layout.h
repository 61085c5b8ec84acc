// The offer dialog's picture frame, as a rule of its own: a picture at least
// 860 pixels wide (its height scaled with it), else the built-in picture's
// 860 x 264.
#pragma once

namespace online {

inline constexpr int kPromoFrameMinWidth = 860;
inline constexpr int kPromoFallbackHeight = 264;

struct PromoFrame {
    int width = kPromoFrameMinWidth;
    int height = kPromoFallbackHeight;
};

// A picture of no area gives the fallback frame.
PromoFrame PromoFrameSize(int pictureWidth, int pictureHeight);

struct PromoRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = true;
    bool operator==(const PromoRect&) const = default;
};

// The dialog's controls in pixels: the picture at the top in its frame, the
// HTML body under it, and 20 pixels lower the row of buttons.
struct PromoLayout {
    PromoRect picture, body, download, remindLater, noThanks, close;
    int clientWidth = 0, clientHeight = 0;
};

// showsPicture: the offer's own picture is shown (a path was given and it
// loaded); else the built-in picture shows and "Remind me later" is hidden.
// bodyHeight is the body's own height, used when a picture path was given
// (pathGiven); without one the body is as tall as the frame.
PromoLayout ComputePromoLayout(const PromoFrame& frame, bool pathGiven, bool showsPicture, int bodyHeight,
                               int buttonWidth, int buttonHeight, int closeWidth);

}  // namespace online
