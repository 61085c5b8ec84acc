// Shared helpers of the picture window tests.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>

#include "app/app_options.h"
#include "gui_test.h"

namespace picture_test {

template <class T>
T* Get(wxWindow* parent, int id) {
    T* w = dynamic_cast<T*>(parent->FindWindow(id));
    if (!w) ADD_FAILURE() << "no control " << id;
    return w;
}

// Clicks a button (or a check box, radio button) as the user would: the value
// changes first, then its command event goes out.
void Click(wxWindow* parent, int id);
void SetCheck(wxWindow* parent, int id, bool on);
void Choose(wxWindow* parent, int id, int row);
void Type(wxWindow* parent, int id, const wxString& text);

// Runs the dialog modally with `driver` inside; returns ShowModal's answer.
int RunModal(wxDialog& dialog, std::function<void(wxDialog*)> driver);

// The record as the program starts, for tests that change it.
void ResetOptions();

}  // namespace picture_test
