/*
 * Builds and tears down a download, computes its progress figures, resets it, and guards access to
 * its section list and to the fields workers write. Progress figures are summed over the section
 * list under the sections lock; only GetDownloadedSizeInRun, for the run's own workers, reads the
 * list without it. Fields under m_csFields are copied in and out while the lock is held. Setting
 * the download URL or the local file name then posts to CDownloadKeyWatch after the lock is
 * released. Reset and the destructor both drop the sections and close the session, and Reset does
 * nothing while a run is going.
 */
#include "engine/HttpDownloader.h"

#include "engine/DownloadKeyWatch.h"
#include "engine/DownloadOwner.h"
#include "engine/HttpAnswer.h"
#include "engine/InvalidArgException.h"
#include "engine/OwnFiles.h"
#include "platform/RemoveFile.h"


#include <algorithm>
#include <limits>

namespace {

// The constructor rejects any folder shorter than this, such as a one-unit "a".
constexpr qsizetype kMinFolderLength = 2;

// Bytes a section has brought in, counted from its first byte: initial 1000 and start 1500 give
// 500.
uint64_t BroughtIn(const CSection& section)
{
    const uint64_t start = section.m_nRangeStart;
    // A damaged stub may put the start before the section's first byte.
    return start > section.m_nRangeStartInitial ? start - section.m_nRangeStartInitial : 0;
}

// Takes no lock itself: GetDownloadedSize locks first, while the run's workers call it bare.
uint64_t SumDownloaded(const CHttpDownloader::SectionList& sections)
{
    uint64_t sum = 0;
    for (const auto& section : sections)
        sum += BroughtIn(*section);
    return sum;
}

// The sum of one figure over the working sections; the caller locks the sections.
uint64_t SumWorking(const CHttpDownloader::SectionList& sections, RelaxedAtomic<uint32_t> CSection::*figure)
{
    uint64_t sum = 0;
    for (const auto& section : sections) {
        // Only working sections count. Each figure is loaded as 32 bits and summed in 64 bits, so
        // the total does not wrap.
        if (section->m_bIsWorking)
            sum += uint32_t((*section).*figure);
    }
    return sum;
}

// A sum shown as 32 bits stops at their largest value rather than wrapping around.
uint32_t Saturated(uint64_t sum)
{
    // For example, a sum of 5,000,000,000 shows as 4294967295.
    return uint32_t(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
}

} // namespace

CHttpDownloader::CHttpDownloader(QStringView url, QStringView folder, CDownloadOwner* owner)
{
    Init();
    m_strUrl = url.toString();
    m_strDownloadLocation = folder.toString();
    m_pOwner = owner;
    // The fields are set before this check. A throw destroys what Init made without running the
    // destructor, so the owner is not told of the object's end.
    if (folder.size() < kMinFolderLength || folder.endsWith(u'/'))
        throw CInvalidArgException("download folder too short or ending in \"/\"");
}

// The members' initialisers give every other field its initial value.
void CHttpDownloader::Init()
{
    m_timeAdded = GetLocalTime();
    m_pError = std::make_unique<CDownloadError>();
    m_pTerminateEvent = std::make_unique<ManualResetEvent>();
}

CHttpDownloader::~CHttpDownloader()
{
    // The owner is told first, before the session is closed and the sections are freed.
    if (m_pOwner)
        m_pOwner->OnDownloadDestroyed();
    CloseSession();
    DeleteSections();
    m_pError.reset();
    m_pTerminateEvent.reset();
}

uint64_t CHttpDownloader::GetDownloadedSize() const
{
    const auto lock = LockSections();
    return SumDownloaded(m_sections);
}

uint64_t CHttpDownloader::GetDownloadedSizeInRun() const
{
    return SumDownloaded(m_sections);
}

uint32_t CHttpDownloader::GetTransferSize() const
{
    // Outside Transferring this returns 0 without taking the sections lock.
    if (m_nState != Transferring)
        return 0;
    const auto lock = LockSections();
    return Saturated(SumWorking(m_sections, &CSection::m_nTransferSize));
}

uint32_t CHttpDownloader::GetTransferRate() const
{
    const auto lock = LockSections();
    return Saturated(SumWorking(m_sections, &CSection::m_nTransferRate));
}

bool CHttpDownloader::GetRemainingTime(uint64_t* remaining) const
{
    if (!remaining)
        throw CInvalidArgException("GetRemainingTime: null output");
    // The size is loaded once, so the test and the subtraction below use the same value.
    const uint64_t size = m_nFileSize;
    if (m_nState != Transferring || !m_bGotFileSize || size == 0)
        return false;
    uint64_t downloaded = 0;
    uint64_t rate = 0;
    {
        const auto lock = LockSections();
        downloaded = SumDownloaded(m_sections);
        rate = SumWorking(m_sections, &CSection::m_nTransferRate);
    }
    // A rate of 0 means no working section delivers, so there is no estimate rather than a
    // division by zero.
    if (rate == 0)
        return false;
    // A section without a known end may read past the size.
    const uint64_t seconds = downloaded >= size ? 0 : (size - downloaded) / rate;
    // The cap keeps the multiplication from overflowing. For example, size 10,000,000, downloaded
    // 4,000,000 and rate 100,000 give 60 seconds, or 600,000,000 units of 100 ns.
    constexpr uint64_t kMaxSeconds = std::numeric_limits<uint64_t>::max() / kFileTimeTicksPerSecond;
    *remaining = std::min(seconds, kMaxSeconds) * kFileTimeTicksPerSecond;
    return true;
}

bool CHttpDownloader::IsResumable() const
{
    // Resuming needs both range support and a known size.
    return m_bAcceptRanges && m_bGotFileSize;
}

void CHttpDownloader::Reset()
{
    // During a run this returns silently, changing nothing.
    if (m_bIsRunning)
        return;
    // The path is taken from the fields before they are cleared below; an empty result removes
    // nothing.
    const QString ownFile = OwnFilePath(GetLocalFileName(), m_strDownloadLocation, GetFileTitle());
    if (!ownFile.isEmpty())
        RemoveFile(ownFile);
    m_nState = NeedToPrepare;
    m_bResourceChanged = false;
    m_bGotFileSize = 0;
    m_nFileSize = 0;
    m_bAcceptRanges = 0;
    m_nDownloadStartingTime = 0;
    m_nWholeDownloadTime = 0;
    {
        std::lock_guard lock(m_csFields);
        m_strFileTitle.clear();
        m_strLocalFileName.clear();
        m_strDownloadUrl.clear();
        m_strETag.clear();
    }
    // Listeners learn of the now-empty download URL and local file name, after m_csFields is
    // released.
    CDownloadKeyWatch::Post(NoticeId());
    if (m_pOwner)
        m_pOwner->OnDownloadWoken();
    m_pError->Clear();
    DeleteSections();
    CloseSession();
    // The terminate event is cleared last, after the session is closed, so the next run does not
    // begin as stopped.
    m_pTerminateEvent->reset();
}

void CHttpDownloader::DeleteSections()
{
    // The list is swapped out under the lock. The sections are destroyed when old goes out of
    // scope, after the lock is released.
    SectionList old;
    {
        const auto lock = LockSections();
        old.swap(m_sections);
    }
}

void CHttpDownloader::AppendSection(std::unique_ptr<CSection> section)
{
    const auto lock = LockSections();
    m_sections.push_back(std::move(section));
}

CHttpDownloader::SectionsLock CHttpDownloader::LockSections() const
{
    return SectionsLock(m_csSections);
}

const CHttpDownloader::SectionList& CHttpDownloader::GetSections(const SectionsLock& held) const
{
    // Both conditions are needed: the lock must be on this download's mutex and must hold it now.
    if (held.mutex() != &m_csSections || !held.owns_lock())
        throw CInvalidArgException("GetSections: the sections lock is not held");
    return m_sections;
}

int CHttpDownloader::GetSectionCount() const
{
    const auto lock = LockSections();
    return int(m_sections.size());
}

void CHttpDownloader::SetUrl(const QString& url)
{
    // A call during a run is ignored without any sign.
    if (!m_bIsRunning)
        m_strUrl = url;
}

void CHttpDownloader::SetDownloadLocation(const QString& folder)
{
    if (!m_bIsRunning)
        m_strDownloadLocation = folder;
}

QString CHttpDownloader::GetDownloadUrl() const
{
    std::lock_guard lock(m_csFields);
    return m_strDownloadUrl;
}

void CHttpDownloader::SetDownloadUrl(const QString& url)
{
    {
        std::lock_guard lock(m_csFields);
        m_strDownloadUrl = url;
    }
    // The notice is posted after m_csFields is released.
    CDownloadKeyWatch::Post(NoticeId());
}

QString CHttpDownloader::GetFileTitle() const
{
    std::lock_guard lock(m_csFields);
    return m_strFileTitle;
}

void CHttpDownloader::SetFileTitle(const QString& title)
{
    std::lock_guard lock(m_csFields);
    m_strFileTitle = title;
}

QString CHttpDownloader::GetLocalFileName() const
{
    std::lock_guard lock(m_csFields);
    return m_strLocalFileName;
}

void CHttpDownloader::SetLocalFileName(const QString& path)
{
    {
        std::lock_guard lock(m_csFields);
        m_strLocalFileName = path;
    }
    CDownloadKeyWatch::Post(NoticeId());
}

SYSTEMTIME CHttpDownloader::GetLastModified() const
{
    std::lock_guard lock(m_csFields);
    return m_timeLastModified;
}

void CHttpDownloader::SetLastModified(const SYSTEMTIME& time)
{
    std::lock_guard lock(m_csFields);
    m_timeLastModified = time;
}

QString CHttpDownloader::GetETag() const
{
    std::lock_guard lock(m_csFields);
    return m_strETag;
}

void CHttpDownloader::SetETag(const QString& etag)
{
    std::lock_guard lock(m_csFields);
    m_strETag = etag;
}

// The test and the keeping are one step, so that two sections whose answers
// come at once cannot each keep a different one.
CHttpDownloader::ValidatorMatch CHttpDownloader::MatchETag(const QString& etag, bool keepFirst)
{
    std::lock_guard lock(m_csFields);
    // An empty ETag counts as none from the server. With keepFirst false the caller still gets
    // First, but nothing is stored. If "abc" was kept, a later "abd" gives Other.
    if (m_strETag.isEmpty()) {
        if (keepFirst)
            m_strETag = etag;
        return ValidatorMatch::First;
    }
    return m_strETag == etag ? ValidatorMatch::Same : ValidatorMatch::Other;
}

// A recorded time that did not come from the server (the clock's, or none) is
// no validator.
CHttpDownloader::ValidatorMatch CHttpDownloader::MatchLastModified(const SYSTEMTIME& time, bool keepFirst)
{
    std::lock_guard lock(m_csFields);
    if (!IsServerLastModified(m_timeLastModified)) {
        if (keepFirst)
            m_timeLastModified = time;
        return ValidatorMatch::First;
    }
    return SystemTimeEqual(time, m_timeLastModified) ? ValidatorMatch::Same : ValidatorMatch::Other;
}

CHttpDownloader::RequestOptions CHttpDownloader::GetRequestOptions() const
{
    std::lock_guard lock(m_csFields);
    // All five options are copied under one lock, so a request never mixes old and new values.
    return {m_nAccessType, m_bUseAuthorization, m_strUserName, m_strPassword, m_strReferer};
}

void CHttpDownloader::SetAuthorization(bool use, const QString& userName, const QString& password)
{
    std::lock_guard lock(m_csFields);
    // Stored as 1 or 0. When use is false the earlier names stay.
    m_bUseAuthorization = use ? 1 : 0;
    if (use) {
        m_strUserName = userName;
        m_strPassword = password;
    }
}

void CHttpDownloader::SetAccessType(int32_t accessType)
{
    std::lock_guard lock(m_csFields);
    m_nAccessType = accessType;
}

void CHttpDownloader::SetReferer(const QString& referer)
{
    std::lock_guard lock(m_csFields);
    m_strReferer = referer;
}

void CHttpDownloader::CloseSession()
{
    // The exchange takes the handle and leaves null in one step, so two callers cannot close the
    // same handle.
    if (inet::HINTERNET session = m_hSession.exchange(nullptr))
        inet::InternetCloseHandle(session);
}
