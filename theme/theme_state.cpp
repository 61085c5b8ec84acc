/*
 * Maps stored class names to theme factories and owns the theme in use. A name from
 * ReadStoredThemeName goes to FindThemeClass, whose create function makes the object that Install
 * puts into the slot. Current only lends that object out.
 */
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

// A static inside the function is made on first use, so callers do not depend on the order in
// which globals are initialised.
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
    std::wstring name;
    return key.QueryText(kThemeStateValue, kMaxStateBytes, name) ? name : std::wstring();
}

CExtPaintManagerKestovan* Current() { return Slot().get(); }

CExtPaintManagerKestovan* Install(std::unique_ptr<CExtPaintManagerKestovan> manager) {
    // Destroys the theme held until now, so pointers got earlier from Current or Install must not
    // be used afterwards.
    Slot() = std::move(manager);
    return Slot().get();
}

}  // namespace theme
