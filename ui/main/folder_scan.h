// Folder scans on threads of their own. Each scan has its own cancel flag;
// the window counts the running scans, so the end of one never stops
// another. Every file found is handed to the user-interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/core/dispatcher.h"

namespace ui {

// Walks a folder depth first, in the order the file system gives its entries,
// handing every file (and every link that is not to a folder) to `found`;
// links to folders are never followed, so a loop cannot trap the walk. The
// flag is read before each entry; `pause` follows every file.
void WalkFolder(const std::wstring& folder, bool recursive, const std::atomic<bool>& cancel,
                const std::function<void(const std::wstring&)>& found, std::chrono::milliseconds pause);

class FolderScans {
public:
    using Found = std::function<void(const std::wstring&)>;  // on the user-interface thread
    using Ended = std::function<void()>;                     // on the user-interface thread

    explicit FolderScans(const WindowToken& token) : token_(token) {}
    ~FolderScans();  // cancels and joins every scan

    // Starts one scan of the folders (taken by value), in order.
    void Start(std::vector<std::wstring> folders, bool recursive, Found found, Ended ended);
    // Asks every running scan to stop after its current entry.
    void CancelAll();
    // Cancels and joins every scan (the window's end).
    void JoinAll();
    int Running() const { return static_cast<int>(jobs_.size()); }

    std::chrono::milliseconds pause{5};

private:
    struct Job {
        int id = 0;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::thread thread;
    };
    void Finish(int id);  // user-interface thread

    const WindowToken& token_;
    std::vector<Job> jobs_;  // user-interface thread only
    int nextId_ = 1;
};

}  // namespace ui
