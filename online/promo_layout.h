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

}  // namespace online
