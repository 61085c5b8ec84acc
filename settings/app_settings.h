// The user's persistent program settings, kept under the current user's
// settings key HKEY_CURRENT_USER\Software\kestovan\Ledvane.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace settings {

class AppSettings {
public:
    static constexpr wchar_t kKeyName[] = L"Software\\kestovan\\Ledvane";

    // Defaults, with a first guess of the language (which opens the settings
    // key and creates it when missing).
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Reads the stored values into the fields; a value that is missing or does
    // not fit its field leaves the field as it was. A key that had to be made
    // gets a fresh language guess.
    void Load();
    // Writes the writable fields (one locked read-modify-write of the store).
    // Safe to call from the user-interface thread and the update worker.
    bool Save();

    // Sets Locale from the installer's language, else from the user's language
    // and country; leaves it unchanged when nothing matches.
    void DetectUiLanguage();
    // The installer's name of the current language, else the stored innolan text.
    std::wstring GetInstallerLanguage() const;

    // The lock that Save holds: a thread that changes fields while another may
    // save holds it too (not while calling Save).
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    // Sets lastUpdate under the lock (the update worker's change).
    void SetLastUpdate(std::int64_t secondsSince1970);

    // The store file of the settings key; "" when no config folder is known.
    static std::string KeyFile();

    std::wstring partnerCode;
    std::wstring programShort;
    std::wstring partnerCompaignInfo;
    std::wstring innolan;  // the installer's language name; read only
    std::uint8_t darkTheme = 0;
    std::uint8_t darkToobar = 1;
    std::uint8_t colorTheme = 0;
    std::wstring themeName = L"KestovanNew";
    std::uint8_t disableAI = 0;
    std::array<std::int32_t, 500> blockedPromos{};  // the first 0 ends the list
    std::wstring Locale = L"English";               // display name of the user-interface language
    bool disableUpdates = false;
    std::int64_t lastUpdate = 0;  // seconds since 1970, UTC
    bool onceMajorUpdate = false;
    // When the settings were first made (seconds since 1970, UTC): stored by the
    // first Load that finds it missing, 0 before any Load.
    std::int64_t firstCreated = 0;

    // Whole days from firstCreated to now; 0 before any Load or when now is earlier.
    std::int64_t DaysSinceFirstCreated(std::int64_t now) const;

private:
    std::mutex mutex_;
};

}  // namespace settings
