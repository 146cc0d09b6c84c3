#pragma once

#include <QByteArray>

#include <optional>

namespace inet {

// Proxy credentials travel in the proxy's URL: libcurl decodes its user info
// exactly once, while it percent-decodes CURLOPT_PROXYUSERNAME and
// CURLOPT_PROXYPASSWORD too (in the versions this layer runs on), so that a
// password typed as "pw%41" would reach the proxy as "pwA".

// Whether the proxy, read as libcurl reads it (a URL, its scheme optional),
// names a user, and so answers the proxy's challenge.
bool ProxyNamesUser(const QByteArray& proxy);

// The proxy with these credentials, sent exactly as given, in place of any it
// names; empty when libcurl cannot read the proxy as a URL.
std::optional<QByteArray> ProxyWithCredentials(const QByteArray& proxy, const QByteArray& userName,
                                               const QByteArray& password);

} // namespace inet
