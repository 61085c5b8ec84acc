// Thumbnails of 500 generated 4000 x 3000 JPEGs through the file list's
// worker: pictures per second on one worker and on one worker per core, and
// the peak resident memory of each run (each in a child process of its own).
//
//   thumbnail_bench [count] [folder]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "picture/kit/ximage.h"
#include "picture/thumbnail_worker.h"
#include "platform/path.h"

namespace {

// Encodes one picture and copies its file for the rest, so the cost of making the set hardly grows
// with JPEG encoding. The paths come back in picture order; an empty list means the first save
// failed. A count of 1 or less still gives that first picture.
std::vector<std::wstring> MakePictures(const std::string& folder, int count) {
    picture::CxImage img;
    img.Create(4000, 3000, 24);
    for (std::uint32_t y = 0; y < 3000; ++y) {
        std::uint8_t* row = img.GetBits(y);
        for (std::uint32_t x = 0; x < 4000; ++x) {
            // Three bytes per pixel, each from a different mix of x and y, so the picture has
            // detail to compress instead of one flat colour. At x=100, y=10 they are 710 & 0xff =
            // 198, 30 and 110 >> 3 = 13.
            row[3 * x] = static_cast<std::uint8_t>((x * 7 + y) & 0xff);
            row[3 * x + 1] = static_cast<std::uint8_t>((y * 3) & 0xff);
            row[3 * x + 2] = static_cast<std::uint8_t>(((x ^ y) >> 3) & 0xff);
        }
    }
    img.SetJpegQuality(85);
    const std::string first = folder + "/pic0000.jpg";
    if (!img.Save(platform::FromNativePath(first), picture::kTypeJpeg)) return {};
    std::vector<std::wstring> paths{platform::FromNativePath(first)};
    for (int i = 1; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/pic%04d.jpg", i);
        std::filesystem::copy_file(first, folder + name, std::filesystem::copy_options::overwrite_existing);
        paths.push_back(platform::FromNativePath(folder + name));
    }
    return paths;
}

// Spreads the jobs over `workers` thumbnail workers and waits for every result.
double Run(const std::vector<std::wstring>& paths, unsigned workers, int& good) {
    // Declared before the pool, so the workers, whose callbacks refer to these variables, are
    // destroyed first.
    std::mutex m;
    std::condition_variable cv;
    std::size_t done = 0;
    std::atomic<int> valid{0};
    std::vector<std::unique_ptr<picture::ThumbnailWorker>> pool;
    for (unsigned i = 0; i < workers; ++i)
        pool.push_back(
            std::make_unique<picture::ThumbnailWorker>([&](std::unique_ptr<picture::ThumbResult> r) {
                // Counted before done goes up under the lock, so valid is complete once the wait
                // below sees the last result.
                if (r->picture) valid.fetch_add(1);
                std::lock_guard<std::mutex> lock(m);
                ++done;
                cv.notify_all();
            }));
    const auto start = std::chrono::steady_clock::now();
    // Jobs are dealt out in turn: with 4 workers, picture 5 goes to worker 1.
    for (std::size_t i = 0; i < paths.size(); ++i) pool[i % workers]->Queue(static_cast<long>(i), paths[i]);
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate also covers results that arrived before the wait began.
        cv.wait(lock, [&] { return done == paths.size(); });
    }
    // Taken before the pool is cleared, so neither starting nor ending the workers counts in the
    // time.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pool.clear();
    good = valid.load();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    std::unique_ptr<platform::TempFolder> temp;
    std::string folder;
    if (argc > 2) {
        folder = argv[2];
    } else {
        // Held by main's own pointer so that the folder outlasts both runs.
        temp = std::make_unique<platform::TempFolder>("thumbbench");
        folder = temp->path();
    }
    std::printf("making %d pictures of 4000 x 3000 in %s\n", count, folder.c_str());
    std::fflush(stdout);
    const auto paths = MakePictures(folder, count);
    if (paths.empty()) {
        std::fprintf(stderr, "could not write the pictures\n");
        return 1;
    }
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned workers : {1u, cores}) {
        // Text still buffered at the fork would be printed by both processes.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            int good = 0;
            const double seconds = Run(paths, workers, good);
            std::printf("%2u worker(s): %d thumbnails in %.2f s = %.1f pictures/s\n", workers, good, seconds,
                        paths.size() / seconds);
            std::fflush(stdout);
            // _exit flushes no stdio buffers, hence the fflush above, and runs no destructors, so
            // the child leaves the parent's temp folder alone.
            _exit(good == static_cast<int>(paths.size()) ? 0 : 1);
        }
        int status = 0;
        struct rusage usage {};
        wait4(child, &status, 0, &usage);
        // Linux gives ru_maxrss in KiB, so dividing by 1024 makes MiB. The exit shows as -1 when a
        // signal ended the child.
        std::printf("%2u worker(s): peak resident memory %ld MiB, exit %d\n", workers, usage.ru_maxrss / 1024,
                    WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return 0;
}
