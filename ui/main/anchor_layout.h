// The main window's layout rule: each control keeps, per axis, either its
// distance to the client's near edge, to its far edge, or both. Recorded once
// at the template size, applied for every later client size. Plain values,
// no window: the rule is tested on its own.
#pragma once

#include <optional>

namespace ui {

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutSize {
    int width = 0, height = 0;
};

enum class Anchor {
    Near,     // near edge kept, size fixed
    Stretch,  // near edge kept, far edge keeps its distance to the client's far edge
    Far,      // size fixed, far edge keeps its distance to the client's far edge
};

struct AnchorRule {
    Anchor horizontal = Anchor::Near;
    Anchor vertical = Anchor::Near;
};

// A control's rectangle as noted against the client size of that moment.
struct AnchorRecord {
    AnchorRule rule;
    int left = 0, rightGap = 0, top = 0, bottomGap = 0, width = 0, height = 0;
};

AnchorRecord RecordAnchors(const LayoutRect& rect, LayoutSize client, AnchorRule rule);
LayoutRect PlaceAnchored(const AnchorRecord& record, LayoutSize client);

// The main window's table: the rule of a control id; none for a control the
// table does not name.
std::optional<AnchorRule> MainWindowAnchorRule(int controlId);

}  // namespace ui
