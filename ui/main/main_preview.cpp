// The main window's picture side: the hidden picture preview and its click,
// the current file from a thumbnail click, and the sizes that the resize page
// asks for.
#include <wx/checkbox.h>
#include <wx/choice.h>

#include <exception>

#include "app/app_options.h"
#include "picture/image_types.h"
#include "picture/picture_convert.h"
#include "picture/ui/dib_static.h"
#include "picture/ui/kit_preview_decoder.h"
#include "picture/ui/page_tools.h"
#include "picture/ui/preview_dlg.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_window.h"
#include "ui/main/page_convert.h"
#include "ui/main/picture_pages.h"

namespace ui {
namespace {

// The sides assumed when the preview holds no picture.
constexpr int kDefaultImageWidth = 1280;
constexpr int kDefaultImageHeight = 1024;

}  // namespace

void COstrillaDlg::ExchangeToControls() { folderStructure_->SetValue(useFolderStructure_); }

void COstrillaDlg::ExchangeFromControls() { useFolderStructure_ = folderStructure_->GetValue(); }

// A file whose name gives no known picture type makes no request, so the preview control is left
// untouched. The checkbox is written from the stored flag in either case.
void COstrillaDlg::ShowCurrentImage() {
    if (!currentFile_.empty() && picture::GetImageTypeFromName(currentFile_) != picture::kTypeUnknown)
        picturePreview_->RequestImage(currentFile_);
    ExchangeToControls();
}

// The low 16 bits of the resolution are the horizontal value and the high 16 bits the vertical
// one: 0x012C0048 gives x = 72 and y = 300. The watermark control is usable only after a
// successful load.
void COstrillaDlg::OnPreviewLoaded(bool success, std::uint32_t resolution) {
    if (wxWindow* watermarks = pictures_->ToolsPage()->FindWindow(picture::kIdToolsWatermarks))
        watermarks->Enable(success);
    // The picture's own resolution replaces the options only while both still stand at 100. Once a
    // picture has set them to 72, a later one of 300 changes nothing. A half that is zero carries
    // no resolution, so that side keeps its 100.
    if (success && options_.m_xDpi == 100 && options_.m_yDpi == 100) {
        const auto x = static_cast<std::uint16_t>(resolution & 0xFFFF);
        const auto y = static_cast<std::uint16_t>(resolution >> 16);
        if (x != 0) options_.m_xDpi = x;
        if (y != 0) options_.m_yDpi = y;
    }
    ExchangeToControls();
}

void COstrillaDlg::OnThumbnailClicked(const std::wstring& path) {
    if (path.empty() || path == currentFile_) return;  // no thumbnail, or the same file
    currentFile_ = path;
    ShowCurrentImage();
}

picture::ResizePageOptions COstrillaDlg::ResizePageChoices() const {
    picture::ResizePageOptions page;
    page.keepAspect = pictures_->keepAspectRatio;
    page.smartCrop = pictures_->smartCrop;
    page.switchSides = pictures_->switchSides;
    page.notSmaller = pictures_->notSmaller;
    page.heightPriority = pictures_->heightPriority;
    return page;
}

// The controls and the resize page are copied into the options first, because the preview is made
// from the options and would otherwise show the earlier settings. An empty result ends the click
// without a dialog.
void COstrillaDlg::OnPreviewClick() {
    try {
        ExchangeFromControls();
        CopyResizePageIntoOptions();
        picture::CxImage shown;
        if (!picture::MakePreviewPicture(currentFile_, FromWx(page_->FormatList()->GetStringSelection()),
                                         ResizePageChoices(), options_, shown))
            return;
        picture::PreviewImage picture;
        if (!picture::ToPreviewImage(shown, picture)) return;
        picture::CPreviewDlg dialog(this, picture);
        dialog.ShowModal();
    } catch (const std::exception&) {
        // Loading, converting or showing failed: the click ends quietly.
    }
}

// The size is that of the source file, not of the picture held for display.
int COstrillaDlg::GetImageWidth() const {
    return picturePreview_->picture().empty() ? kDefaultImageWidth : picturePreview_->sourceSize().x;
}

int COstrillaDlg::GetImageHeight() const {
    return picturePreview_->picture().empty() ? kDefaultImageHeight : picturePreview_->sourceSize().y;
}

// Position 0 of the unit list is percent; with another unit the entered number is returned as it
// is. A source 3001 wide at 50 percent gives 150050 / 100 = 1500, the fraction dropped. The
// product is formed in 64 bits so that a large width times a large percentage does not overflow.
// Without a picture the default side is returned unscaled.
int COstrillaDlg::GetTargetWidthPixels() {
    ExchangeFromControls();
    if (pictures_->WidthUnitList()->GetSelection() != 0) return pictures_->resizeWidth;
    if (picturePreview_->picture().empty()) return kDefaultImageWidth;
    return static_cast<int>(static_cast<std::int64_t>(picturePreview_->sourceSize().x) *
                            pictures_->resizeWidth / 100);
}

// Works like the width but reads its own unit list, so one side can be in percent while the other
// is in pixels.
int COstrillaDlg::GetTargetHeightPixels() {
    ExchangeFromControls();
    if (pictures_->HeightUnitList()->GetSelection() != 0) return pictures_->resizeHeight;
    if (picturePreview_->picture().empty()) return kDefaultImageHeight;
    return static_cast<int>(static_cast<std::int64_t>(picturePreview_->sourceSize().y) *
                            pictures_->resizeHeight / 100);
}

}  // namespace ui
