// Converting one picture for the batch, and the preview's picture: both take
// the resize page's switches and the options record, and write every file
// through "<target>.tmp" and a rename.
#pragma once

#include <string>

#include "app/app_options.h"
#include "picture/kit/ximage.h"
#include "picture/resize_step.h"

namespace picture {

// Converts one picture to the output path. TIFF to TIFF and GIF to GIF keep
// every frame; JPEG to JPEG without automatic rotation is decoded and
// encoded by the kit alone; anything else goes through the loaders (an input
// that does not decode leaves a line in the raw log). The EXIF block and
// the file times are carried over on the single-picture roads. True only
// when the output was written; a failure leaves the old file as it was.
// The options are copied: the batch's workers share one record.
bool ProcessOneFile(const std::wstring& input, const std::wstring& output, const std::wstring& formatText,
                    const ResizePageOptions& page, const app::AppOptions& options);

// The picture the batch would make of currentFile, saved in its output type
// to a private temporary file and loaded back into `shown` (height priority
// plays no part here). False, with `shown` empty, when any step fails.
bool MakePreviewPicture(const std::wstring& currentFile, const std::wstring& formatText,
                        const ResizePageOptions& page, app::AppOptions& options, CxImage& shown);

}  // namespace picture
