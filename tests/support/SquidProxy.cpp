/*
 * Starts squid as a child process, inside a private temporary folder, with a configuration and a
 * Digest password file written for it, listening on a loopback port. start first checks that both
 * binaries exist and makes the folder, then calls startOnce up to three times, stopping the
 * process between tries. Each try picks a new free port, rewrites both files, launches squid in
 * the foreground and waits until the port accepts connections. When every try fails, the tail of
 * squid's output file becomes the error text; the destructor stops the process.
 */
#include "support/SquidProxy.h"

#include "support/LoopbackSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr auto kSquid = "/usr/sbin/squid";
constexpr auto kDigestHelper = "/usr/lib/squid/digest_file_auth";
constexpr int kStartAttempts = 3;
constexpr int kStartLimitMs = 10000;
constexpr int kStopLimitMs = 5000;
// Only the last 600 bytes of squid's output go into the error text.
constexpr qsizetype kShownOutputBytes = 600;

// Run as root, squid hands its helpers to its own account, which must read the
// password file: the folder is readable by all, and holds nothing else of worth.
constexpr QFileDevice::Permissions kReadableByAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

// True only when the file opened, every byte was written and its mode became 0644, which is
// kReadableByAll without the execute bits.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.setPermissions(kReadableByAll & ~(QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                  | QFileDevice::ExeOther));
}

} // namespace

SquidProxy::SquidProxy(QByteArray userName, QByteArray password)
    : m_userName(std::move(userName))
    , m_password(std::move(password))
{
}

SquidProxy::~SquidProxy()
{
    m_process.stop(kStopLimitMs);
}

bool SquidProxy::start()
{
    // Both binaries are checked before anything is made, and the first one missing is named in the
    // error.
    for (const char* program : {kSquid, kDigestHelper}) {
        if (!QFileInfo::exists(QString::fromLatin1(program))) {
            m_errorText = u"%1 is missing (Debian package \"squid\")"_qs.arg(QString::fromLatin1(program));
            return false;
        }
    }
    // QTemporaryDir fills in the XXXXXX and removes the folder when it is destroyed, so a second
    // start removes the folder of the first one.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/vandrel-squid-XXXXXX"_qs);
    // QTemporaryDir makes the folder for its owner only; it is widened to 0755 for the helper's
    // account.
    if (!m_dir->isValid() || !QFile::setPermissions(m_dir->path(), kReadableByAll)) {
        m_errorText = u"no folder for squid"_qs;
        return false;
    }
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (startOnce())
            return true;
        // A squid left over from a failed try is stopped before the next one starts on a new port.
        m_process.stop(kStopLimitMs);
    }
    // The output file is the one the last try wrote; if it cannot be opened, the error text ends
    // with nothing.
    QFile output(m_dir->filePath(u"squid.out"_qs));
    output.open(QIODevice::ReadOnly);
    m_errorText = u"squid did not start: "_qs + QString::fromUtf8(output.readAll().right(kShownOutputBytes));
    return false;
}

// A port lost to a race makes squid end, so one that accepts while squid still
// runs a moment later is its own.
bool SquidProxy::startOnce()
{
    // The port is free when it is picked, but another program may take it before squid binds; a
    // retry with a new port handles that.
    m_port = FreeLoopbackPorts(1).first();
    if (!writeFiles())
        return false;
    // -N keeps squid in the foreground as the child itself, -d 1 sends level-1 messages to stderr
    // and -f names the configuration.
    if (!m_process.start(QString::fromLatin1(kSquid),
                         {u"-N"_qs, u"-d"_qs, u"1"_qs, u"-f"_qs, m_dir->filePath(u"squid.conf"_qs)},
                         m_dir->filePath(u"squid.out"_qs), m_dir->path()))
        return false;
    return m_process.waitUntilAccepting(m_port, kStartLimitMs);
}

bool SquidProxy::writeFiles() const
{
    const QString dir = m_dir->path();
    const QString config = uR"(http_port 127.0.0.1:%1
pid_filename none
cache_log /dev/null
access_log none
cache deny all
cache_mem 1 MB
coredump_dir %2
dns_nameservers 127.0.0.1
pinger_enable off
shutdown_lifetime 0 seconds
auth_param digest program %3 %2/passwd
auth_param digest realm vandrel-test
auth_param digest children 1 startup=1 idle=1
acl authenticated proxy_auth REQUIRED
http_access allow authenticated
http_access deny all
)"_qs.arg(m_port)
                               .arg(dir, QString::fromLatin1(kDigestHelper));
    // The password file holds a single line of the form user:password for the digest_file_auth
    // helper.
    return WriteFile(dir + u"/squid.conf"_qs, config.toUtf8())
        && WriteFile(dir + u"/passwd"_qs, m_userName + ':' + m_password + '\n');
}
