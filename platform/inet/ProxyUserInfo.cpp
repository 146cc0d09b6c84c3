#include "platform/inet/ProxyUserInfo.h"

#include "platform/inet/CurlUrl.h"

namespace inet {

namespace {

// As libcurl reads a proxy: its scheme may be left out.
constexpr unsigned kProxyFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME;

CurlUrl ParsedProxy(const QByteArray& proxy)
{
    CurlUrl url(curl_url());
    if (url && curl_url_set(url.get(), CURLUPART_URL, proxy.constData(), kProxyFlags) != CURLUE_OK)
        url.reset();
    return url;
}

} // namespace

bool ProxyNamesUser(const QByteArray& proxy)
{
    const CurlUrl url = ParsedProxy(proxy);
    return url && CurlUrlPart(url.get(), CURLUPART_USER);
}

std::optional<QByteArray> ProxyWithCredentials(const QByteArray& proxy, const QByteArray& userName,
                                               const QByteArray& password)
{
    const CurlUrl url = ParsedProxy(proxy);
    // Escaped whole, "%" included, so that libcurl's one decoding gives them back.
    if (!url || curl_url_set(url.get(), CURLUPART_USER, userName.toPercentEncoding().constData(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PASSWORD, password.toPercentEncoding().constData(), 0) != CURLUE_OK)
        return std::nullopt;
    return CurlUrlPart(url.get(), CURLUPART_URL);
}

} // namespace inet
