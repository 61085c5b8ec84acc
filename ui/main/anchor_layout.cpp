/*
 * Computes where controls go when the client area changes size. RecordAnchors notes a control's
 * position, size and gaps to the far edges once, and PlaceAnchored solves each axis separately
 * from that record. Since it starts from the record and not from the last placement, repeated
 * resizing adds up no error. MainWindowAnchorRule supplies the rule for a control id.
 */
#include "ui/main/anchor_layout.h"

#include <algorithm>

namespace ui {
namespace {

// Take a control at 10, 380 wide, in a client of 500, so its far gap is 110. In a client of 600,
// Near gives 10 and 380, Stretch 10 and 480, Far 110 and 380.
void PlaceAxis(Anchor anchor, int nearPos, int farGap, int size, int clientSize, int& pos, int& outSize) {
    switch (anchor) {
        case Anchor::Near:
            pos = nearPos;
            outSize = size;
            break;
        case Anchor::Stretch:
            pos = nearPos;
            // A client smaller than the recorded one squeezes to nothing, never below.
            outSize = std::max(0, clientSize - farGap - nearPos);
            break;
        case Anchor::Far:
            outSize = size;
            // Not clamped: with the same control, a client of 400 gives position -90.
            pos = clientSize - farGap - size;
            break;
    }
}

}  // namespace

AnchorRecord RecordAnchors(const LayoutRect& rect, LayoutSize client, AnchorRule rule) {
    AnchorRecord r;
    r.rule = rule;
    r.left = rect.x;
    r.top = rect.y;
    r.width = rect.width;
    r.height = rect.height;
    r.rightGap = client.width - (rect.x + rect.width);
    r.bottomGap = client.height - (rect.y + rect.height);
    return r;
}

LayoutRect PlaceAnchored(const AnchorRecord& record, LayoutSize client) {
    LayoutRect out;
    PlaceAxis(record.rule.horizontal, record.left, record.rightGap, record.width, client.width, out.x,
              out.width);
    PlaceAxis(record.rule.vertical, record.top, record.bottomGap, record.height, client.height, out.y,
              out.height);
    return out;
}

std::optional<AnchorRule> MainWindowAnchorRule(int id) {
    switch (id) {
        case 1125:  // file list
            return AnchorRule{Anchor::Stretch, Anchor::Stretch};
        case 1003:
        case 1004:
        case 1005:
        case 1006:
        case 1014:
        case 1119:
        case 1035:
        case 1041: return AnchorRule{Anchor::Near, Anchor::Far};
        case 1036:
        case 1120:
        case 1134:  // destination, file count, page area
            return AnchorRule{Anchor::Stretch, Anchor::Far};
        case 1037:
        case 1038:
        case 1040:
        case 1071:
        case 1026: return AnchorRule{Anchor::Far, Anchor::Far};
        case 1128:
        case 1129:
        case 1130:
        case 1131:
        case 1132:  // view buttons
            return AnchorRule{Anchor::Far, Anchor::Near};
        // No rule differs from a default AnchorRule, which would pin the control near on both
        // axes.
        default: return std::nullopt;
    }
}

}  // namespace ui
