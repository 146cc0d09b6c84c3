#include "platform/inet/CurlUrl.h"

namespace inet {

// Copies the part into a QByteArray and frees libcurl's string at once, so the caller holds
// nothing from libcurl; any error code gives nullopt.
std::optional<QByteArray> CurlUrlPart(CURLU* url, CURLUPart which, unsigned flags)
{
    char* value = nullptr;
    if (curl_url_get(url, which, &value, flags) != CURLUE_OK)
        return std::nullopt;
    QByteArray result(value);
    curl_free(value);
    return result;
}

} // namespace inet
