/*
 * Builds a hidden holder with four child panels and fills them with textless controls under fixed
 * ids, through which their texts can be set later. wxWidgets parents own their children, so the
 * uncaptured pointers need no delete.
 */
#include "ui/main/picture_pages.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>

namespace ui {

CPicturePages::CPicturePages(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    tools_ = new wxPanel(this);
    rotate_ = new wxPanel(this);
    resize_ = new wxPanel(this);
    effects_ = new wxPanel(this);
    new wxStaticText(tools_, 1105, "");
    new wxStaticText(tools_, 1123, "");
    new wxStaticText(rotate_, 1016, "");
    new wxCheckBox(rotate_, 1116, "");
    for (int id : {1018, 1019}) new wxStaticText(resize_, id, "");
    for (int id : {1023, 1024, 1025, 1027, 1028, 1113}) new wxCheckBox(resize_, id, "");
    // Both lists start empty: a stored position selects nothing until entries are appended.
    widthUnit_ = new wxChoice(resize_, wxID_ANY);
    heightUnit_ = new wxChoice(resize_, wxID_ANY);
    new wxCheckBox(effects_, 1012, "");
    new wxCheckBox(effects_, 1013, "");
    Hide();
}

}  // namespace ui
