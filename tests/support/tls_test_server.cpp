/*
 * Runs the openssl program in two roles: as short jobs that make a test CA and a server
 * certificate signed by it, and then as a child process that serves TLS. TestCertificates links
 * the two: the constructor hands certFile and keyFile to the child, and a client checks that child
 * against caFile. The child picks its own port, so the constructor has to read it from the child's
 * standard output before Url is of use. The destructor ends and reaps the child.
 */
#include "tests/support/tls_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>

#include "platform/process.h"

extern char** environ;

namespace test {
namespace {

// Writes error only on failure and leaves it alone on success. args must not be empty, because the
// message takes the subcommand from its first element.
bool Openssl(const std::vector<std::string>& args, std::string& error) {
    platform::ProcessCommand command;
    command.program = platform::FindOnPath("openssl");
    command.args = args;
    command.captureOutput = true;
    if (command.program.empty()) {
        error = "openssl not found";
        return false;
    }
    const platform::ProcessResult r = platform::RunProcess(command, std::chrono::seconds(60));
    if (r.exited && r.exitCode == 0) return true;
    error = "openssl " + args.front() + " failed: " + r.output + r.startError;
    return false;
}

}  // namespace

TestCertificates MakeTestCertificates(const std::string& folder) {
    TestCertificates c;
    c.caFile = folder + "/ca.pem";
    const std::string caKey = folder + "/ca.key", csr = folder + "/server.csr", ext = folder + "/server.ext";
    c.certFile = folder + "/server.pem";
    c.keyFile = folder + "/server.key";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before openssl reads it. Clients that connect by address look for that address in
    // subjectAltName.
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    // -nodes leaves the private keys unencrypted; otherwise openssl would ask for a passphrase.
    const std::vector<std::string> curve = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                            "-nodes"};
    std::vector<std::string> ca = {"req", "-x509"};
    ca.insert(ca.end(), curve.begin(), curve.end());
    ca.insert(ca.end(), {"-keyout", caKey, "-out", c.caFile, "-days", "2", "-subj", "/CN=Ostrilla Test CA"});
    std::vector<std::string> req = {"req"};
    req.insert(req.end(), curve.begin(), curve.end());
    req.insert(req.end(), {"-keyout", c.keyFile, "-out", csr, "-subj", "/CN=127.0.0.1"});
    const std::vector<std::string> sign = {
        "x509", "-req",     "-in",   csr, "-CA",      c.caFile, "-CAkey", caKey, "-CAcreateserial",
        "-out", c.certFile, "-days", "2", "-extfile", ext};
    // The order matters: signing reads the CA's certificate and key from the first job and the
    // request from the second. The chain stops at the first failure, so error keeps that job's
    // message.
    if (!Openssl(ca, c.error) || !Openssl(req, c.error) || !Openssl(sign, c.error)) return c;
    return c;
}

TlsTestServer::TlsTestServer(const TestCertificates& certs) {
    const std::string program = platform::FindOnPath("openssl");
    int fds[2];
    // With O_CLOEXEC the child loses both pipe ends at exec; just the copy that dup2 puts on
    // descriptor 1 stays open.
    if (program.empty() || pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program,        "s_server", "-accept",     "127.0.0.1:0", "-cert",
                                     certs.certFile, "-key",     certs.keyFile, "-www"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before posix_spawn
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this write end open, read would never report end of file after the
    // child's exit.
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
        pid_ = -1;
        return;
    }
    // The server names its port in a line "ACCEPT 127.0.0.1:<port>".
    std::string text;
    std::size_t at = std::string::npos;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the newline too, since a read may end in the middle of the port number. The 50 ms
    // poll lets the deadline be checked while the child is silent.
    while (std::chrono::steady_clock::now() < deadline) {
        at = text.find("ACCEPT ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) break;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return;
        text.append(buf, static_cast<std::size_t>(n));
    }
    if (at == std::string::npos) return;
    const std::size_t end = text.find('\n', at);
    const std::size_t colon = text.rfind(':', end);
    if (end == std::string::npos || colon == std::string::npos || colon < at) return;
    std::from_chars(text.data() + colon + 1, text.data() + end, port_);
}

TlsTestServer::~TlsTestServer() {
    // The test for a positive pid matters: kill with -1 would signal every process the user may
    // signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
}

std::string TlsTestServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace test
