#include "online/promo_layout.h"

#include <cstdint>
#include <limits>

namespace online {

PromoFrame PromoFrameSize(int pictureWidth, int pictureHeight) {
    PromoFrame frame;
    if (pictureWidth <= 0 || pictureHeight <= 0) return frame;
    frame.width = pictureWidth < kPromoFrameMinWidth ? kPromoFrameMinWidth : pictureWidth;
    const std::int64_t height = static_cast<std::int64_t>(pictureHeight) * frame.width / pictureWidth;
    frame.height =
        height > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(height);
    return frame;
}

}  // namespace online
