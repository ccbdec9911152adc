/*
 * Makes test certificates with the openssl command and runs a Python server script as a child
 * process that uses them. The constructor turns the options into script arguments, starts the
 * script and blocks until it prints its port, so a constructed server has a port to connect to.
 * The script gets a record folder, and Requests reads the request files back from there. The
 * destructor stops the child before that folder goes away.
 */
#include "HttpsTestServer.h"

#include "TempDir.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace ZovTest
{
namespace
{
// Blocks for at most 30 seconds. A timeout, a crash and a non-zero exit code all throw, with
// openssl's own output in the message; the merged channels put its error text there as well.
void RunOpenssl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
    {
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() +
                                 " failed: " + process.readAll().toStdString());
    }
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A self-signed authority that may sign certificates.
void MakeAuthority(const TempDir& dir, const std::string& name, const std::string& subject)
{
    // With -nodes the key is written without a passphrase, so later signing runs without a prompt.
    RunOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", Q(dir / (name + ".key")), "-out", Q(dir / (name + ".pem")), "-days", "3", "-subj",
                Q(subject), "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"});
}

// A server certificate for the alternative names, signed by the authority.
void MakeServerCertificate(const TempDir& dir, const std::string& name, const std::string& authority,
                           const std::string& altNames)
{
    // The alternative names and usages go into a file because they are applied at signing, through
    // -extfile, and not in the request below.
    const std::string extensions = dir.WriteFile(name + ".ext", "subjectAltName=" + altNames +
                                                                    "\nbasicConstraints=CA:FALSE\n"
                                                                    "extendedKeyUsage=serverAuth\n");
    RunOpenssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                Q(dir / (name + ".key")), "-out", Q(dir / (name + ".csr")), "-subj", "/CN=Zov test server"});
    // Signing needs the authority's .pem and .key in the same folder, so MakeAuthority must have
    // run for that name. For "server" and "ca" this reads server.csr, ca.pem and ca.key and writes
    // server.pem.
    RunOpenssl({"x509", "-req", "-in", Q(dir / (name + ".csr")), "-CA", Q(dir / (authority + ".pem")),
                "-CAkey", Q(dir / (authority + ".key")), "-CAcreateserial", "-out", Q(dir / (name + ".pem")),
                "-days", "3", "-extfile", Q(extensions)});
}

const std::string& ServerScript()
{
    static const std::string script = ZOV_HTTPS_TEST_SERVER_SCRIPT;
    return script;
}
} // namespace

const TestCertificates& TestCertificates::Get()
{
    // Kept for the rest of the process: servers of every test use them.
    static const TempDir folder;
    static const TempDir* const dir = &folder;
    // Runs once per process. If openssl fails, the exception leaves this static uninitialised, and
    // the next call tries again in the same folder.
    static const TestCertificates certificates = []
    {
        // Both authorities come first, since the three server certificates below are signed with
        // their keys.
        MakeAuthority(*dir, "ca", "/CN=Zov Test Authority");
        MakeAuthority(*dir, "other-ca", "/CN=Zov Untrusted Authority");
        MakeServerCertificate(*dir, "server", "ca", "IP:127.0.0.1,DNS:localhost");
        MakeServerCertificate(*dir, "wrong-host", "ca", "DNS:wrong-host.invalid");
        MakeServerCertificate(*dir, "untrusted", "other-ca", "IP:127.0.0.1,DNS:localhost");
        TestCertificates made;
        made.caFile = *dir / "ca.pem";
        made.serverCert = *dir / "server.pem";
        made.serverKey = *dir / "server.key";
        made.wrongHostCert = *dir / "wrong-host.pem";
        made.wrongHostKey = *dir / "wrong-host.key";
        made.untrustedCert = *dir / "untrusted.pem";
        made.untrustedKey = *dir / "untrusted.key";
        return made;
    }();
    return certificates;
}

HttpsTestServer::HttpsTestServer(ServerOptions options)
    : m_options(std::move(options)), m_record(std::make_unique<TempDir>()),
      m_process(std::make_unique<QProcess>())
{
    // Indexed by the value of ServerMode, so the order must match the enum: Redirect is 4 and
    // gives "redirect". A new mode needs its entry at the same position.
    static const char* const modes[] = {"status", "silent", "plain", "tls11", "redirect", "proxy"};
    QStringList arguments{
        Q(ServerScript()),   "--mode",   modes[static_cast<int>(m_options.mode)], "--record",
        Q(m_record->Path()), "--status", QString::number(m_options.status)};
    if (!m_options.body.empty())
        arguments << "--body" << Q(m_options.body);
    if (!m_options.location.empty())
        arguments << "--location" << Q(m_options.location);
    // The first server of the process pays for making the certificates here. Every mode gets a
    // certificate and key, the plain ones too.
    const TestCertificates& certificates = TestCertificates::Get();
    switch (m_options.certificate)
    {
    case ServerCertificate::Valid:
        arguments << "--cert" << Q(certificates.serverCert) << "--key" << Q(certificates.serverKey);
        break;
    case ServerCertificate::WrongHost:
        arguments << "--cert" << Q(certificates.wrongHostCert) << "--key" << Q(certificates.wrongHostKey);
        break;
    case ServerCertificate::Untrusted:
        arguments << "--cert" << Q(certificates.untrustedCert) << "--key" << Q(certificates.untrustedKey);
        break;
    }
    // Only the error channel is forwarded to the test's own output; standard output stays readable
    // here, as the port arrives on it.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(ZOV_TEST_PYTHON), arguments);
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("the test server did not start");
    // The line may arrive in pieces, so wait until a whole one is buffered. The 10 seconds apply
    // to each wait, not to the loop as a whole.
    while (!m_process->canReadLine())
    {
        if (!m_process->waitForReadyRead(10000))
            throw std::runtime_error("the test server did not report its port");
    }
    const QByteArray line = m_process->readLine().trimmed();
    if (!line.startsWith("PORT "))
        throw std::runtime_error("unexpected first line of the test server: " + line.toStdString());
    // "PORT 40123" gives 40123: the prefix with its space is five characters long.
    m_port = line.mid(5).toInt();
}

HttpsTestServer::~HttpsTestServer()
{
    // Asks first and kills after 5 seconds. Waiting again after the kill lets the process end
    // before the members, the record folder among them, are destroyed.
    m_process->terminate();
    if (!m_process->waitForFinished(5000))
    {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

std::string HttpsTestServer::Url(const std::string& path) const
{
    const bool plain = m_options.mode == ServerMode::Plain || m_options.mode == ServerMode::Proxy;
    return (plain ? "http://" : "https://") + HostAndPort() + path;
}

std::string HttpsTestServer::HostAndPort() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::vector<std::string> HttpsTestServer::Requests() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_record->Path()))
    {
        const std::string name = entry.path().filename().string();
        // The size is tested first because size() - 4 would wrap around for a shorter name.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0)
            names.push_back(entry.path().string());
    }
    // Directory iteration has no set order, so arrival order rests on the file names. They are
    // compared as text, where "10.bin" would come before "9.bin".
    std::sort(names.begin(), names.end());
    std::vector<std::string> requests;
    for (const std::string& name : names)
        requests.push_back(ReadFile(name));
    return requests;
}
} // namespace ZovTest
