#include "locale/locale_manager.h"

#include "locale/builtin_texts.h"

namespace locale {

LocaleManager& LocaleManager::GetInstance() {
    // Initialisation of a function-local static is thread-safe; the object is
    // leaked on purpose so that no thread sees it destroyed.
    static LocaleManager* const instance = new LocaleManager();
    return *instance;
}

LocaleManager::LocaleManager(std::wstring programFolder) : LocaleManagerBase(std::move(programFolder)) {}

std::wstring LocaleManager::GetDefaultText(std::wstring_view key) const {
    if (const TextEntry* e = FindInTable(ProductTexts(), key)) return std::wstring(e->text);
    return LocaleManagerBase::GetDefaultText(key);
}

}  // namespace locale
