/*
 * Tells the user about a new version, or that there is none, when a check was asked for.
 * RunCheckUpdatesCommand runs the check and shows either CDlgUpdate or a plain message. The dialog
 * only records the "don't check" choice and reports which button ended it; the command then opens
 * the update page. The text table in the services is dereferenced without a test, so it must be
 * set.
 */
#include "online/ui/dlg_update.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "online/browser.h"
#include "online/update_check.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace online {

using ui::ToWx;

CDlgUpdate::CDlgUpdate(wxWindow* parent, const OnlineServices& services, const std::wstring& version)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      services_(services) {
    const UpdateDialogTexts t = MakeUpdateDialogTexts(*services_.table, version);
    SetTitle(ToWx(t.caption));
    // One dialog unit in pixels, so that widths and margins grow with the dialog's font.
    const wxSize unit = ConvertDialogToPixels(wxSize(1, 1));

    auto* heading = new wxStaticText(this, update_ids::kHeading, ToWx(t.heading), wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    wxFont big = GetFont();
    big.SetPixelSize(wxSize(0, 25));
    big.MakeBold();
    heading->SetFont(big);

    auto* icon =
        new wxStaticBitmap(this, update_ids::kIcon,
                           wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, wxSize(64, 64)));
    auto* info = new wxStaticText(this, update_ids::kInfo, ToWx(t.info));
    wxFont medium = GetFont();
    medium.SetPixelSize(wxSize(0, 20));
    info->SetFont(medium);
    // Wrapped after the font is set, because the line breaks are measured with the current font.
    info->Wrap(212 * unit.x);

    // A dark background gets the blue text that stays readable on it.
    if (GetBackgroundColour().Red() < 128) {
        heading->SetForegroundColour(wxColour(0, 122, 217));
        info->SetForegroundColour(wxColour(0, 122, 217));
    }

    // Kept as a member because both button handlers read it when the dialog ends.
    dontCheck_ = new wxCheckBox(this, update_ids::kDontCheck, ToWx(t.dontCheck));
    auto* update = new wxButton(this, update_ids::kUpdate, ToWx(t.update), wxDefaultPosition,
                                wxSize(147 * unit.x, 26 * unit.y));
    wxFont bold = medium;
    bold.MakeBold();
    update->SetFont(bold);
    update->SetDefault();
    auto* cancel =
        new wxButton(this, wxID_CANCEL, ToWx(t.cancel), wxDefaultPosition, wxSize(102 * unit.x, 26 * unit.y));
    cancel->SetFont(medium);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(heading, 0, wxEXPAND | wxALL, 8 * unit.y);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(icon, 0, wxALIGN_TOP | wxLEFT | wxRIGHT, 11 * unit.x);
    middle->Add(info, 1, wxEXPAND | wxRIGHT, 12 * unit.x);
    // This row has the only proportion above 0 in the vertical sizer, so it takes up the extra
    // height when the dialog is enlarged.
    top->Add(middle, 1, wxEXPAND);
    top->Add(dontCheck_, 0, wxLEFT | wxTOP, 7 * unit.x);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(update, 0, wxRIGHT, 14 * unit.x);
    buttons->Add(cancel);
    top->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 7 * unit.y);
    SetSizerAndFit(top);
    // The size just fitted becomes the lower bound, so resizing cannot cut off the controls.
    SetMinSize(GetSize());
    CentreOnParent();

    Bind(wxEVT_BUTTON, &CDlgUpdate::OnUpdate, this, update_ids::kUpdate);
    Bind(wxEVT_BUTTON, &CDlgUpdate::OnCancel, this, wxID_CANCEL);
}

void CDlgUpdate::OnUpdate(wxCommandEvent&) {
    // The choice counts with either button, so it is stored here and in OnCancel alike.
    ApplyDontCheckChoice(services_, dontCheck_->GetValue());
    EndModal(wxID_OK);
}

// Closing the window from its title bar comes here too, as wx turns that into a click on the
// wxID_CANCEL button.
void CDlgUpdate::OnCancel(wxCommandEvent&) {
    ApplyDontCheckChoice(services_, dontCheck_->GetValue());
    EndModal(wxID_CANCEL);
}

void RunCheckUpdatesCommand(wxWindow* parent, const OnlineServices& services, IBrowser& browser) {
    OnDemandResult result;
    {
        // The busy cursor lasts only for the check, which blocks this thread, and is gone before a
        // window opens.
        wxBusyCursor busy;
        result = CheckForUpdatesNow(services);
    }
    if (result.updateFound) {
        CDlgUpdate dialog(parent, services, result.version);
        // The page opens only after the dialog has closed with the update button; other ways out
        // open nothing.
        if (dialog.ShowModal() == wxID_OK) OpenWebAddress(browser, UpdatingPageUrl(*services.table));
        return;
    }
    app::MessageRequest request;
    // Any result without a found update ends in this one message.
    request.text = NoUpdatesText(*services.table);
    request.title = services.table->GetText(L"APP_NAME");
    ui::Prompt().Message(request);
}

}  // namespace online
