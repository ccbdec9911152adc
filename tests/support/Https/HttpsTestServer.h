#pragma once

// The local HTTP(S) server of the web-services tests: a child process on 127.0.0.1 with an ephemeral port,
// with certificates that Debian's openssl makes once per test process under a test certificate authority.

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace ZovTest
{
class TempDir;

// Key and certificate files, made with the test authority (or with a second authority nobody trusts).
struct TestCertificates
{
    std::string caFile;     // the authority the client is told to trust
    std::string serverCert; // for 127.0.0.1 and localhost
    std::string serverKey;
    std::string wrongHostCert; // for another host name only
    std::string wrongHostKey;
    std::string untrustedCert; // for 127.0.0.1, issued by the untrusted authority
    std::string untrustedKey;

    // Made on first use; throws when openssl fails.
    static const TestCertificates& Get();
};

enum class ServerMode
{
    Status,   // TLS, answers every request with the status and body
    Silent,   // accepts connections and never says anything
    Plain,    // plain HTTP, answers with the status and body
    Tls11,    // TLS 1.1 at most
    Redirect, // TLS, answers 302 with the location
    Proxy     // plain CONNECT proxy to 127.0.0.1
};

enum class ServerCertificate
{
    Valid,
    WrongHost,
    Untrusted
};

struct ServerOptions
{
    ServerMode mode = ServerMode::Status;
    ServerCertificate certificate = ServerCertificate::Valid;
    int status = 200;
    std::string body;
    std::string location;
};

class HttpsTestServer
{
public:
    explicit HttpsTestServer(ServerOptions options = {});
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const { return m_port; }
    // "https://127.0.0.1:<port>" + path ("http://" for the plain and proxy modes).
    std::string Url(const std::string& path = "/") const;
    // "127.0.0.1:<port>".
    std::string HostAndPort() const;
    // Every request received so far, byte for byte, in arrival order.
    std::vector<std::string> Requests() const;

private:
    ServerOptions m_options;
    std::unique_ptr<TempDir> m_record;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};
} // namespace ZovTest
