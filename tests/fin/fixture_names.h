// Test names for suites parameterised by fixture file names.
#pragma once

#include <cctype>
#include <string>

namespace fin::testing {

// "checking_102.ofx" -> "checking_102_ofx" (test names allow only letters, digits and "_").
struct FixtureName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        std::string name = info.param;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

}  // namespace fin::testing
