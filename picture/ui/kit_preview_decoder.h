// The preview's decoder over the picture engine: LoadPictureByType for the
// file, the name's picture type, and the transform step for the options.
#pragma once

#include <memory>

#include "picture/kit/ximage.h"
#include "picture/ui/preview_loader.h"

namespace picture {

class KitPreviewDecoder : public IPreviewDecoder {
public:
    bool Decode(const std::wstring& path, PreviewImage& out) override;
    std::uint32_t TypeOf(const std::wstring& path) const override;
    void ApplyTransforms(PreviewImage& picture, double scaleX, double scaleY) const override;
};

// Between the kit's picture (rows from the bottom, blue-green-red or palette)
// and the preview's (rows from the top, red-green-blue). False, and an
// empty result, for an empty or oversized picture.
bool ToPreviewImage(const CxImage& image, PreviewImage& out);
bool FromPreviewImage(const PreviewImage& picture, CxImage& out);

// The decoder that preview controls take when made without one: a
// KitPreviewDecoder unless another was set (tests set their own; null
// restores the kit's).
std::shared_ptr<IPreviewDecoder> DefaultPreviewDecoder();
void SetDefaultPreviewDecoder(std::shared_ptr<IPreviewDecoder> decoder);

}  // namespace picture
