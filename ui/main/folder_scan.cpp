/*
 * Walks folders on worker threads and delivers what they find on the user-interface thread. Start
 * gives a scan its own id, cancel flag and thread; the thread posts each path and, last of all,
 * its end through the Dispatcher. That final closure joins the thread and removes the job before
 * the `ended` callback runs, so Running() no longer counts it there.
 */
#include "ui/main/folder_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/path.h"

namespace ui {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

void WalkFolder(const std::wstring& folder, bool recursive, const std::atomic<bool>& cancel,
                const std::function<void(const std::wstring&)>& found, std::chrono::milliseconds pause) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(platform::ToNativePath(folder).c_str()));
    if (!dir) return;  // missing or not readable: this folder's walk ends quietly
    const std::wstring base = (!folder.empty() && folder.back() == L'/') ? folder : folder + L"/";
    while (!cancel.load()) {
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::wstring path = base + platform::FromNativePath(name);
        struct stat st {};
        // lstat describes a link itself, not its target, which the link test below relies on. An
        // entry that has vanished since it was read is passed over.
        if (lstat(platform::ToNativePath(path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive) WalkFolder(path, recursive, cancel, found, pause);
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // A link to a folder is skipped, not walked.
            struct stat target {};
            // A broken link fails stat and is therefore reported like a file.
            if (stat(platform::ToNativePath(path).c_str(), &target) == 0 && S_ISDIR(target.st_mode)) continue;
        }
        found(path);
        // With the default pause of 5 ms, a scan posts at most about 200 files a second.
        std::this_thread::sleep_for(pause);
    }
}

FolderScans::~FolderScans() { JoinAll(); }

void FolderScans::Start(std::vector<std::wstring> folders, bool recursive, Found found, Ended ended) {
    Job job;
    job.id = nextId_++;
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    const int id = job.id;
    // Copied so that the thread never reads the member; a later change affects only later scans.
    const std::chrono::milliseconds wait = pause;
    // The token is held by reference and must outlive the thread, while the shared flag stays
    // alive even if its job is moved within the vector.
    job.thread = std::thread([this, id, folders = std::move(folders), recursive, found = std::move(found),
                              ended = std::move(ended), cancel = job.cancel, wait, &token = token_] {
        auto post = [&](const std::wstring& path) {
            Dispatcher::Instance().Post(token, [found, path] { found(path); });
        };
        for (const auto& folder : folders) {
            if (cancel->load()) break;
            WalkFolder(folder, recursive, *cancel, post, wait);
        }
        // Posted after a cancelled walk too, and behind every path, so `ended` follows the scan's
        // last `found`.
        Dispatcher::Instance().Post(token, [this, id, ended] {
            Finish(id);
            if (ended) ended();
        });
    });
    // Even if the thread has already posted its end, Finish cannot run before this line, as both
    // belong to the user-interface thread.
    jobs_.push_back(std::move(job));
}

void FolderScans::Finish(int id) {
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [id](const Job& j) { return j.id == id; });
    if (it == jobs_.end()) return;
    if (it->thread.joinable()) it->thread.join();  // it has posted its end and is returning
    jobs_.erase(it);
}

// Only sets the flags: cancelled scans still count in Running() until their end arrives.
void FolderScans::CancelAll() {
    for (auto& job : jobs_) job.cancel->store(true);
}

void FolderScans::JoinAll() {
    // Every flag is set before the first join, so the scans wind down together, not one after
    // another.
    CancelAll();
    for (auto& job : jobs_)
        if (job.thread.joinable()) job.thread.join();
    jobs_.clear();
}

}  // namespace ui
