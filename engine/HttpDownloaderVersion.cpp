#include "engine/HttpDownloader.h"

#include "engine/ContentRange.h"
#include "engine/HttpAnswer.h"
#include "engine/QueryInfoString.h"
#include "engine/Url.h"
#include "platform/PosixFile.h"

#include <algorithm>
#include <cerrno>

using namespace inet;

namespace {

constexpr DWORD kReadSize = 16 * 1024;

// An answer to the range of held bytes that starts where asked with the file's
// size, or one of the whole file (a server that ignores ranges); anything else
// is of another version. lands: where the body's first byte lies in the file.
bool IsSameFile(HINTERNET request, int32_t status, uint64_t first, uint64_t fileSize, uint64_t& lands)
{
    if (status == 206) {
        QString text;
        ContentRange range;
        lands = first;
        return QueryInfoString(request, HTTP_QUERY_CONTENT_RANGE, text) && ParseContentRange(text, range)
            && range.first == first && (!range.total || *range.total == fileSize);
    }
    uint64_t length = 0;
    lands = 0;
    return !QueryContentLength(request, length) || length == fileSize;
}

// Up to wanted bytes of the body from offset first of the file on, the body's
// first byte lying at lands; false when a read fails.
bool ReadFrom(HINTERNET request, uint64_t lands, uint64_t first, qsizetype wanted, QByteArray& bytes)
{
    char buffer[kReadSize];
    uint64_t at = lands;
    while (bytes.size() < wanted) {
        DWORD read = 0;
        if (!InternetReadFile(request, buffer, kReadSize, &read))
            return false;
        if (read == 0)
            return true;
        const uint64_t end = at + read;
        if (end > first) {
            const uint64_t from = std::max(at, first);
            const qsizetype take = std::min<qsizetype>(qsizetype(end - from), wanted - bytes.size());
            bytes.append(buffer + (from - at), take);
        }
        at = end;
    }
    return true;
}

} // namespace

void CHttpDownloader::MarkResourceChanged(CDownloadError& error)
{
    error.SetError(TextId::BadContentLength, TextId::ResourceChanged);
    m_bResourceChanged = true;
    m_pTerminateEvent->set();
}

void CHttpDownloader::AdoptAnswer(const PreparedAnswer& answer)
{
    SetDownloadUrl(answer.url);
    SetETag(answer.etag);
    SetLastModified(answer.modified);
}

// The first bytes the download brought in, up to CSection::kOverlapSize: the
// lowest offset held, so that a server that ignores ranges sends the least
// before them. The run's own workers read the sections without the lock.
bool CHttpDownloader::HeldBytes(uint64_t& first, uint64_t& count) const
{
    for (const auto& section : m_sections) {
        const uint64_t start = section->m_nRangeStart;
        if (start > section->m_nRangeStartInitial && start <= section->m_nRangeEnd + 1) {
            first = section->m_nRangeStartInitial;
            count = std::min(CSection::kOverlapSize, start - first);
            return true;
        }
    }
    return false;
}

StepResult CHttpDownloader::ProveVersion(const QString& url, CDownloadError& error)
{
    // Without ranges the body is taken from its first byte again: nothing mixes.
    uint64_t first = 0;
    uint64_t count = 0;
    if (!IsResumable() || !HeldBytes(first, count))
        return StepOk;
    QByteArray onDisk(qsizetype(count), Qt::Uninitialized);
    {
        PosixFile file;
        size_t done = 0;
        int failure = file.open(GetLocalFileName(), PosixFile::Access::ReadOnly);
        if (!failure)
            failure = file.readAt(onDisk.data(), size_t(count), first, &done);
        // A partial file that is gone holds nothing to mix with: the sections
        // cannot open it either, and the run's end prepares the download anew.
        if (failure == ENOENT)
            return StepOk;
        if (failure) {
            error.SetSystemError(TextId::ReadFailed, failure);
            return StepFailed;
        }
        onDisk.truncate(qsizetype(done));
    }
    CUrl parts;
    HINTERNET connect = nullptr;
    HINTERNET request = nullptr;
    StepResult result = OpenRequest(false, url, parts, connect, request, &error);
    if (result != StepOk)
        return result;
    const QString range = u"Range: bytes=%1-%2\r\n"_qs.arg(first).arg(first + count - 1);
    HttpAddRequestHeadersW(request, reinterpret_cast<const char16_t*>(range.utf16()), DWORD(range.size()),
                           HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
    int32_t status = 0;
    result = SendRequestAndQueryStatus(connect, request, status, &error);
    if (result != StepOk)
        return result;
    uint64_t lands = 0;
    QByteArray served;
    if (status == 416 || ((status == 200 || status == 206) && !IsSameFile(request, status, first, m_nFileSize, lands))) {
        MarkResourceChanged(error);
        result = StepFailed;
    } else if (status != 200 && status != 206) {
        error.SetError(TextId::TransferFailed, StatusCodeDetail(status));
        result = status == 503 || status == 429 ? StepRetry : StepFailed;
    } else if (!ReadFrom(request, lands, first, onDisk.size(), served)) {
        result = InternetFailure(TextId::ReceiveFailed, StepRetry, &error);
    } else if (served.isEmpty() && !onDisk.isEmpty()) {
        error.SetInternetError(TextId::ReceiveFailed, ERROR_INTERNET_CONNECTION_ABORTED);
        result = StepRetry;
    } else if (!onDisk.startsWith(served)) {
        // A server that sends fewer bytes than asked proves what it sends.
        MarkResourceChanged(error);
        result = StepFailed;
    }
    CloseRequest(connect, request);
    return result;
}

std::optional<StepResult> CHttpDownloader::PrepareAgainAfterRefusal(const QString& refusedUrl, CDownloadError& error)
{
    std::lock_guard lock(m_csPrepareAgain);
    // Another section found the new URL meanwhile.
    if (GetDownloadUrl() != refusedUrl)
        return StepOk;
    if (m_bPreparedAgain)
        return std::nullopt;
    m_bPreparedAgain = true;
    PreparedAnswer answer;
    CDownloadError asked;
    StepResult result = PrepareAgain(asked, answer);
    const bool sameValidators = (IsStrongETag(answer.etag) && answer.etag == GetETag())
        || (IsServerLastModified(answer.modified) && SystemTimeEqual(answer.modified, GetLastModified()));
    if (result == StepOk && !sameValidators)
        result = ProveVersion(answer.url, asked);
    if (result == StepOk)
        AdoptAnswer(answer);
    // A network failure did not ask: the next refusal may.
    if (result == StepRetry)
        m_bPreparedAgain = false;
    if (result == StepOk || result == StepStopped)
        return result;
    // Short of a changed file, the section's own refusal says best what went wrong.
    if (!m_bResourceChanged)
        return std::nullopt;
    error.CopyFrom(asked);
    return StepFailed;
}
