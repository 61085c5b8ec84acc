/*
 * Runs a list of picture files through callbacks in groups of worker threads. For each group the
 * calling thread checks for cancellation, reports the status, starts the workers, joins them and
 * reports progress, so groups never overlap. A worker gets its output path, settles what happens
 * if that file exists, then converts, and adds to one of three atomic counters. The overwrite
 * answer and the names handed out for renaming are shared between workers under two separate
 * locks.
 */
#include "picture/picture_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "picture/image_types.h"
#include "platform/path.h"

namespace picture {

// 8 processors give 7 workers and 128 give 63; zero or a negative count gives 1.
int PictureBatchSize(int processors) {
    if (processors <= 1) return 1;
    return std::min(processors, 64) - 1;
}

bool FileExists(const std::wstring& path) {
    const int fd = ::open(platform::ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::wstring ResolveExistingOutput(const std::wstring& path) {
    const auto slash = path.find_last_of(L'/');
    const auto dot = path.find_last_of(L'.');
    // A dot in a folder name starts no extension: "/a.b/c" becomes "/a.b/c_new(1)".
    const bool hasExt = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash + 1);
    const std::wstring stem = hasExt ? path.substr(0, dot) : path;
    const std::wstring ext = hasExt ? path.substr(dot) : std::wstring();
    for (unsigned n = 1;; ++n) {
        std::wstring candidate = stem + L"_new(" + std::to_wstring(n) + L")" + ext;
        if (!FileExists(candidate)) return candidate;
    }
}

std::wstring PictureBatchStatusText(int done, int total, const std::wstring& first) {
    const std::wstring shown = first.size() > 70 ? first.substr(first.size() - 70) : first;
    return std::to_wstring(done) + L" / " + std::to_wstring(total) + L" - " + shown;
}

namespace {

// The overwrite answer shared by the workers of one run.
class ExistingOutputs {
public:
    explicit ExistingOutputs(const PictureBatchHooks& hooks) : hooks_(hooks) {}

    // The path to write, or empty to skip.
    std::wstring Decide(const std::wstring& output) {
        if (!FileExists(output)) return output;
        FileExistAnswer answer;
        {
            // The lock is held while the question is open, so other workers wait here. After an
            // "all" answer they find keep_ set and go on unasked; otherwise the next one asks for
            // its own file.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!keep_) {
                // Without a callback to ask, existing files are skipped.
                answer_ = hooks_.askExisting ? hooks_.askExisting(output) : FileExistAnswer::Skip;
                if (answer_ == FileExistAnswer::OverwriteAll || answer_ == FileExistAnswer::AutoRenameAll ||
                    answer_ == FileExistAnswer::SkipAll)
                    keep_ = true;
            }
            // Copied under the lock, as another worker may replace answer_ once it is released.
            answer = answer_;
        }
        switch (answer) {
            case FileExistAnswer::Overwrite:
            case FileExistAnswer::OverwriteAll: return output;
            case FileExistAnswer::AutoRename:
            case FileExistAnswer::AutoRenameAll: {
                // Two workers must not pick the same free name.
                std::lock_guard<std::mutex> lock(renameMutex_);
                std::wstring free = ResolveExistingOutput(output);
                // A reserved name may not be on disk yet, so the file check alone would offer it
                // again. A second worker that is given "p_new(1).jpg" moves on to
                // "p_new(1)_new(1).jpg".
                while (std::find(reserved_.begin(), reserved_.end(), free) != reserved_.end())
                    free = ResolveExistingOutput(free);
                reserved_.push_back(free);
                return free;
            }
            case FileExistAnswer::Skip:
            case FileExistAnswer::SkipAll: return {};
        }
        return {};
    }

private:
    const PictureBatchHooks& hooks_;
    std::mutex mutex_;
    FileExistAnswer answer_ = FileExistAnswer::Overwrite;
    // Once set it stays set for the run, since each run makes its own object.
    bool keep_ = false;
    std::mutex renameMutex_;
    std::vector<std::wstring> reserved_;
};

}  // namespace

PictureBatchResult RunPictureBatch(const std::vector<std::wstring>& paths, int batchSize,
                                   const PictureBatchHooks& hooks, const std::atomic<bool>& cancel) {
    PictureBatchResult result;
    const int total = static_cast<int>(paths.size());
    // A batch size of 0 would leave `end` equal to `next`, and the loop would never advance.
    batchSize = std::max(1, batchSize);
    ExistingOutputs existing(hooks);
    std::atomic<int> converted{0}, skipped{0}, failed{0};
    const auto work = [&](const std::wstring& input) {
        std::wstring output;
        // A missing or refusing path callback counts as failed, not as skipped.
        if (!hooks.outputPath || !hooks.outputPath(input, output)) {
            failed.fetch_add(1);
            return;
        }
        output = existing.Decide(output);
        if (output.empty()) {
            skipped.fetch_add(1);
            return;
        }
        bool ok = false;
        // An exception that leaves a thread's function ends the process, so one from processOne
        // becomes a failure of that file.
        try {
            ok = hooks.processOne && hooks.processOne(input, output);
        } catch (...) { ok = false; }
        (ok ? converted : failed).fetch_add(1);
    };
    int done = 0;
    for (std::size_t next = 0; next < paths.size();) {
        // A group already started runs to its end and is counted.
        if (cancel.load()) {
            result.cancelled = true;
            break;
        }
        // Ten files in batches of 4 end at 4, 8 and 10.
        const std::size_t end = std::min(paths.size(), next + static_cast<std::size_t>(batchSize));
        if (hooks.status) hooks.status(done, total, paths[next]);
        std::vector<std::thread> workers;
        for (std::size_t i = next; i < end; ++i) {
            // The thread holds a reference into `paths`, which outlives it because every worker is
            // joined below.
            workers.emplace_back(work, std::cref(paths[i]));
            // Camera RAW decoding is heavy: one at a time.
            if (GetImageTypeFromName(paths[i]) == kTypeRaw) {
                workers.back().join();
                // Removed once joined, because joining the same thread again below would throw.
                workers.pop_back();
            }
        }
        for (auto& t : workers) t.join();
        done += static_cast<int>(end - next);
        next = end;
        if (hooks.progress) hooks.progress(done);
    }
    result.converted = converted.load();
    result.skipped = skipped.load();
    result.failed = failed.load();
    return result;
}

}  // namespace picture
