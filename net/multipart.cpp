#include "net/multipart.h"

#include <random>

namespace net {
namespace {

// Quoted disposition fields: the three bytes that could break out of them.
std::string QuoteSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': out += "%22"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

const std::string& Content(const FormPart& part) { return part.fileName.empty() ? part.value : part.bytes; }

bool AnyContentHolds(const std::vector<FormPart>& parts, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    for (const FormPart& part : parts)
        if (Content(part).find(delimiter) != std::string::npos) return true;
    return false;
}

std::string RandomSuffix() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string suffix;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t r = device();
        for (int k = 0; k < 8; ++k, r >>= 4) suffix.push_back(kHex[r & 0x0F]);
    }
    return suffix;
}

}  // namespace

void AppendFormPart(std::string& body, std::string_view boundary, const FormPart& part) {
    body += "--";
    body += boundary;
    body += "\r\nContent-Disposition: form-data; name=\"";
    body += QuoteSafe(part.name);
    body += '"';
    if (!part.fileName.empty()) {
        body += "; filename=\"";
        body += QuoteSafe(part.fileName);
        body += '"';
    }
    body += "\r\n";
    if (!part.contentType.empty()) {
        // The type is ours, never the user's, but a line break would still end the header.
        body += "Content-Type: ";
        body += QuoteSafe(part.contentType);
        body += "\r\n";
    }
    body += "\r\n";
    body += Content(part);
    body += "\r\n";
}

std::string ChooseBoundary(const std::vector<FormPart>& parts) {
    std::string boundary(kFormBoundary);
    // A suffix of 128 random bits: a second collision is not to be expected,
    // but the loop still checks each one it makes.
    while (AnyContentHolds(parts, boundary)) boundary = std::string(kFormBoundary) + RandomSuffix();
    return boundary;
}

std::string BuildFormBody(const std::vector<FormPart>& parts, std::string_view boundary) {
    std::size_t size = 0;
    for (const FormPart& part : parts) size += Content(part).size() + part.name.size() + 128;
    std::string body;
    body.reserve(size + boundary.size() + 8);
    for (const FormPart& part : parts) AppendFormPart(body, boundary, part);
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

std::string FormContentTypeHeader(std::string_view boundary) {
    return "Content-Type: multipart/form-data; boundary=" + std::string(boundary);
}

}  // namespace net
