#include "theme/theme_state.h"

#include <array>
#include <vector>

#include "platform/registry.h"
#include "platform/utf.h"
#include "theme/ext_paint_manager_kestovan_new.h"

namespace theme {
namespace {

constexpr std::array<ThemeClass, 2> kClasses = {{
    {CExtPaintManagerKestovan::kClassName, CExtPaintManagerKestovan::kSchema,
     &CExtPaintManagerKestovan::CreateObject},
    {CExtPaintManagerKestovanNew::kClassName, CExtPaintManagerKestovan::kSchema,
     &CExtPaintManagerKestovanNew::CreateObject},
}};

// Longer than any class name; a longer value is no theme state of ours.
constexpr std::size_t kMaxStateBytes = 512;

std::unique_ptr<CExtPaintManagerKestovan>& Slot() {
    static std::unique_ptr<CExtPaintManagerKestovan> current;
    return current;
}

}  // namespace

std::span<const ThemeClass> ThemeClasses() { return kClasses; }

const ThemeClass* FindThemeClass(std::wstring_view name) {
    for (const ThemeClass& c : kClasses)
        if (name == c.name) return &c;
    return nullptr;
}

std::wstring ReadStoredThemeName(const std::string& keyFile) {
    if (keyFile.empty()) return {};
    platform::RegistryKey key;
    if (key.Open(keyFile) != platform::RegistryKey::Status::Ok) return {};
    std::vector<std::uint8_t> bytes(kMaxStateBytes);
    std::size_t size = bytes.size();
    if (!key.QueryValue(kThemeStateValue, bytes.data(), size)) return {};
    // UTF-16LE text up to its first NUL, whatever type it was stored with.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (u == 0) break;
        units.push_back(u);
    }
    return platform::Utf16ToWide(units);
}

CExtPaintManagerKestovan* Current() { return Slot().get(); }

CExtPaintManagerKestovan* Install(std::unique_ptr<CExtPaintManagerKestovan> manager) {
    Slot() = std::move(manager);
    return Slot().get();
}

}  // namespace theme
