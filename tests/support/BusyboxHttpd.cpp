/*
 * Runs busybox httpd as a test HTTP server on a loopback port, serving files from a temporary
 * folder under the test root. start returns false with m_errorText set when busybox is missing or
 * every attempt fails; otherwise it leaves a running child in m_process. putFile writes into the
 * served folder and url builds addresses for the chosen port, so both need a successful start
 * first. The destructor stops the server.
 */
#include "support/BusyboxHttpd.h"

#include "support/LoopbackSocket.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr auto kBusybox = "/bin/busybox";
constexpr int kStartAttempts = 3;
constexpr int kStartLimitMs = 5000;

} // namespace

BusyboxHttpd::BusyboxHttpd() = default;

BusyboxHttpd::~BusyboxHttpd()
{
    m_process.stop(kStartLimitMs);
}

bool BusyboxHttpd::start()
{
    if (!QFileInfo::exists(QString::fromLatin1(kBusybox))) {
        m_errorText = u"busybox is not installed (Debian package \"busybox\")"_qs;
        return false;
    }
    // Made once before the loop, so every attempt serves the same folder.
    m_dir = std::make_unique<QTemporaryDir>(TestEnvironment::root() + u"/busybox-XXXXXX"_qs);
    // A port that was free when chosen can be taken before busybox binds it, so each failed try
    // stops the child and picks a new port.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (startOnce())
            return true;
        m_process.stop(kStartLimitMs);
    }
    m_errorText = u"busybox httpd did not start"_qs;
    return false;
}

// A port lost to a race makes busybox end at once, so one that accepts while
// busybox still runs a moment later is its own.
bool BusyboxHttpd::startOnce()
{
    m_port = FreeLoopbackPorts(1).first();
    // "-f" keeps httpd in the foreground, so the spawned pid is the server that stop signals.
    if (!m_process.start(QString::fromLatin1(kBusybox),
                         {u"httpd"_qs, u"-f"_qs, u"-p"_qs, u"127.0.0.1:%1"_qs.arg(m_port), u"-h"_qs, m_dir->path()}))
        return false;
    return m_process.waitUntilAccepting(m_port, kStartLimitMs);
}

void BusyboxHttpd::putFile(const QString& name, const QByteArray& content) const
{
    QFile file(m_dir->path() + u'/' + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QString BusyboxHttpd::url(const QString& path) const
{
    return u"http://127.0.0.1:%1%2"_qs.arg(m_port).arg(path);
}
