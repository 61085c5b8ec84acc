// Crashes on purpose in the way its first argument names, with the log folder
// given as its second argument. Prints its process id first.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "diag/crash_handlers.h"
#include "diag/diag_log.h"
#include "platform/memory.h"
#include "platform/path.h"

namespace {

// Hides a value from the optimiser, so that a null write stays a real store.
template <typename T>
[[gnu::noinline]] T Opaque(T value) {
    asm volatile("" : "+r"(value));
    return value;
}

[[gnu::noinline]] void WriteNull() { *Opaque(static_cast<volatile int*>(nullptr)) = 1; }

}  // namespace

// Outside the unnamed namespace, so that the compiler cannot see every override
// and drop the call of the pure function.
struct Base {
    Base() { Call(this); }
    virtual ~Base() = default;
    virtual void Run() = 0;
    [[gnu::noinline]] static void Call(Base* self) { Opaque(self)->Run(); }
};
struct Derived : Base {
    void Run() override { std::puts("derived"); }
};

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::printf("%d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    diag::SetDiagLogFolderForTest(platform::FromNativePath(argv[2]));
    diag::InstallCrashHandlers();
    diag::InstallCrashHandlers();  // a second call changes nothing

    const char* mode = argv[1];
    if (!std::strcmp(mode, "segv")) WriteNull();
    if (!std::strcmp(mode, "thread-segv")) std::thread(WriteNull).join();
    if (!std::strcmp(mode, "segv-while-logging")) {
        // Writers keep the log lock busy while the main thread fails.
        for (int t = 0; t < 4; ++t)
            std::thread([t] {
                for (int i = 0;; ++i) diag::WriteDiagLogF(L"busy", L"thread=%d line=%d", t, i);
            }).detach();
        usleep(20000);
        WriteNull();
    }
    if (!std::strcmp(mode, "fpe")) std::printf("%d\n", Opaque(7) / Opaque(0));
    if (!std::strcmp(mode, "bus")) std::raise(SIGBUS);
    if (!std::strcmp(mode, "abort")) std::abort();
    if (!std::strcmp(mode, "throw")) throw std::runtime_error("not caught");
    if (!std::strcmp(mode, "purecall")) Derived();
    if (!std::strcmp(mode, "oom")) {
        char* p = new char[Opaque(static_cast<std::size_t>(1) << 62)];
        std::printf("%p\n", static_cast<void*>(p));
    }
    if (!std::strcmp(mode, "oom-recoverable")) {
        platform::RecoverableAllocations recoverable;
        try {
            char* p = new char[Opaque(static_cast<std::size_t>(1) << 62)];
            std::printf("%p\n", static_cast<void*>(p));
        } catch (const std::bad_alloc&) { std::puts("caught"); }
    }
    return 0;
}
