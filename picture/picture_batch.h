// The picture batch without a window: every listed file is converted on
// worker threads, a batch at a time, asking once at a time what to do with
// an output that exists. The window side supplies the question, the status
// text and the progress through callbacks, which run on the batch's threads.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "picture/output_names.h"
#include "picture/picture_convert.h"

namespace picture {

enum class FileExistAnswer { Overwrite = 0, OverwriteAll, AutoRename, AutoRenameAll, Skip, SkipAll };

// Files per batch: 1 on one processor, else min(processors, 64) - 1.
int PictureBatchSize(int processors);

// The first "<name>_new(<n>)<ext>" beside the path that does not exist.
std::wstring ResolveExistingOutput(const std::wstring& path);

// True when the file can be opened for reading.
bool FileExists(const std::wstring& path);

struct PictureBatchHooks {
    // Builds the output path of an input; false skips the file.
    std::function<bool(const std::wstring& input, std::wstring& output)> outputPath;
    // Converts one file; false on failure.
    std::function<bool(const std::wstring& input, const std::wstring& output)> processOne;
    // Asked for an output that exists, one question at a time.
    std::function<FileExistAnswer(const std::wstring& output)> askExisting;
    // Before each batch: done count, total and the batch's first path.
    std::function<void(int done, int total, const std::wstring& first)> status;
    // After each batch: the files done so far (the progress range is the file count).
    std::function<void(int done)> progress;
};

struct PictureBatchResult {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
    bool cancelled = false;
};

// Runs the batch on the calling thread, with `batchSize` workers at a time;
// camera RAW files start one at a time. `cancel` is read between batches.
// Every worker is joined before it returns.
PictureBatchResult RunPictureBatch(const std::vector<std::wstring>& paths, int batchSize,
                                   const PictureBatchHooks& hooks, const std::atomic<bool>& cancel);

// The status text: "<done> / <total> - <path>", the path cut to its last 70
// characters.
std::wstring PictureBatchStatusText(int done, int total, const std::wstring& first);

}  // namespace picture
