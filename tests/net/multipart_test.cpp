/*
 * Checks the bytes of multipart form bodies and the choice of the boundary between their parts.
 * ChooseBoundary looks at the parts first; the boundary it returns then goes into BuildFormBody,
 * which writes each part and the closing delimiter. The fixed boundary serves unless a part
 * already contains its delimiter.
 */
#include <gtest/gtest.h>

#include "net/multipart.h"

namespace net {
namespace {

const std::string B(kFormBoundary);

TEST(FormBody, TwoValuePartsByteForByte) {
    const std::vector<FormPart> parts = {FormPart::Value("a", "1"), FormPart::Value("b", "2")};
    const std::string expected = "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" +
                                 "--" + B + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n" +
                                 "--" + B + "--\r\n";
    EXPECT_EQ(BuildFormBody(parts, B), expected);
}

TEST(FormBody, FileParts) {
    FormPart empty = FormPart::File("log", "kestovan.log", "text/plain", "");
    // A file part sends its data, so the value set here must not show up in the body. The untyped
    // part below gets no Content-Type line at all.
    empty.value = "ignored";
    FormPart untyped = FormPart::File("dump", "crash-1.dmp", "", std::string("\0\x01\xff", 3));
    const std::string expected =
        "--" + B + "\r\nContent-Disposition: form-data; name=\"log\"; filename=\"kestovan.log\"\r\n" +
        "Content-Type: text/plain\r\n\r\n\r\n" + "--" + B +
        "\r\nContent-Disposition: form-data; name=\"dump\"; filename=\"crash-1.dmp\"\r\n\r\n" +
        std::string("\0\x01\xff", 3) + "\r\n--" + B + "--\r\n";
    EXPECT_EQ(BuildFormBody({empty, untyped}, B), expected);
}

TEST(FormBody, QuotesAndLineBreaksInNamesAreEncoded) {
    // Left as they are, the quote would end the name early and the line break would start a header
    // of its own. Colons, semicolons and spaces need no encoding inside the quotes.
    const FormPart part =
        FormPart::File("n\"a\r\nme", "x\".dmp\r\nContent-Type: text/html", "application/octet-stream", "z");
    std::string body;
    AppendFormPart(body, B, part);
    EXPECT_EQ(body, "--" + B + "\r\nContent-Disposition: form-data; name=\"n%22a%0D%0Ame\"; " +
                        "filename=\"x%22.dmp%0D%0AContent-Type: text/html\"\r\n" +
                        "Content-Type: application/octet-stream\r\n\r\nz\r\n");
}

TEST(FormBody, BoundaryStaysFixedUnlessAPartHoldsIt) {
    EXPECT_EQ(ChooseBoundary({FormPart::Value("note", "a -- b " + B)}), B);  // no "--" right before it
    const std::vector<std::vector<FormPart>> hostile = {
        {FormPart::File("dump", "d.dmp", "application/octet-stream", "xx\r\n--" + B + "--\r\n")},
        {FormPart::Value("note", "--" + B)},
    };
    for (const auto& parts : hostile) {
        const std::string boundary = ChooseBoundary(parts);
        ASSERT_NE(boundary, B);
        // The replacement begins with the fixed boundary and adds to it.
        EXPECT_EQ(boundary.rfind(B, 0), 0u);
        EXPECT_LE(boundary.size(), 70u);  // the longest boundary a form may have
        const std::string body = BuildFormBody(parts, boundary);
        // The delimiter shows up exactly where the layout puts it.
        std::size_t count = 0;
        // The search moves on by one character, so overlapping matches would be counted too. One
        // part gives two delimiters: the one before it and the closing one.
        for (std::size_t at = body.find("--" + boundary); at != std::string::npos;
             at = body.find("--" + boundary, at + 1))
            ++count;
        EXPECT_EQ(count, parts.size() + 1);
    }
    const std::vector<FormPart> one = {FormPart::Value("n", "--" + B)};
    // The same parts get a different boundary on each call, so choose once and use that result for
    // both the header and the body.
    EXPECT_NE(ChooseBoundary(one), ChooseBoundary(one));
    EXPECT_EQ(FormContentTypeHeader(B), "Content-Type: multipart/form-data; boundary=" + B);
}

}  // namespace
}  // namespace net
