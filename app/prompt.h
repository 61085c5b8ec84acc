// The questions the program asks its user: message boxes and pickers. Engine
// code asks through this interface and never sees a window; the window layer
// answers with real dialogs, tests with scripted answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"

namespace app {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::wstring text;
    std::wstring title;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
};

struct FileRequest {
    std::wstring title;
    std::wstring folder;    // where the picker opens; "" for its default
    std::wstring fileName;  // proposed name (save pickers)
    // Filter pairs: display text and a ';'-separated pattern list ("*.ofx;*.qfx").
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    bool multiple = false;
};

class IPrompt {
public:
    virtual ~IPrompt() = default;

    virtual PromptAnswer Message(const MessageRequest& request) = 0;
    // Chosen paths; empty when the user cancelled.
    virtual std::vector<std::wstring> OpenFiles(const FileRequest& request) = 0;
    virtual std::optional<std::wstring> SaveFile(const FileRequest& request) = 0;
    virtual std::optional<std::wstring> ChooseFolder(const std::wstring& title,
                                                     const std::wstring& start) = 0;
    // A folder picker with a check box labelled `switchText` that starts as
    // `includeSubfolders` and gives its state back when a folder was chosen.
    // Pickers without such a box leave the flag as it was.
    virtual std::optional<std::wstring> ChooseFolderWithSwitch(const std::wstring& title, const std::wstring& start,
                                                               const std::wstring& switchText,
                                                               bool& includeSubfolders) {
        (void)switchText;
        (void)includeSubfolders;
        return ChooseFolder(title, start);
    }
    virtual std::optional<ColorRef> ChooseColour(ColorRef initial) = 0;
    virtual std::optional<LogFont> ChooseFont(const LogFont& initial) = 0;
};

}  // namespace app
