/*
 * Runs one HTTP request to its end on the calling thread and turns whatever happened into a
 * Response. Perform checks the address and method, sets up a libcurl easy handle, and drives it
 * through a multi handle in its own loop. Meanwhile OnData collects the body and OnProgress notes
 * moving bytes, both through a Transfer on Perform's stack. After the loop the first matching
 * cause decides the outcome. Calls share only the one-time libcurl set-up and the CA file path,
 * which has its own mutex.
 */
#include "net/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "net/url.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// How often the transfer loop looks at the abort flag and the stall clock.
constexpr int kPollMs = 50;

std::mutex& CaMutex() {
    static std::mutex m;
    return m;
}
// Returns a reference to the shared path, so a caller must hold CaMutex for as long as it uses it.
std::string& CaFile() {
    static std::string path;
    return path;
}

// The state that libcurl's callbacks share with the transfer loop.
struct Transfer {
    const Request* request = nullptr;
    Response* response = nullptr;
    bool tooLarge = false;
    curl_off_t lastDown = 0, lastUp = 0;
    Clock::time_point lastActivity = Clock::now();
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string& body = t->response->body;
    // Subtracting avoids an overflow in a sum, and cannot wrap because the body never grows past
    // the limit. With a limit of 65,536 and 65,000 bytes stored, a block of 536 still fits; one of
    // 537 is dropped whole.
    if (n > t->request->limits.maxResponseBytes - body.size()) {
        t->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    body.append(data, n);
    t->lastActivity = Clock::now();
    return n;
}

// libcurl also calls this when nothing has moved, so only a changed byte count may reset the stall
// clock. Counting uploads keeps a long POST from looking stalled before its answer starts.
// Returning 0 lets the transfer go on.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<Transfer*>(user);
    if (down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastActivity = Clock::now();
    }
    return 0;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Leaves status and body alone, so a failed response still carries what had arrived.
void Fail(Response& r, Outcome outcome, std::string error, int code = 0) {
    r.outcome = outcome;
    r.error = std::move(error);
    r.curlCode = code;
}

std::string NetworkError(int code) { return "Network error (" + std::to_string(code) + ")"; }

}  // namespace

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetTestCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(CaMutex());
    CaFile() = path;
}

Response Perform(const Request& request) {
    GlobalInit();
    Response response;
    auto url = SplitUrl(request.url);
    // Plain http leaves the machine only through SecureUrl's upgrade.
    if (!url || (url->scheme != "https" && !IsLoopbackHost(url->host))) {
        Fail(response, Outcome::BadUrl, "Bad URL");
        return response;
    }
    if (request.method != "GET" && request.method != "POST") {
        Fail(response, Outcome::SetupFailed, "Bad method");
        return response;
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        Fail(response, Outcome::SetupFailed, "InternetOpen failed");
        return response;
    }
    CURL* c = easy.get();
    Transfer transfer;
    transfer.request = &request;
    transfer.response = &response;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&headers](const std::string& line) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        // Appending to a non-empty list returns the same head, so the pointer must be released
        // first; reset() alone would free the list it is about to keep. On a null result the old
        // list stays owned and unchanged.
        if (next) {
            headers.release();
            headers.reset(next);
        }
    };
    for (const std::string& h : request.headers) addHeader(h);
    // No "Expect: 100-continue" round trip before the body.
    addHeader("Expect:");

    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would not be safe with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        // libcurl copies the path while the lock is held, so a later SetTestCaFile does not touch
        // this request.
        std::lock_guard<std::mutex> lock(CaMutex());
        if (!CaFile().empty()) curl_easy_setopt(c, CURLOPT_CAINFO, CaFile().c_str());
    }
    // The environment's proxies apply (libcurl reads them), but never to our
    // own machine: an empty proxy name switches them off.
    if (IsLoopbackHost(url->host)) curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limits.total.count()));
    // Refuses a body whose announced length is over the limit; OnData catches one that comes
    // without a length.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.maxResponseBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    if (!request.userAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl does not copy this body. The caller's request must stay unchanged until Perform
        // returns. The explicit size above lets the body hold NUL bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (curl_multi_add_handle(multi.get(), c) != CURLM_OK) {
        Fail(response, Outcome::SetupFailed, "InternetOpen failed");
        return response;
    }
    // Our own loop in place of curl_easy_perform, so that the abort flag and
    // the stall clock are looked at every kPollMs.
    bool aborted = false, stalled = false;
    int running = 1;
    transfer.lastActivity = Clock::now();
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
        // Looked at before the abort flag and the stall clock, so a transfer that ended in this
        // very step keeps its own result.
        if (!running) break;
        if (request.abort && request.abort->load()) {
            aborted = true;
            break;
        }
        if (Clock::now() - transfer.lastActivity >= request.limits.stall) {
            stalled = true;
            break;
        }
        // Returns early when a socket is ready, otherwise after kPollMs, so an abort is noticed
        // within about 50 ms while idle.
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    CURLcode result = CURLE_OK;
    bool finished = false;
    int queued = 0;
    // The result is copied out here because the message does not outlive the removal of the handle
    // below.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
            result = msg->data.result;
            finished = true;
        }
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    curl_multi_remove_handle(multi.get(), c);

    // The order matters: an aborted or stalled transfer is also unfinished, and a body cut off by
    // OnData also ends as a write error, which would otherwise be reported as Network.
    if (aborted) {
        Fail(response, Outcome::Aborted, "Cancelled");
    } else if (stalled) {
        Fail(response, Outcome::TimedOut, NetworkError(CURLE_OPERATION_TIMEDOUT), CURLE_OPERATION_TIMEDOUT);
    } else if (!finished) {
        Fail(response, Outcome::SetupFailed, NetworkError(CURLE_FAILED_INIT), CURLE_FAILED_INIT);
    } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        Fail(response, Outcome::TooLarge, NetworkError(CURLE_FILESIZE_EXCEEDED), CURLE_FILESIZE_EXCEEDED);
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        Fail(response, Outcome::TimedOut, NetworkError(result), result);
    } else if (result != CURLE_OK) {
        Fail(response, Outcome::Network, NetworkError(result), result);
    } else if (response.status < 200 || response.status > 299) {
        // A redirect is not followed and stores nothing: it is a failure too.
        Fail(response, Outcome::HttpStatus, "HTTP " + std::to_string(response.status));
    } else {
        response.outcome = Outcome::Ok;
    }
    return response;
}

}  // namespace net
