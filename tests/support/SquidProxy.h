#pragma once

#include "support/ChildProcess.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

// squid (Debian package "squid") on a free loopback port with a temporary
// configuration: a forward proxy that lets through only requests with Digest
// credentials for one user, checked by its digest_file_auth helper. Starting
// costs about a second; it caches nothing and asks no name server but loopback.
class SquidProxy
{
public:
    SquidProxy(QByteArray userName, QByteArray password);
    ~SquidProxy();
    SquidProxy(const SquidProxy&) = delete;
    SquidProxy& operator=(const SquidProxy&) = delete;

    // False with the reason in errorText() when it is missing or did not come up.
    bool start();
    QString errorText() const { return m_errorText; }

    quint16 port() const { return m_port; }

private:
    bool startOnce();
    bool writeFiles() const;

    QByteArray m_userName;
    QByteArray m_password;
    std::unique_ptr<QTemporaryDir> m_dir;
    ChildProcess m_process;
    quint16 m_port = 0;
    QString m_errorText;
};
