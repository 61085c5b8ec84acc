/*
 * Keeps the settings fields in step with a key file in the form of a registry key. Construction
 * guesses the language and may create the key, Load lays the stored values over the fields, and
 * Save opens the key again and writes most of them back. Load, Save and SetLastUpdate hold mutex_,
 * whereas DetectUiLanguage takes no lock. Binary numbers pass through byte buffers, so their
 * stored layout does not depend on the machine's byte order.
 */
#include "settings/app_settings.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/registry.h"
#include "platform/utf.h"
#include "settings/language_table.h"

namespace settings {

namespace {

using platform::RegistryKey;

// Read sizes in bytes, as the values were stored by the Windows program (UTF-16 text).
constexpr std::size_t kShortText = 100;
constexpr std::size_t kCampaignText = 1280;
constexpr std::size_t kInstallerLanguageText = 160;  // innolan's 80 units

// Only NotFound leads to Create; another failure of Open is returned as false. created may be
// null, and becomes true only when the key was missing and Create succeeded.
bool OpenKey(RegistryKey& key, bool* created) {
    const std::string file = AppSettings::KeyFile();
    RegistryKey::Status s = key.Open(file);
    if (created) *created = false;
    if (s == RegistryKey::Status::NotFound) {
        s = key.Create(file);
        if (created) *created = s == RegistryKey::Status::Ok;
    }
    return s == RegistryKey::Status::Ok;
}

// A stored text runs to its first NUL or to the end of the bytes read.
bool ReadText(const RegistryKey& key, std::wstring_view name, std::size_t maxBytes, std::wstring& field) {
    return key.QueryText(name, maxBytes, field);
}

// A value shorter than the field fills only its first bytes.
template <std::size_t N>
bool ReadBytes(const RegistryKey& key, std::wstring_view name, std::array<std::uint8_t, N>& bytes) {
    std::size_t size = N;
    return key.QueryValue(name, bytes.data(), size);
}

// Shifting the unsigned form puts the lowest byte first on any machine: an int32_t of 258 becomes
// 02 01 00 00.
template <typename T>
void ToLittleEndian(T value, std::uint8_t* out) {
    using U = std::make_unsigned_t<T>;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<std::uint8_t>(static_cast<U>(value) >> (8 * i));
}

template <typename T>
T FromLittleEndian(const std::uint8_t* in) {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    // The byte is widened before the shift; otherwise it would be promoted to int, which is too
    // narrow for the shifts of up to 56 that an int64_t needs.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
    return static_cast<T>(v);
}

bool ReadFlag(const RegistryKey& key, std::wstring_view name, std::uint8_t& flag) {
    // Four bytes take either stored form, a one-character text with its terminator or a DWORD; the
    // flag is the first byte in both.
    std::array<std::uint8_t, 4> bytes{flag, 0, 0, 0};
    if (!ReadBytes(key, name, bytes)) return false;
    flag = bytes[0];
    return true;
}

// True only when the stored number is exactly 1.
void ReadSwitch(const RegistryKey& key, std::wstring_view name, bool& value) {
    std::array<std::uint8_t, 4> bytes{};
    if (ReadBytes(key, name, bytes)) value = FromLittleEndian<std::uint32_t>(bytes.data()) == 1;
}

void SeedRandomOnce() {
    // srand acts on the whole process: seeding again for another object within the same second
    // would restart the same sequence.
    static std::once_flag once;
    std::call_once(once, [] { std::srand(static_cast<unsigned>(std::time(nullptr))); });
}

}  // namespace

AppSettings::AppSettings() {
    DetectUiLanguage();
    SeedRandomOnce();
}

AppSettings::~AppSettings() = default;

std::string AppSettings::KeyFile() { return platform::CurrentUserKeyFile(kKeyName); }

void AppSettings::Load() {
    std::lock_guard<std::mutex> lock(mutex_);
    RegistryKey key;
    bool created = false;
    if (!OpenKey(key, &created)) return;
    ReadText(key, L"Locale", kShortText, Locale);
    ReadText(key, L"partnerCode", kShortText, partnerCode);
    ReadText(key, L"partnerCompaignInfo", kCampaignText, partnerCompaignInfo);
    ReadText(key, L"programShort", kShortText, programShort);
    ReadText(key, L"innolan", kShortText, innolan);
    ReadSwitch(key, L"disableUpdates", disableUpdates);
    ReadSwitch(key, L"onceMajorUpdate", onceMajorUpdate);
    {
        std::array<std::uint8_t, 8> bytes{};
        // The buffer starts from the current value because a shorter stored value overwrites only
        // the first bytes.
        ToLittleEndian(lastUpdate, bytes.data());
        if (ReadBytes(key, L"lastUpdate", bytes)) lastUpdate = FromLittleEndian<std::int64_t>(bytes.data());
    }
    {
        // Room for 500 numbers of 4 bytes: blockedPromos[3] sits in bytes 12 to 15.
        std::array<std::uint8_t, 2000> bytes{};
        for (std::size_t i = 0; i < blockedPromos.size(); ++i)
            ToLittleEndian(blockedPromos[i], &bytes[4 * i]);
        if (ReadBytes(key, L"blockedPromos", bytes))
            for (std::size_t i = 0; i < blockedPromos.size(); ++i)
                blockedPromos[i] = FromLittleEndian<std::int32_t>(&bytes[4 * i]);
    }
    ReadFlag(key, L"colorTheme", colorTheme);
    ReadFlag(key, L"darkTheme", darkTheme);
    ReadFlag(key, L"darkToobar", darkToobar);
    ReadFlag(key, L"disableAI", disableAI);
    ReadText(key, L"themeName", kShortText, themeName);
    {
        // The tracking query counts days from here; a store without it gets it now.
        std::array<std::uint8_t, 8> bytes{};
        if (key.HasValue(L"firstCreated") && ReadBytes(key, L"firstCreated", bytes)) {
            firstCreated = FromLittleEndian<std::int64_t>(bytes.data());
        } else {
            // Reached too when the value is there but cannot be read; the present time then
            // replaces it.
            firstCreated = static_cast<std::int64_t>(std::time(nullptr));
            ToLittleEndian(firstCreated, bytes.data());
            key.SetBinary(L"firstCreated", bytes.data(), bytes.size());
            key.Flush();
        }
    }
    // mutex_ is still held here and is not recursive, so DetectUiLanguage must not lock it.
    if (created) DetectUiLanguage();
}

std::int64_t AppSettings::DaysSinceFirstCreated(std::int64_t now) const {
    if (firstCreated <= 0 || now <= firstCreated) return 0;
    // Division drops the unfinished day: 172799 seconds give 1, 172800 give 2.
    return (now - firstCreated) / 86400;
}

// partnerCode, partnerCompaignInfo, programShort, innolan and firstCreated are left out, so a
// change to those fields does not reach the store from here.
bool AppSettings::Save() {
    std::lock_guard<std::mutex> lock(mutex_);
    RegistryKey key;
    if (!OpenKey(key, nullptr)) return false;
    key.SetString(L"Locale", Locale);
    key.SetDword(L"disableUpdates", disableUpdates ? 1 : 0);
    // onceMajorUpdate gets the same number as disableUpdates.
    key.SetDword(L"onceMajorUpdate", disableUpdates ? 1 : 0);
    std::uint8_t last[8];
    ToLittleEndian(lastUpdate, last);
    key.SetBinary(L"lastUpdate", last, sizeof last);
    std::array<std::uint8_t, 2000> promos{};
    for (std::size_t i = 0; i < blockedPromos.size(); ++i) ToLittleEndian(blockedPromos[i], &promos[4 * i]);
    key.SetBinary(L"blockedPromos", promos.data(), promos.size());
    // Each flag is a 4-byte text value whose first byte is the flag.
    key.SetString(L"colorTheme", std::wstring(1, wchar_t(colorTheme)));
    // The count constructor makes a flag of 0 a string of one NUL character, not an empty string.
    key.SetString(L"darkTheme", std::wstring(1, wchar_t(darkTheme)));
    key.SetString(L"darkToobar", std::wstring(1, wchar_t(darkToobar)));
    key.SetDword(L"disableAI", disableAI);
    key.SetString(L"themeName", themeName);
    return key.Flush();
}

// Changes memory only; a later Save stores it. It locks mutex_ itself, so the caller must not
// already hold Lock().
void AppSettings::SetLastUpdate(std::int64_t secondsSince1970) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastUpdate = secondsSince1970;
}

void AppSettings::DetectUiLanguage() {
    {
        RegistryKey key;
        std::wstring installer;
        if (OpenKey(key, nullptr) && ReadText(key, L"innolan", kInstallerLanguageText, installer)) {
            // innolan is kept even when no row bears that name; the search then goes on with the
            // environment.
            innolan = installer;
            if (auto row = settings::FindInstallerLanguage(innolan)) {
                Locale = settings::LanguageDisplayNames[*row];
                return;
            }
        }
    }
    // In place of the system's and the user's language ids and the user's
    // country: the environment's locale.
    const settings::UserLocale user = settings::UserLocaleFromEnvironment();
    // One id stands for both the system's and the user's. de_AT gives id 7 and finds Deutsch; id 0
    // with an empty country finds no row, and Locale stays as it was.
    if (auto row = settings::FindLanguageRow(user.primaryLanguageId, user.primaryLanguageId, user.country))
        Locale = settings::LanguageDisplayNames[*row];
}

// Looks Locale up by display name and returns the installer name of the same row: Deutsch gives
// german.
std::wstring AppSettings::GetInstallerLanguage() const {
    for (std::size_t row = 0; row < settings::kLanguageRows; ++row)
        if (settings::LanguageDisplayNames[row] == Locale)
            return std::wstring(settings::InstallerLanguageNames[row]);
    return innolan;
}

}  // namespace settings
