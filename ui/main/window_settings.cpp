// The main window's own values in the settings key: the destination, the
// resize values, the hidden format list and the persistent picture naming and
// canvas options. Read once when the window opens, written before every run
// and when the window goes. A value that is missing, or larger than its
// target, leaves the target as it was; a failing store is silent.
#include <wx/choice.h>
#include <wx/combobox.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/app_options.h"
#include "locale/locale_manager_base.h"
#include "platform/registry.h"
#include "platform/utf.h"
#include "settings/app_settings.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_window.h"
#include "ui/main/page_convert.h"
#include "ui/main/picture_pages.h"

namespace ui {
namespace {

using platform::RegistryKey;

// Characters of each text target, its terminator included. A folder is kept
// whole up to the longest path the system takes.
constexpr std::size_t kLastDirUnits = 4096;
constexpr std::size_t kAffixUnits = app::AppOptions::kMaxAffix + 1;

bool OpenKey(RegistryKey& key) {
    const std::string file = settings::AppSettings::KeyFile();
    if (file.empty()) return false;
    if (key.Open(file) == RegistryKey::Status::Ok) return true;
    return key.Create(file) == RegistryKey::Status::Ok;
}

bool ReadText(const RegistryKey& key, std::wstring_view name, std::size_t units, std::wstring& target) {
    return key.QueryText(name, units * 2, target);
}

// A 4-byte little-endian value; a shorter one replaces only its first bytes.
template <typename T>
bool ReadDword(const RegistryKey& key, std::wstring_view name, T& target) {
    static_assert(sizeof(T) <= 4);
    std::uint32_t current = static_cast<std::uint32_t>(target);
    std::array<std::uint8_t, 4> bytes{};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(current >> (8 * i));
    std::size_t size = bytes.size();
    if (!key.QueryValue(name, bytes.data(), size)) return false;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    target = static_cast<T>(value);
    return true;
}

void SelectPosition(wxChoice* list, std::int32_t position) {
    // A position outside the list leaves it without selection.
    if (position >= 0 && position < static_cast<std::int32_t>(list->GetCount()))
        list->SetSelection(position);
    else
        list->SetSelection(wxNOT_FOUND);
}

}  // namespace

void COstrillaDlg::LoadWindowSettings() {
    RegistryKey key;
    if (!OpenKey(key)) return;
    const std::wstring overwrite = texts_.GetText(L"OVERWRITE_DIR");

    std::wstring lastDir;
    if (ReadText(key, L"LastDir", kLastDirUnits, lastDir) && !lastDir.empty() && lastDir != overwrite) {
        destination_->Append(ToWx(lastDir));
        destination_->SetValue(ToWx(lastDir));
    }
    std::int32_t width = 0, height = 0;
    if (ReadDword(key, L"width", width) && width != 0) pictures_->resizeWidth = width;
    if (ReadDword(key, L"height", height) && height != 0) pictures_->resizeHeight = height;
    std::int32_t widthType = 0, heightType = 0, format = 0;
    if (ReadDword(key, L"widthType", widthType)) SelectPosition(pictures_->WidthUnitList(), widthType);
    if (ReadDword(key, L"heightType", heightType)) SelectPosition(pictures_->HeightUnitList(), heightType);
    pictures_->previousWidthUnit = pictures_->WidthUnitList()->GetSelection();
    pictures_->previousHeightUnit = pictures_->HeightUnitList()->GetSelection();
    if (pictures_->previousWidthUnit == 2 || pictures_->previousHeightUnit == 2)
        pictures_->SetTargetSizeMode(true);
    if (ReadDword(key, L"format", format)) SelectPosition(page_->FormatList(), format);

    ReadDword(key, L"_case", options_.m_renameCase);
    ReadDword(key, L"usePrefix", options_.m_usePrefix);
    ReadDword(key, L"useSuffix", options_.m_useSuffix);
    ReadDword(key, L"canvas.width", options_.m_canvasWidth);
    ReadDword(key, L"canvas.height", options_.m_canvasHeight);
    ReadDword(key, L"canvas.use", options_.m_useCanvas);
    ReadDword(key, L"bgcolor", options_.m_canvasColour);
    ReadText(key, L"prefix", kAffixUnits, options_.m_prefix);
    ReadText(key, L"suffix", kAffixUnits, options_.m_suffix);
}

void COstrillaDlg::SaveWindowSettings() {
    RegistryKey key;
    if (!OpenKey(key)) return;
    const std::wstring dest = FromWx(destination_->GetValue());
    // The overwrite entry is no folder: the last real folder stays stored.
    if (dest != texts_.GetText(L"OVERWRITE_DIR")) key.SetString(L"LastDir", dest);
    key.SetDword(L"width", static_cast<std::uint32_t>(pictures_->resizeWidth));
    key.SetDword(L"height", static_cast<std::uint32_t>(pictures_->resizeHeight));
    key.SetDword(L"widthType", static_cast<std::uint32_t>(pictures_->WidthUnitList()->GetSelection()));
    key.SetDword(L"heightType", static_cast<std::uint32_t>(pictures_->HeightUnitList()->GetSelection()));
    key.SetDword(L"format", static_cast<std::uint32_t>(page_->FormatList()->GetSelection()));
    key.SetDword(L"_case", static_cast<std::uint32_t>(options_.m_renameCase));
    key.SetDword(L"usePrefix", static_cast<std::uint32_t>(options_.m_usePrefix));
    key.SetDword(L"useSuffix", static_cast<std::uint32_t>(options_.m_useSuffix));
    key.SetDword(L"canvas.width", static_cast<std::uint32_t>(options_.m_canvasWidth));
    key.SetDword(L"canvas.height", static_cast<std::uint32_t>(options_.m_canvasHeight));
    key.SetDword(L"canvas.use", static_cast<std::uint32_t>(options_.m_useCanvas));
    key.SetDword(L"bgcolor", options_.m_canvasColour);
    key.SetString(L"prefix", options_.m_prefix);
    key.SetString(L"suffix", options_.m_suffix);
    key.Flush();
}

}  // namespace ui
