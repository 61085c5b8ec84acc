// The settings store on a device that fails half-way: Flush reports the
// failure and the store file is left byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/failing_device.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace platform {
namespace {

// An unreadable file gives an empty string, so the test asserts that its first snapshot is not
// empty before comparing against it.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FailingDevice, SettingsStoreKeepsTheOldFile) {
    TempFolder home("faildev-store");
    ASSERT_TRUE(home.ok());
    const std::string file = home.path() + "/config/kestovan/Ledvane";
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
        key.SetString(L"Locale", L"de");
        key.SetDword(L"Runs", 7);
        ASSERT_TRUE(key.Flush());
    }
    const std::string before = Slurp(file);
    ASSERT_FALSE(before.empty());
    // The blob is 65536 bytes and its hex text twice that, 131072 characters, so the write runs
    // into the 16384-byte limit part-way.
    const failing_device::Outcome r = failing_device::RunWithFileSizeLimit(16 * 1024, [&] {
        RegistryKey key;
        // A key that does not open answers true, so the check for a reported failure below fails
        // instead of passing for the wrong reason.
        if (key.Open(file) != RegistryKey::Status::Ok) return std::make_pair(true, std::string("not opened"));
        const std::vector<unsigned char> big(64 * 1024, 0xAB);
        key.SetBinary(L"Big", big.data(), big.size());
        const bool ok = key.Flush();
        return std::make_pair(ok, std::string(ok ? "" : "Flush failed"));
    });
    ASSERT_TRUE(r.childEnded);
    EXPECT_FALSE(r.reportedOk) << r.error;
    EXPECT_EQ(Slurp(file), before);
    // The half-written temporary file must be gone as well.
    EXPECT_FALSE(Exists(file + ".tmp"));
}

}  // namespace
}  // namespace platform
