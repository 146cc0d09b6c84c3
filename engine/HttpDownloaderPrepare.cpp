#include "engine/HttpDownloader.h"

#include "engine/ContentDisposition.h"
#include "engine/HttpAnswer.h"
#include "engine/QueryInfoString.h"
#include "engine/ResolveUrl.h"
#include "engine/SafeFileName.h"
#include "engine/Setting.h"
#include "engine/Url.h"
#include "platform/ParseUrl.h"

#include <QUrl>

using namespace inet;

namespace {

// One rule for redirects, whoever follows them: this loop, which sees every hop
// when HandleRedirectInternally is on, and the HTTP layer, which follows them
// itself when it is off (platform/inet/Inet.h), both follow 301, 302, 303, 307
// and 308, at most inet::kMaxRedirects hops. To a GET, 303 means what 302 does.
constexpr QStringView kByteRanges = u"bytes";
const QString kUntitled = u"Untitled"_qs;

bool IsAnswer(int32_t status)
{
    return status == 200 || status == 206;
}

bool IsRedirect(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The first name Content-Disposition offers that makes a safe one; empty when none.
QString OfferedFileName(HINTERNET request)
{
    QString header;
    if (!QueryInfoString(request, HTTP_QUERY_CONTENT_DISPOSITION, header))
        return {};
    for (const QString& offered : DispositionFileNames(header)) {
        QString name = SafeFileName(offered);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// Where the answer came from, the redirects that the layer followed included:
// the URL that every section of the run asks. The URL requested when the layer
// followed none (kept as written), cannot tell, or gives one that a list record
// cannot hold.
QString AnsweredUrl(HINTERNET request, const QString& requested)
{
    QString answered;
    CUrl parts;
    if (!QueryOptionString(request, INTERNET_OPTION_URL, answered) || QUrl(answered) == QUrl(requested)
        || answered.size() > CHttpDownloader::kMaxStoredTextLength
        || !ParseUrl(answered, parts.m_nServiceType, parts.m_strServer, parts.m_strObject, parts.m_nPort))
        return requested;
    return answered;
}

// A name the server gives wins over one already chosen; either way it must be
// safe to create in the download folder.
QString ChooseTitle(const QString& chosen, HINTERNET request, const CUrl& answered)
{
    const QString offered = OfferedFileName(request);
    if (!offered.isEmpty())
        return offered;
    if (!chosen.isEmpty())
        return chosen;
    const QString fromUrl = SafeFileName(answered.GetDecodedFileName());
    return fromUrl.isEmpty() ? kUntitled : fromUrl;
}

bool AcceptsRanges(HINTERNET request)
{
    QString value;
    return QueryInfoString(request, HTTP_QUERY_ACCEPT_RANGES, value)
        && value.compare(kByteRanges, Qt::CaseInsensitive) == 0;
}

SYSTEMTIME LastModified(HINTERNET request)
{
    SYSTEMTIME time;
    return QueryLastModified(request, time) ? time : ClockLastModified();
}

bool RefuseHtml(CDownloadError& error, HINTERNET request)
{
    if (!Setting(&CAppSettingsBase::StopIfHtmlContentReturned) || !IsHtmlAnswer(request))
        return false;
    error.SetError(TextId::HtmlReturned, TextId::None);
    return true;
}

// A later run's answer: the file must have the size of the one on disk; which
// version it is, the bytes tell (ProveVersion), not the validators a former run
// recorded, which another mirror gives otherwise for the same bytes.
StepResult TakeAnswerAgain(CHttpDownloader& download, CDownloadError& error, const QString& url,
                           HINTERNET request, CHttpDownloader::PreparedAnswer& answer)
{
    if (RefuseHtml(error, request))
        return StepFailed;
    uint64_t size = 0;
    if (download.GetGotFileSize() && QueryContentLength(request, size) && size != download.GetFileSize()) {
        download.MarkResourceChanged(error);
        return StepFailed;
    }
    answer.url = AnsweredUrl(request, url);
    answer.etag = QueryETag(request);
    answer.modified = LastModified(request);
    return StepOk;
}

// On StepOk, url is the next one to request.
StepResult FollowRedirect(CHttpDownloader& download, CDownloadError& error, HINTERNET request,
                          int& redirectsLeft, QString& url)
{
    if (redirectsLeft == 0) {
        error.SetError(TextId::PrepareFailed, TextId::TooManyRedirects);
        return StepFailed;
    }
    QString location;
    if (!QueryInfoString(request, HTTP_QUERY_LOCATION, location))
        return download.InternetFailure(TextId::LocationQueryFailed, StepRetry, &error);
    QString next = ResolveUrl(url, location);
    // Stored, it would make the download list unreadable.
    if (next.size() > CHttpDownloader::kMaxStoredTextLength) {
        error.SetError(TextId::PrepareFailed, TextId::UrlTooLong);
        return StepFailed;
    }
    url = std::move(next);
    --redirectsLeft;
    return StepOk;
}

StepResult RefuseStatus(CDownloadError& error, int32_t status)
{
    error.SetError(TextId::PrepareFailed, StatusCodeDetail(status));
    return StepFailed;
}

// Asks the URL as entered, following redirects, and hands the answer (200 or
// 206) to take with the URL that was requested for it. Failures go to error.
template <class Take>
StepResult AskEnteredUrl(CHttpDownloader& download, CDownloadError& error, Take take)
{
    QString url = download.GetUrl();
    int redirectsLeft = kMaxRedirects;
    for (;;) {
        if (download.IsTerminateEventSet())
            return StepStopped;
        CUrl parts;
        HINTERNET connect = nullptr;
        HINTERNET request = nullptr;
        StepResult result = download.OpenRequest(true, url, parts, connect, request, &error);
        if (result != StepOk)
            return result;
        int32_t status = 0;
        result = download.SendRequestAndQueryStatus(connect, request, status, &error);
        if (result != StepOk)
            return result;
        const bool redirect = IsRedirect(status);
        result = IsAnswer(status) ? take(url, request)
            : redirect            ? FollowRedirect(download, error, request, redirectsLeft, url)
                                  : RefuseStatus(error, status);
        // The body is never read.
        CHttpDownloader::CloseRequest(connect, request);
        if (result != StepOk || !redirect)
            return result;
    }
}

} // namespace

StepResult CHttpDownloader::TakeAnswer(const QString& url, HINTERNET request)
{
    const QString answered = AnsweredUrl(request, url);
    SetDownloadUrl(answered);
    if (RefuseHtml(*m_pError, request))
        return StepFailed;
    CUrl parts;
    ParseUrl(answered, parts.m_nServiceType, parts.m_strServer, parts.m_strObject, parts.m_nPort);
    SetFileTitle(ChooseTitle(GetFileTitle(), request, parts));
    m_bAcceptRanges = AcceptsRanges(request);
    uint64_t size = 0;
    m_bGotFileSize = QueryContentLength(request, size);
    m_nFileSize = size;
    SetLastModified(LastModified(request));
    SetETag(QueryETag(request));
    return StepOk;
}

StepResult CHttpDownloader::Prepare()
{
    return AskEnteredUrl(*this, *m_pError,
                         [this](const QString& url, HINTERNET request) { return TakeAnswer(url, request); });
}

StepResult CHttpDownloader::PrepareAgain(CDownloadError& error, PreparedAnswer& answer)
{
    return AskEnteredUrl(*this, error, [&](const QString& url, HINTERNET request) {
        return TakeAnswerAgain(*this, error, url, request, answer);
    });
}
