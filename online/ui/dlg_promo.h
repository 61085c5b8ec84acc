// The offer dialog: the recommendation's picture, its HTML body and the
// buttons to follow it, put it off or dismiss it for good. Links and the
// picture open only http and https addresses, in the user's browser; the
// body view itself never follows a link nor loads anything.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "online/browser.h"
#include "online/promo.h"
#include "online/promo_layout.h"

class wxGenericStaticBitmap;
class wxHtmlWindow;

namespace online {

namespace promo_ids {
inline constexpr int kRemindLater = 22223;
inline constexpr int kNoThanks = 22224;
inline constexpr int kPicture = 12094;
inline constexpr int kBody = 12322;
}  // namespace promo_ids

class CDlgPromo : public wxDialog {
public:
    // The dialog keeps its own copy of the prepared recommendation.
    CDlgPromo(wxWindow* parent, const CPromo& promo, IBrowser& browser);

    // A click on a link of the body: opened in the browser when it is an
    // http or https address, else nothing. True when it was opened.
    bool FollowLink(const std::string& href);
    // The rule the dialog was laid out with.
    const PromoLayout& layout() const { return layout_; }
    bool showsOwnPicture() const { return ownPicture_; }

private:
    void OnDownload(wxCommandEvent& event);
    void OnRemindLater(wxCommandEvent& event);
    void OnNoThanks(wxCommandEvent& event);
    void OnPictureClicked(wxMouseEvent& event);

    CPromo promo_;
    IBrowser& browser_;
    PromoLayout layout_;
    bool ownPicture_ = false;
};

// The offer button: prepares the recommendation (downloading its picture)
// and, when it is ready, shows the dialog. False when nothing was shown.
bool RunOfferCommand(wxWindow* parent, const OnlineServices& services, IBrowser& browser);

}  // namespace online
