// One HTTP exchange at a time per call, over libcurl. Every request is bounded:
// a connect time-out, a stall time-out (no byte moved), a total cap and a cap
// on the bytes read. Certificates are always verified, redirects are never
// followed, and only a 2xx status counts as success.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace net {

// Sets libcurl up for the process. main() calls it once before it starts any
// thread; requests call it too, so that test programs need not.
void GlobalInit();

struct Limits {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds stall{120000};  // no byte sent or received for this long
    std::chrono::milliseconds total{300000};
    std::size_t maxResponseBytes = 64 * 1024;
};

struct Request {
    std::string method = "GET";        // "GET" or "POST"
    std::string url;                   // http only for a loopback host (see SecureUrl)
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent with POST
    std::string userAgent;
    Limits limits;
    // Set from another thread to end the request early (Outcome::Aborted).
    const std::atomic<bool>* abort = nullptr;
};

enum class Outcome { Ok, BadUrl, SetupFailed, Network, TimedOut, TooLarge, HttpStatus, Aborted };

struct Response {
    Outcome outcome = Outcome::SetupFailed;
    long status = 0;   // 0 when no status line arrived
    std::string body;  // what arrived, at most maxResponseBytes
    int curlCode = 0;  // libcurl's result code of a failed exchange
    // "" on success, else a fixed English text: "Bad URL", "Network error (N)"
    // with libcurl's code N, "HTTP N" with the status, "Cancelled".
    std::string error;

    bool ok() const { return outcome == Outcome::Ok; }
};

// Runs the request to its end; blocks the calling thread. Safe to call from
// several threads at once.
Response Perform(const Request& request);

// Tests only: a PEM file of certificates trusted by every later request in
// place of the system's list; "" returns to the system's list.
void SetTestCaFile(const std::string& path);

}  // namespace net
