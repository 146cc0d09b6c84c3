/*
 * Builds and parses http and https URLs through libcurl's URL handle, keeping the normalised full
 * text, the lowercased scheme, the host without brackets and a numeric port. compose assembles
 * text from parts and resolve applies a reference against this URL's own text; both percent-encode
 * their input first. Both then hand it to fromText, the one place a WireUrl is filled. sameOrigin
 * compares the parsed parts, not the text.
 */
#include "platform/inet/WireUrl.h"

#include "platform/inet/CurlUrl.h"

namespace inet {

std::optional<WireUrl> WireUrl::compose(bool secure, const QByteArray& host, int port,
                                        const QByteArray& object)
{
    QByteArray text = secure ? "https://" : "http://";
    text += host.contains(':') ? '[' + host + ']' : host;
    // Port 0 leaves the port out; fromText then fills in the scheme's default.
    if (port)
        text += ':' + QByteArray::number(port);
    if (!object.startsWith('/'))
        text += '/';
    text += encode(object);
    return fromText(text);
}

std::optional<WireUrl> WireUrl::resolve(const QByteArray& reference) const
{
    // The base is parsed first, so a relative reference such as "b/c" is resolved against it.
    return fromText(encode(reference), m_text);
}

std::optional<WireUrl> WireUrl::fromText(const QByteArray& text, const QByteArray& base)
{
    CurlUrl url(curl_url());
    if (!url)
        return std::nullopt;
    if (!base.isEmpty() && curl_url_set(url.get(), CURLUPART_URL, base.constData(), 0) != CURLUE_OK)
        return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, text.constData(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto full = CurlUrlPart(url.get(), CURLUPART_URL);
    const auto scheme = CurlUrlPart(url.get(), CURLUPART_SCHEME);
    const auto host = CurlUrlPart(url.get(), CURLUPART_HOST);
    const auto port = CurlUrlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!full || !scheme || !host || !port)
        return std::nullopt;
    WireUrl result;
    result.m_text = *full;
    result.m_scheme = scheme->toLower();
    // "[::1]" is stored as "::1", the form compose takes and sameOrigin compares.
    result.m_host = host->startsWith('[') ? host->mid(1, host->size() - 2) : *host;
    result.m_port = port->toInt();
    return result;
}

QByteArray WireUrl::encode(const QByteArray& bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr QByteArrayView kUnsafe = "\"<>\\^`{|}";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = uchar(c);
        // Controls, space, bytes from 0x7F up and the listed characters become %XX. '%' passes
        // through, so an existing escape such as %20 is not encoded twice.
        if (byte <= 0x20 || byte >= 0x7F || kUnsafe.contains(c)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool WireUrl::sameOrigin(const WireUrl& other) const
{
    return m_scheme == other.m_scheme && m_port == other.m_port
        && m_host.compare(other.m_host, Qt::CaseInsensitive) == 0;
}

} // namespace inet
