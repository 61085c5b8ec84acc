// The process-wide text table: LocaleManagerBase with the product table of
// built-in texts in front of the base table.
#pragma once

#include "locale/locale_manager_base.h"

namespace locale {

class LocaleManager : public LocaleManagerBase {
public:
    // The one table of the process, made on the first call from any thread and
    // never destroyed (the update worker may still look texts up at exit).
    static LocaleManager& GetInstance();

    // A table of its own over another folder (tests).
    explicit LocaleManager(std::wstring programFolder = {});

    // The product table's text, else the base table's, else the key.
    std::wstring GetDefaultText(std::wstring_view key) const override;
};

}  // namespace locale
