// Which of the program's themes is in use. The themes are known by their
// class names, so that a stored theme state can name either; the program
// itself never stores one. Without a stored state no theme object exists and
// windows keep the desktop's own look.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "theme/ext_paint_manager_kestovan.h"

namespace theme {

struct ThemeClass {
    const wchar_t* name;
    std::uint32_t schema;
    std::unique_ptr<CExtPaintManagerKestovan> (*create)();
};

// Both theme classes, light first.
std::span<const ThemeClass> ThemeClasses();
// The class of that exact name; nullptr for any other name.
const ThemeClass* FindThemeClass(std::wstring_view name);

// The name of the value in the settings key that holds the stored theme
// state: the theme's class name as text.
constexpr wchar_t kThemeStateValue[] = L"PaintManager";
// The class name stored in the settings key file `keyFile`; "" when the file,
// the value or its text is missing or the value is too long to be a name.
std::wstring ReadStoredThemeName(const std::string& keyFile);

// The theme in use; nullptr: the desktop's own look.
CExtPaintManagerKestovan* Current();
// Makes `manager` the theme in use (nullptr: none) and returns it.
CExtPaintManagerKestovan* Install(std::unique_ptr<CExtPaintManagerKestovan> manager);

}  // namespace theme
