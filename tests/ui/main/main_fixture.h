// A fresh main window per test: its own settings store, its own text table
// over a private program folder (language files go there), its own options
// record, and scripted prompt answers.
#pragma once

#include <gtest/gtest.h>
#include <wx/panel.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "gui_test.h"
#include "locale/locale_manager.h"
#include "platform/path.h"
#include "ui/core/wx_prompt.h"
#include "ui/main/main_window.h"

namespace ui_test {

// A statement file of tests/data/ofx.
inline std::wstring Fixture(const char* name) {
    return platform::FromNativePath(std::string(OSTRILLA_TEST_DATA "/ofx/") + name);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.ok());
        const std::string config = folder_.path() + "/config";
        const std::string program = folder_.path() + "/program";
        ::mkdir(config.c_str(), 0700);
        ::mkdir(program.c_str(), 0700);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        programFolder_ = program;
        MakeTexts();
        options_ = std::make_unique<app::AppOptions>();
        ui::SetPrompt(&prompt_);
    }

    void TearDown() override {
        CloseWindow();
        ui::SetPrompt(nullptr);
        EXPECT_EQ(ui_test::UnexpectedModalCount(), 0);
    }

    // A text table that sees the language files written so far.
    void MakeTexts() {
        texts_ = std::make_unique<locale::LocaleManager>(platform::FromNativePath(programFolder_));
    }

    // Writes "<code>.lan" (UTF-8 with its mark) into the program folder.
    void WriteLanguage(const std::string& code, const std::string& lines) {
        std::ofstream out(programFolder_ + "/" + code + ".lan", std::ios::binary);
        out << "\xEF\xBB\xBF" << lines;
    }

    ui::COstrillaDlg* OpenWindow() {
        window_ = new ui::COstrillaDlg(nullptr, *texts_, *options_);
        window_->Show();
        ui_test::Pump(100);
        return window_;
    }

    void CloseWindow() {
        if (!window_) return;
        window_->Destroy();
        window_ = nullptr;
        // Long enough for the server to take the window off the screen.
        ui_test::PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 2000);
        ui_test::Pump(100);
    }

    // Sets the panel's client size and waits until the toolkit has applied it.
    bool ResizeClient(wxSize size) {
        window_->SetClientSize(size);
        return ui_test::PumpUntil([&] { return window_->Panel()->GetClientSize() == size; }, 3000);
    }

    platform::TempFolder folder_{"mainwin"};
    std::string programFolder_;
    std::unique_ptr<locale::LocaleManager> texts_;
    std::unique_ptr<app::AppOptions> options_;
    ui_test::ScriptedPrompt prompt_;
    ui::COstrillaDlg* window_ = nullptr;
};

}  // namespace ui_test
