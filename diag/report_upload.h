// The bug report's trip to the maker: one POST of a multipart form body to
// the report endpoint, judged by its status alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/multipart.h"

namespace diag {

// "https://<site>/kvcrm/api/uploadlog.php". The site is the maker's host
// unless a test set another; plain http stays only for a loopback host.
std::string ReportEndpoint();

// Tests point the endpoint at a local server: a base address such as
// "http://127.0.0.1:4711"; "" returns to the maker's host.
void SetReportSiteForTest(std::string_view base);

// "Kestovan <program>/<version>".
std::string ReportUserAgent();

// Posts the parts in order. True when the server answered with a 2xx status;
// otherwise error holds "Bad URL", "Network error (N)" or "HTTP N". The
// response receives what the server answered (at most 64 KiB).
bool PostMultipartForm(const std::string& url, const std::vector<net::FormPart>& parts, std::string& response,
                       std::wstring& error, const std::string& userAgent);

}  // namespace diag
