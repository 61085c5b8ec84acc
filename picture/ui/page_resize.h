// The resize page: new size and units, size presets, target file size, and
// the aspect, smart-crop, switch-sides, not-enlarge and canvas options.
#pragma once

#include <wx/panel.h>

#include <cstdint>

#include "picture/ui/picture_host.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace picture {

enum PageResizeId {
    kIdRsWidth = 1017,
    kIdRsWidthLabel = 1018,
    kIdRsWidthUnit = 1021,
    kIdRsHeight = 1020,
    kIdRsHeightLabel = 1019,
    kIdRsHeightUnit = 1022,
    kIdRsKeepAspect = 1023,
    kIdRsHeightPriority = 1028,
    kIdRsSwitchSides = 1024,
    kIdRsSmartCrop = 1025,
    kIdRsNotEnlarge = 1027,
    kIdRsCanvas = 1113,
    kIdRsPresets = 1115,
};

// Unit positions of the two unit lists.
enum ResizeUnit : int { kUnitPercent = 0, kUnitPixels = 1, kUnitTargetSize = 2 };

// The page's values, which the main window keeps with its window settings.
struct ResizeValues {
    std::int32_t width = 1280;  // pixels, percent, or kilobytes in target mode
    int widthUnit = kUnitPixels;
    std::int32_t height = 1024;
    int heightUnit = kUnitPixels;
    bool keepAspect = true;
    bool heightPriority = false;
    bool switchSides = false;
    bool smartCrop = false;
    bool notEnlarge = false;
    bool operator==(const ResizeValues&) const = default;
};

// One side between percent and pixels, against that side of the picture
// (`side` 0 stands for the default size `fallback`); truncated.
std::int32_t PercentToPixels(std::int32_t percent, std::int32_t side, std::int32_t fallback);
std::int32_t PixelsToPercent(std::int32_t pixels, std::int32_t side, std::int32_t fallback);

class CPageResize : public wxPanel {
public:
    CPageResize(wxWindow* parent, PictureHost host);

    ResizeValues values() const { return values_; }
    void SetValues(const ResizeValues& values);
    bool targetMode() const { return targetMode_; }

private:
    void ReadValues();
    void ShowValues();
    void SetTargetSizeMode(bool on);
    void FillPresets();
    void OnUnitChange(bool widthList);
    void OnPreset();
    void OnAspect();
    void ApplySmartCropRule();
    wxSize PictureSize() const;

    PictureHost host_;
    ResizeValues values_;
    bool targetMode_ = false;
    int lastWidthUnit_ = kUnitPixels;
    int lastHeightUnit_ = kUnitPixels;
    bool showing_ = false;  // ShowValues is writing the controls
    wxTextCtrl* width_ = nullptr;
    wxTextCtrl* height_ = nullptr;
    wxChoice* widthUnit_ = nullptr;
    wxChoice* heightUnit_ = nullptr;
    wxChoice* presets_ = nullptr;
    wxCheckBox* keepAspect_ = nullptr;
    wxCheckBox* heightPriority_ = nullptr;
    wxCheckBox* switchSides_ = nullptr;
    wxCheckBox* smartCrop_ = nullptr;
    wxCheckBox* notEnlarge_ = nullptr;
};

}  // namespace picture
