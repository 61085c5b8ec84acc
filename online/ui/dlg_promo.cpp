/*
 * Shows a prepared offer in a modal dialog and carries out the user's choice. RunOfferCommand
 * prepares the offer, and the constructor then checks its picture, picks that or a drawn
 * substitute, and places the controls by the rectangles from ComputePromoLayout. The handlers open
 * the target address, leave the offer for later or dismiss it, and end the modal loop. Addresses
 * reach the browser through OpenWebAddress, which turns away anything but web addresses.
 */
#include "online/ui/dlg_promo.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/generic/statbmpg.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "picture/kit/ximage.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"
#include "ui/core/wx_text.h"

namespace online {
namespace {

using ui::ToWx;

// The body view: shows the server's HTML, hands link clicks to the dialog
// and refuses to load anything (pictures, frames, style sheets) itself.
class PromoBody : public wxHtmlWindow {
public:
    PromoBody(CDlgPromo* dialog, wxWindowID id)
        : wxHtmlWindow(dialog, id, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO), dialog_(dialog) {}

    // wxHtmlWindow asks here before it opens a resource the page names, so blocking keeps the
    // server's HTML from reaching files or the network.
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const override {
        return wxHTML_BLOCK;
    }
    void OnLinkClicked(const wxHtmlLinkInfo& link) override {
        // The base class would load the link into this view; not calling it leaves the page in
        // place.
        dialog_->FollowLink(link.GetHref().utf8_string());
    }

private:
    // Not owned: the view is a child window of this dialog and is destroyed with it.
    CDlgPromo* dialog_;
};

// The offer's picture comes from the network. wx would allocate whatever
// size its header declares, so the kit reads it first (it checks the sides
// before it allocates), in the web's formats only; larger sides than a
// dialog can show are refused.
constexpr std::uint32_t kMaxOfferSide = 4096;

bool OfferPictureIsSane(const std::string& path) {
    std::string bytes;
    // The limit equals the default size limit for the picture's download.
    if (platform::ReadFile(path, bytes, 8u << 20) != platform::ReadResult::Ok) return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The format is found by trying to decode the content, not from the file's extension. The
    // first decoder that succeeds settles the answer, so a PNG 5000 pixels wide is refused without
    // trying the others.
    for (const picture::ImageType type :
         {picture::kTypePng, picture::kTypeJpeg, picture::kTypeGif, picture::kTypeBmp}) {
        picture::CxImage probe;
        if (probe.Decode(data, bytes.size(), type) && probe.IsValid())
            return probe.GetWidth() <= kMaxOfferSide && probe.GetHeight() <= kMaxOfferSide;
    }
    return false;
}

// The built-in picture shown when the offer's own does not load (736 x 264).
wxBitmap FallbackPicture(const wxString& caption) {
    wxBitmap bitmap(736, 264, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(0, 122, 217)));
    dc.Clear();
    dc.SetTextForeground(*wxWHITE);
    wxFont font = dc.GetFont();
    // A width of 0 lets the font choose the one that suits a height of 32 pixels.
    font.SetPixelSize(wxSize(0, 32));
    font.MakeBold();
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(caption);
    dc.DrawText(caption, (736 - extent.x) / 2, (264 - extent.y) / 2);
    // The bitmap must be released from the drawing context before it is handed on.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void Place(wxWindow* w, const PromoRect& r) {
    w->SetSize(r.x, r.y, r.width, r.height);
    w->Show(r.shown);
}

}  // namespace

// The browser is held by reference and must outlive the dialog. The controls made below belong to
// the dialog as their parent, so nothing here deletes them.
CDlgPromo::CDlgPromo(wxWindow* parent, const CPromo& promo, IBrowser& browser)
    : wxDialog(parent, wxID_ANY, wxEmptyString), promo_(promo), browser_(browser) {
    const PromoOffer& offer = promo_.offer();
    const wxString button = ToWx(offer.button);
    SetTitle(button);
    SetBackgroundColour(*wxWHITE);
    // The pixel size of one dialog unit, by which the button sizes and the body height follow the
    // dialog's font.
    const wxSize unit = ConvertDialogToPixels(wxSize(1, 1));
    const auto Text = [this](const wchar_t* key) {
        const locale::LocaleManagerBase* table = promo_.services().table;
        // Without a text table the key itself becomes the caption.
        return table ? table->GetText(key) : std::wstring(key);
    };

    auto* download = new wxButton(this, wxID_OK, button, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    wxFont bold = download->GetFont();
    bold.MakeBold();
    download->SetFont(bold);
    download->SetDefault();
    auto* remind = new wxButton(this, promo_ids::kRemindLater, ToWx(Text(L"REMINDLETTER")));
    auto* noThanks = new wxButton(this, promo_ids::kNoThanks, ToWx(Text(L"NOTHANKS")));
    auto* close = new wxButton(this, wxID_CANCEL, ToWx(Text(L"TERM_CLOSE")));

    auto* body = new PromoBody(this, promo_ids::kBody);
    body->SetPage(L"<div style='padding: 5pt;'>" + ToWx(offer.body) + L"<div>");

    // The offer's own picture at its size, else the built-in one.
    wxImage image;
    // Says only that a path exists, not that its picture loads: a damaged file still gives the
    // body its own height, while the frame falls back to the built-in size.
    const bool pathGiven = !offer.localPicture.empty();
    {
        wxLogNull quiet;  // a file that is no picture just falls back
        // The order matters: the sanity check has to pass before wx decodes the file.
        ownPicture_ = pathGiven && OfferPictureIsSane(offer.localPicture) &&
                      image.LoadFile(ToWx(platform::FromNativePath(offer.localPicture))) && image.IsOk();
    }
    // ownPicture_ settles the bitmap, the frame and the layout together, so they always describe
    // the same picture.
    const wxBitmap bitmap = ownPicture_ ? wxBitmap(image) : FallbackPicture(button);
    const PromoFrame frame =
        ownPicture_ ? PromoFrameSize(bitmap.GetWidth(), bitmap.GetHeight()) : PromoFrame{};
    auto* picture = new wxGenericStaticBitmap(this, promo_ids::kPicture, bitmap);
    picture->SetScaleMode(wxStaticBitmap::Scale_None);
    picture->SetCursor(wxCursor(wxCURSOR_HAND));

    const wxSize buttonSize(100 * unit.x, 27 * unit.y);
    const int bodyHeight = 100 * unit.y;
    layout_ = ComputePromoLayout(frame, pathGiven, ownPicture_, bodyHeight, buttonSize.x, buttonSize.y,
                                 buttonSize.x);
    Place(picture, layout_.picture);
    Place(body, layout_.body);
    Place(download, layout_.download);
    Place(remind, layout_.remindLater);
    Place(noThanks, layout_.noThanks);
    Place(close, layout_.close);
    SetClientSize(layout_.clientWidth, layout_.clientHeight);
    CentreOnParent();

    Bind(wxEVT_BUTTON, &CDlgPromo::OnDownload, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgPromo::OnRemindLater, this, promo_ids::kRemindLater);
    Bind(wxEVT_BUTTON, &CDlgPromo::OnNoThanks, this, promo_ids::kNoThanks);
    // Bound to the picture itself, because mouse events, unlike button events, do not travel up to
    // the dialog.
    picture->Bind(wxEVT_LEFT_UP, &CDlgPromo::OnPictureClicked, this);
}

bool CDlgPromo::FollowLink(const std::string& href) { return OpenWebAddress(browser_, href); }

void CDlgPromo::OnDownload(wxCommandEvent&) {
    // An empty target opens nothing, yet the dialog closes all the same; a click on the picture is
    // ignored in that case.
    OpenWebAddress(browser_, promo_.offer().targetUrl);
    EndModal(wxID_OK);
}

// Neither the blocked list nor the cached picture is touched, so a later Prepare can reuse the
// file.
void CDlgPromo::OnRemindLater(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CDlgPromo::OnNoThanks(wxCommandEvent&) {
    // Works on the dialog's copy, but the copy points to the same options record, so the dismissal
    // reaches the shared settings.
    promo_.Dismiss();
    EndModal(wxID_CANCEL);
}

void CDlgPromo::OnPictureClicked(wxMouseEvent&) {
    if (promo_.offer().targetUrl.empty()) return;
    OpenWebAddress(browser_, promo_.offer().targetUrl);
    EndModal(wxID_OK);
}

bool RunOfferCommand(wxWindow* parent, const OnlineServices& services, IBrowser& browser) {
    CPromo promo(services);
    {
        // The scope ends the busy cursor before the dialog appears. Prepare runs in this thread,
        // so the caller waits for the network.
        wxBusyCursor busy;
        if (!promo.Prepare()) return false;
    }
    // Copied after Prepare succeeded, so the dialog's offer is loaded and can be dismissed.
    CDlgPromo dialog(parent, promo, browser);
    dialog.ShowModal();
    return true;
}

}  // namespace online
