// "openssl s_server" on 127.0.0.1 with a test CA and a server certificate made
// at test time, for the tests that check certificate verification.
#pragma once

#include <sys/types.h>

#include <string>

namespace test {

struct TestCertificates {
    std::string caFile;    // the test CA's certificate (PEM)
    std::string certFile;  // the server's certificate for 127.0.0.1, signed by the CA
    std::string keyFile;
    std::string error;  // why making them failed; "" when they exist
};

// Makes the CA and the server certificate inside folder with the openssl program.
TestCertificates MakeTestCertificates(const std::string& folder);

// Runs "openssl s_server -www" on an ephemeral port until the object goes.
class TlsTestServer {
public:
    explicit TlsTestServer(const TestCertificates& certs);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int port() const { return port_; }  // 0 when it did not start
    std::string Url(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};

}  // namespace test
