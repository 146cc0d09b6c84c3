#pragma once

#include "engine/HttpDownloader.h"

// Puts a download where a test (or the list bench) needs it without a run: each
// call sets one field as a run, or a loaded list, would have left it. The
// download's own setters serve for what the user changes (description, options).
class DownloadBuilder
{
public:
    explicit DownloadBuilder(CHttpDownloader& download) : m_download(download) {}

    DownloadBuilder& SetState(int32_t state)
    {
        m_download.m_nState = state;
        return *this;
    }
    DownloadBuilder& SetRunning(bool running)
    {
        m_download.m_bIsRunning = running ? 1 : 0;
        return *this;
    }
    DownloadBuilder& SetGotFileSize(int32_t got)
    {
        m_download.m_bGotFileSize = got;
        return *this;
    }
    DownloadBuilder& SetFileSize(uint64_t size)
    {
        m_download.m_nFileSize = size;
        return *this;
    }
    // A size the server reported.
    DownloadBuilder& SetKnownSize(uint64_t size) { return SetGotFileSize(1).SetFileSize(size); }
    DownloadBuilder& SetAcceptRanges(int32_t accept)
    {
        m_download.m_bAcceptRanges = accept;
        return *this;
    }
    DownloadBuilder& SetAllocated(uint64_t allocated)
    {
        m_download.m_nAllocated = allocated;
        return *this;
    }
    DownloadBuilder& SetLastStubWrittenSize(uint64_t size)
    {
        m_download.m_nLastStubWrittenSize = size;
        return *this;
    }
    DownloadBuilder& SetDownloadStartingTime(FILETIME time)
    {
        m_download.m_nDownloadStartingTime = time;
        return *this;
    }
    DownloadBuilder& SetWholeDownloadTime(uint64_t ticks)
    {
        m_download.m_nWholeDownloadTime = ticks;
        return *this;
    }
    DownloadBuilder& SetTimeAdded(const SYSTEMTIME& time)
    {
        m_download.m_timeAdded = time;
        return *this;
    }
    // Also during a run, which the download's own setters refuse.
    DownloadBuilder& SetUrl(const QString& url)
    {
        m_download.m_strUrl = url;
        return *this;
    }
    DownloadBuilder& SetDownloadLocation(const QString& folder)
    {
        m_download.m_strDownloadLocation = folder;
        return *this;
    }
    // The stored value as it stands, which SetAuthorization reduces to 0 or 1.
    DownloadBuilder& SetUseAuthorization(int32_t use)
    {
        std::lock_guard lock(m_download.m_csFields);
        m_download.m_bUseAuthorization = use;
        return *this;
    }
    DownloadBuilder& SetOwner(CDownloadOwner* owner)
    {
        m_download.m_pOwner = owner;
        return *this;
    }
    // As a pause request, or a failed section, sets it.
    DownloadBuilder& SetTerminateEvent()
    {
        m_download.m_pTerminateEvent->set();
        return *this;
    }

    CDownloadError& Error() { return *m_download.m_pError; }
    std::mutex& StubLock() { return m_download.m_csStub; }

private:
    CHttpDownloader& m_download;
};

// The section at index, read under the sections lock; it stays until a new
// preparation replaces the sections.
inline const CSection& SectionAt(const CHttpDownloader& download, size_t index)
{
    const auto lock = download.LockSections();
    return *download.GetSections(lock).at(index);
}
