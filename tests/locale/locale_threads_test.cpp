/*
 * Calls the text table from several threads at once and checks that the answers stay whole: on
 * first use of the shared instance, during plain lookups, and while another thread changes the
 * language. Worker threads only count wrong answers or fill slots of their own; the main thread
 * joins them before it checks the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "locale/locale_manager.h"
#include "locale_test_support.h"
#include "platform/utf.h"

using locale::LocaleManager;

namespace {

constexpr int kThreads = 8;

TEST(LocaleThreads, FirstUseFromSeveralThreadsMakesOneInstance) {
    // Each thread writes only its own index, so the two vectors need no lock, and they are read
    // only after the joins.
    std::vector<LocaleManager*> seen(kThreads, nullptr);
    std::vector<std::wstring> texts(kThreads);
    // Holds the workers until all of them exist, so that their first calls of GetInstance fall
    // close together.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = &LocaleManager::GetInstance();
            texts[i] = seen[i]->GetText(L"APP_NAME");
        });
    go = true;
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(texts[i], L"Ledvane");
    }
}

TEST(LocaleThreads, LookupsFromSeveralThreadsAtOnce) {
    LocaleManager table(platform::Utf8ToWide(locale_test::kData + "/program"));
    table.SetLanguage(L"de");
    // With German selected, some keys still give English text, and an unknown key comes back as
    // itself.
    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } cases[] = {
        {L"IDC_START", L"Starten"},          {L"SKIP", L"\u00dcberspringen"},  {L"IDCANCEL", L"Cancel"},
        {L"NOUPDATES", L"No Updates Found"}, {L"NO_SUCH_KEY", L"NO_SUCH_KEY"},
    };
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 2000; ++n) {
                // Adding i starts the threads at different keys: thread 1 begins with SKIP while
                // thread 0 begins with IDC_START.
                const auto& c = cases[(n + i) % std::size(cases)];
                if (table.GetText(c.key) != c.text) ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(LocaleThreads, LookupsWhileTheInterfaceThreadSwitchesLanguages) {
    LocaleManager table(platform::Utf8ToWide(locale_test::kData + "/program"));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            while (!stop.load()) {
                const std::wstring t = table.GetText(L"IDC_START");
                // Selecting by name visits every language on its way, noname's "Go" too.
                if (t != L"Start" && t != L"Starten" && t != L"Go" && t != L"\u0421\u0442\u0430\u0440\u0442")
                    ++wrong;
            }
        });
    // The last n is 199, which is odd, so Deutsch is chosen last and the final code must be de.
    for (int n = 0; n < 200; ++n)
        table.SelectLanguageByName(n % 2 ? L"Deutsch" : L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439");
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(table.GetLanguageCode(), L"de");
}

}  // namespace
