// The "multipart/form-data" body of a form upload, built whole in memory with
// a fixed layout (each part: delimiter line, disposition line, optional
// Content-Type line, empty line, content, CR LF; then the closing delimiter).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace net {

// A value part, or a file part when fileName is not empty (it carries bytes,
// and value is ignored). Texts are UTF-8.
struct FormPart {
    std::string name;
    std::string fileName;
    std::string value;
    std::string contentType;  // no Content-Type line when empty
    std::string bytes;

    static FormPart Value(std::string name, std::string value) {
        FormPart p;
        p.name = std::move(name);
        p.value = std::move(value);
        return p;
    }
    static FormPart File(std::string name, std::string fileName, std::string contentType, std::string bytes) {
        FormPart p;
        p.name = std::move(name);
        p.fileName = std::move(fileName);
        p.contentType = std::move(contentType);
        p.bytes = std::move(bytes);
        return p;
    }
};

inline constexpr std::string_view kFormBoundary = "----KestovanLogBoundary8f21ac";

// Appends one part with the given boundary. A double quote, CR or LF in the
// name or the file name is percent-encoded, so that neither can end the
// quoted field or start a header line of its own.
void AppendFormPart(std::string& body, std::string_view boundary, const FormPart& part);

// kFormBoundary, unless some part's content holds "--" and it: then
// kFormBoundary with a random suffix that no part's content holds.
std::string ChooseBoundary(const std::vector<FormPart>& parts);

// Every part in order, then "--", the boundary, "--", CR LF.
std::string BuildFormBody(const std::vector<FormPart>& parts, std::string_view boundary);

// The request header line that goes with a body of that boundary.
std::string FormContentTypeHeader(std::string_view boundary);

}  // namespace net
