// The window side of the bug report: the dialog, the wait cursor and the two
// message boxes, for the Help menu's command and the offer after a crash.
#pragma once

class wxWindow;

namespace diag {

// Opens the dialog over parent (may be null) and, on Send, uploads the
// report and tells the user how it went (through ui::Prompt()).
void SendBugReport(wxWindow* parent, bool afterCrash);

}  // namespace diag
