/*
 * Finds a built-in PNG by name, decodes it and hands it out as a bitmap, scaled when a size is
 * asked for. An unknown name or a failed decode comes out as an empty result. Each call decodes
 * again, so a caller that draws often should keep what it gets.
 */
#include "ui/controls/resources.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstddef>

namespace ui::resource_data {
struct Entry {
    std::string_view name;
    const unsigned char* data;
    std::size_t size;
};
extern const Entry kEntries[];
extern const std::size_t kEntryCount;
}  // namespace ui::resource_data

namespace ui {
namespace {

const resource_data::Entry* Find(std::string_view name) {
    const auto* begin = resource_data::kEntries;
    const auto* end = begin + resource_data::kEntryCount;
    // The binary search needs kEntries sorted by name. It stops at the first entry not below the
    // name, hence the equality check that follows.
    const auto* it = std::lower_bound(
        begin, end, name, [](const resource_data::Entry& e, std::string_view n) { return e.name < n; });
    return (it != end && it->name == name) ? it : nullptr;
}

wxImage Decode(std::string_view name) {
    const auto* entry = Find(name);
    if (!entry) return {};
    // The handler is added on first need, and wxImage then owns it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(entry->data, entry->size);
    return wxImage(in, wxBITMAP_TYPE_PNG);
}

}  // namespace

wxBitmapBundle ResourceBitmap(std::string_view name) {
    wxImage image = Decode(name);
    if (!image.IsOk()) return {};
    return wxBitmapBundle::FromImage(image);
}

wxBitmap ResourceBitmapOfSize(std::string_view name, wxSize size) {
    wxImage image = Decode(name);
    if (!image.IsOk()) return {};
    if (image.GetSize() != size) image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

wxBitmap ResourceBitmapOfSize(std::string_view name, int size) {
    return ResourceBitmapOfSize(name, wxSize(size, size));
}

}  // namespace ui
