// Stand-ins for the four picture option pages (tools, rotate, resize,
// effects): hidden panels on a hidden holder. They carry the controls whose
// texts the main window sets and the resize values that the window settings
// keep, until the picture pages themselves take their place.
#pragma once

#include <wx/panel.h>

#include <cstdint>

class wxChoice;

namespace ui {

class CPicturePages : public wxPanel {
public:
    explicit CPicturePages(wxWindow* parent);

    wxWindow* ToolsPage() const { return tools_; }
    wxWindow* RotatePage() const { return rotate_; }
    wxWindow* ResizePage() const { return resize_; }
    wxWindow* EffectsPage() const { return effects_; }

    // The resize page's values.
    wxChoice* WidthUnitList() const { return widthUnit_; }
    wxChoice* HeightUnitList() const { return heightUnit_; }
    std::int32_t resizeWidth = 0;
    std::int32_t resizeHeight = 0;
    bool keepAspectRatio = true;
    bool heightPriority = false;
    bool switchSides = false;
    bool smartCrop = false;
    bool notSmaller = false;
    bool targetSizeMode = false;
    int previousWidthUnit = -1;
    int previousHeightUnit = -1;
    void SetTargetSizeMode(bool on) { targetSizeMode = on; }
    // The size presets of the resize page (the real page fills its own).
    void RefillSizePresets() {}

private:
    wxPanel* tools_;
    wxPanel* rotate_;
    wxPanel* resize_;
    wxPanel* effects_;
    wxChoice* widthUnit_;
    wxChoice* heightUnit_;
};

}  // namespace ui
