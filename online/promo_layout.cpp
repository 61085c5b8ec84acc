/*
 * Works out the offer dialog's geometry as plain arithmetic, without touching a window.
 * PromoFrameSize turns the picture's size into a frame, and ComputePromoLayout stacks the body and
 * the button row under that frame.
 */
#include "online/promo_layout.h"

#include <cstdint>
#include <limits>

namespace online {

PromoFrame PromoFrameSize(int pictureWidth, int pictureHeight) {
    PromoFrame frame;
    if (pictureWidth <= 0 || pictureHeight <= 0) return frame;
    frame.width = pictureWidth < kPromoFrameMinWidth ? kPromoFrameMinWidth : pictureWidth;
    // A 430 x 200 picture gets a frame of 860 x 400. The product is formed in 64 bits because it
    // can overflow an int.
    const std::int64_t height = static_cast<std::int64_t>(pictureHeight) * frame.width / pictureWidth;
    frame.height =
        height > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(height);
    return frame;
}

PromoLayout ComputePromoLayout(const PromoFrame& frame, bool pathGiven, bool showsPicture, int bodyHeight,
                               int buttonWidth, int buttonHeight, int closeWidth) {
    PromoLayout l;
    l.picture = {0, 0, frame.width, frame.height};
    l.body = {10, frame.height, frame.width - 40, pathGiven ? bodyHeight : frame.height};
    const int row = l.body.y + l.body.height + 20;
    l.download = {20, row, buttonWidth, buttonHeight};
    if (showsPicture) {
        // Buttons stand 20 pixels apart: at a width of 200 they start at 20, 240 and 460.
        l.remindLater = {buttonWidth + 40, row, buttonWidth, buttonHeight};
        l.noThanks = {2 * buttonWidth + 60, row, buttonWidth, buttonHeight};
    } else {
        l.remindLater = {0, row, buttonWidth, buttonHeight, false};
        l.noThanks = {buttonWidth + 40, row, buttonWidth, buttonHeight};
    }
    // The close button is never shown; it still sets the dialog's height.
    l.close = {frame.width - closeWidth - 20, row, closeWidth, buttonHeight, false};
    l.clientWidth = frame.width;
    // One more button height is left free below the row.
    l.clientHeight = l.close.y + l.close.height + buttonHeight;
    return l;
}

}  // namespace online
