#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <memory>
#include <optional>

namespace inet {

struct CurlUrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// A libcurl URL handle, the parser libcurl itself reads URLs with.
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// The part as libcurl gives it, or empty when the URL has none.
std::optional<QByteArray> CurlUrlPart(CURLU* url, CURLUPart which, unsigned flags = 0);

} // namespace inet
