// Helpers for window tests: running the event loop for a while, screenshots,
// scripted prompt answers and the guard against unexpected modal windows.
//
// The test main (gui_test_main.cpp) starts wx with fresh HOME and XDG_*
// folders, turns the network off (proxies to 127.0.0.1:9), and installs the
// modal guard: any modal dialog that a test did not announce with
// ExpectModal fails the test and is cancelled before it shows.
#pragma once

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/window.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/prompt.h"

namespace ui_test {

// Runs the event loop for `ms` milliseconds (posted closures, timers, paint).
void Pump(int ms = 50);
// Runs the event loop until `done` is true or `ms` pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);

// Sends a button click to the child `id` of `parent`, as a press would.
// False when there is no such child.
bool Click(wxWindow* parent, int id);

// The folder where this test program writes its screenshots and other output.
std::string OutputFolder();
// What is on screen now inside `area` (screen coordinates, cut to the screen).
wxImage ScreenImage(const wxRect& area);
// Saves what is on screen inside the window's rectangle as <name>.png in the
// output folder, once the window is shown and painted; returns the file's
// path ("" on failure).
std::string SaveScreenshot(wxWindow* window, const std::string& name);

// The next modal dialog is expected: `driver` runs inside its modal loop (the
// dialog is shown) and must end it, e.g. with EndModal. Call before the code
// that opens it.
void ExpectModal(std::function<void(wxDialog*)> driver);
// Modal dialogs that entered and were not expected (each already failed its test).
int UnexpectedModalCount();

// Answers prompts from a script. An unscripted question fails the test and
// gets Cancel (or no choice). Install with ui::SetPrompt(&prompt).
class ScriptedPrompt : public app::IPrompt {
public:
    ~ScriptedPrompt() override;

    void AnswerNext(app::PromptAnswer answer) { answers_.push_back(answer); }
    void ChooseFilesNext(std::vector<std::wstring> files) { files_.push_back(std::move(files)); }
    void ChooseFolderNext(std::wstring folder) { folders_.push_back(std::move(folder)); }
    // The next folder picker with a switch: the folder and the switch's answer.
    void ChooseFolderNext(std::wstring folder, bool includeSubfolders) {
        folders_.push_back(std::move(folder));
        switches_.push_back(includeSubfolders);
    }
    void ChooseColourNext(app::ColorRef c) { colours_.push_back(c); }
    void ChooseFontNext(app::LogFont f) { fonts_.push_back(std::move(f)); }

    // Every message that was asked, in order.
    const std::vector<app::MessageRequest>& messages() const { return messages_; }
    int fileRequests() const { return fileRequests_; }

    app::PromptAnswer Message(const app::MessageRequest& request) override;
    std::vector<std::wstring> OpenFiles(const app::FileRequest& request) override;
    std::optional<std::wstring> SaveFile(const app::FileRequest& request) override;
    std::optional<std::wstring> ChooseFolder(const std::wstring& title, const std::wstring& start) override;
    std::optional<std::wstring> ChooseFolderWithSwitch(const std::wstring& title, const std::wstring& start,
                                                       const std::wstring& switchText,
                                                       bool& includeSubfolders) override;
    std::optional<app::ColorRef> ChooseColour(app::ColorRef initial) override;
    std::optional<app::LogFont> ChooseFont(const app::LogFont& initial) override;

private:
    std::deque<app::PromptAnswer> answers_;
    std::deque<std::vector<std::wstring>> files_;
    std::deque<std::wstring> folders_;
    std::deque<bool> switches_;
    std::deque<app::ColorRef> colours_;
    std::deque<app::LogFont> fonts_;
    std::vector<app::MessageRequest> messages_;
    int fileRequests_ = 0;
};

}  // namespace ui_test
