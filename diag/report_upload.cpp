#include "diag/report_upload.h"

#include <mutex>

#include "diag/diag_log.h"
#include "locale/site.h"
#include "net/http.h"
#include "net/url.h"
#include "platform/utf.h"

namespace diag {
namespace {

constexpr char kReportPath[] = "/kvcrm/api/uploadlog.php";

std::mutex& SiteMutex() {
    static std::mutex m;
    return m;
}
std::string& TestSite() {
    static std::string site;
    return site;
}

}  // namespace

std::string ReportEndpoint() {
    std::string base;
    {
        std::lock_guard<std::mutex> lock(SiteMutex());
        base = TestSite();
    }
    if (base.empty()) base = "https://" + platform::WideToUtf8(locale::kSiteHost);
    // Whatever the setting says, the report goes over TLS to a real host.
    return net::SecureUrl(base + kReportPath).value_or(std::string());
}

void SetReportSiteForTest(std::string_view base) {
    std::lock_guard<std::mutex> lock(SiteMutex());
    TestSite() = std::string(base);
}

std::string ReportUserAgent() {
    return "Kestovan " + platform::WideToUtf8(GetExeBaseName()) + "/" +
           platform::WideToUtf8(GetProgramVersion());
}

bool PostMultipartForm(const std::string& url, const std::vector<net::FormPart>& parts, std::string& response,
                       std::wstring& error, const std::string& userAgent) {
    response.clear();
    error.clear();
    net::Request request;
    request.method = "POST";
    request.url = net::SecureUrl(url).value_or(std::string());
    const std::string boundary = net::ChooseBoundary(parts);
    request.body = net::BuildFormBody(parts, boundary);
    request.headers = {net::FormContentTypeHeader(boundary)};
    request.userAgent = userAgent;
    // 15 s to connect and 120 s without progress either way; the whole
    // upload (up to about 43 MB) may take ten minutes.
    request.limits.connect = std::chrono::milliseconds(15000);
    request.limits.stall = std::chrono::milliseconds(120000);
    request.limits.total = std::chrono::milliseconds(600000);
    request.limits.maxResponseBytes = 64 * 1024;

    net::Response answer = net::Perform(request);
    response = std::move(answer.body);
    // The log names sizes and the outcome only: never the note or the address.
    const std::wstring size =
        std::to_wstring(parts.size()) + L" parts, " + std::to_wstring(request.body.size()) + L" bytes";
    if (answer.ok()) {
        WriteDiagLog(L"report", (L"sent: " + size).c_str());
        return true;
    }
    error = platform::Utf8ToWide(answer.error);
    WriteDiagLog(L"report", (L"not sent (" + error + L"): " + size).c_str());
    return false;
}

}  // namespace diag
