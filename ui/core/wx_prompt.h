// The prompt interface over real wx dialogs, and the process's current prompt
// (tests install scripted answers in its place).
#pragma once

#include <wx/font.h>

#include "app/prompt.h"

class wxWindow;

namespace ui {

class WxPrompt : public app::IPrompt {
public:
    // Dialogs are centred on `parent` (may be null).
    explicit WxPrompt(wxWindow* parent = nullptr) : parent_(parent) {}
    void SetParent(wxWindow* parent) { parent_ = parent; }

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
    wxWindow* parent_;
};

// The prompt that window code asks through. Defaults to a WxPrompt without a
// parent; SetPrompt(nullptr) restores that default.
app::IPrompt& Prompt();
void SetPrompt(app::IPrompt* prompt);

// Logical-font records and wx fonts. A negative height is a pixel height, a
// positive one a cell height, taken as the pixel size too.
wxFont ToWxFont(const app::LogFont& font);
app::LogFont FromWxFont(const wxFont& font);

}  // namespace ui
