// What the picture option pages need from the main window: its preview,
// the selected picture and the current file. Any member may be empty.
#pragma once

#include <wx/gdicmn.h>

#include <functional>
#include <optional>
#include <string>

namespace picture {

struct PictureHost {
    // Applies the options to the main window's preview again (CDIBStatic::Refresh).
    std::function<void()> refreshPreview;
    // Asks the main window's preview to load the selected file again.
    std::function<void()> reloadPreview;
    // The selected picture's width and height; none when no picture is selected.
    std::function<std::optional<wxSize>()> selectedPictureSize;
    // The main window's current file ("" for none).
    std::function<std::wstring()> currentFile;

    void Refresh() const {
        if (refreshPreview) refreshPreview();
    }
};

}  // namespace picture
