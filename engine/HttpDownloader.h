#pragma once

#include "engine/DownloadError.h"
#include "engine/DownloadState.h"
#include "engine/OrderedAtomic.h"
#include "engine/Section.h"
#include "engine/StepResult.h"
#include "engine/WriteQueue.h"
#include "platform/ManualResetEvent.h"
#include "platform/SystemTime.h"
#include "platform/inet/Inet.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;
class CDownloadOwner;
class CUrl;
struct DownloadStub;
struct DownloadStubSection;
class PosixFile;

// One download: what it fetches and where to, what the server reported, and the
// state of its current run. Worker threads change it during a run while the user
// interface reads it, so its fields are reached only through calls that keep
// to the rule each one needs (see the groups below). Its own member functions,
// and its sections', are the run's code and use the fields directly.
class CHttpDownloader
{
public:
    using SectionList = std::vector<std::unique_ptr<CSection>>;

    // A null url gives an empty URL. Throws CInvalidArgException for a folder of
    // fewer than two units or one that ends in "/".
    CHttpDownloader(QStringView url, QStringView folder, CDownloadOwner* owner);
    // Tells its owner that it goes. Never called during a run.
    virtual ~CHttpDownloader();
    CHttpDownloader(const CHttpDownloader&) = delete;
    CHttpDownloader& operator=(const CHttpDownloader&) = delete;

    // Progress, for any thread.
    uint64_t GetDownloadedSize() const;
    // The read buffers now in use; 0 unless Transferring.
    uint32_t GetTransferSize() const;
    // Bytes per second of the working sections.
    uint32_t GetTransferRate() const;
    // 100-ns units. False, with *remaining untouched, unless Transferring with a
    // known size and some working section's rate. Throws CInvalidArgException
    // for a null pointer.
    bool GetRemainingTime(uint64_t* remaining) const;
    bool IsResumable() const;

    // What the server reported and how far the run has come: atomics that the
    // workers store, loaded here without a lock, since the list reads those of
    // every row on each refresh. Flags keep the value they were stored with.
    int32_t GetState() const { return m_nState; }
    bool IsRunning() const { return m_bIsRunning != 0; }
    int32_t GetGotFileSize() const { return m_bGotFileSize; }
    uint64_t GetFileSize() const { return m_nFileSize; }
    int32_t GetAcceptRanges() const { return m_bAcceptRanges; }
    uint64_t GetAllocated() const { return m_nAllocated; }
    FILETIME GetDownloadStartingTime() const { return m_nDownloadStartingTime; }
    uint64_t GetWholeDownloadTime() const { return m_nWholeDownloadTime; } // 100-ns units
    uint64_t GetLastStubWrittenSize() const { return m_nLastStubWrittenSize; }
    inet::HINTERNET GetSession() const { return m_hSession; }
    int32_t GetThreadsDone() const { return m_nThreadsDone.load(); }
    int32_t GetThreadsRunning() const { return m_nThreadsRunning.load(); }
    int32_t GetThreadsFailed() const { return m_nThreadsFailed.load(); }
    bool IsTerminateEventSet() const { return m_pTerminateEvent->isSet(); }
    // Set by Start before the run's first worker exists.
    int32_t GetJustGetInfo() const { return m_bJustGetInfo; }
    // The error record takes its own lock.
    const CDownloadError& GetError() const { return *m_pError; }

    // Back to NeedToPrepare, discarding what was downloaded; nothing while running.
    void Reset();

    // Sections. A new preparation replaces them, so everyone but the run's own
    // workers reads them under their lock.
    using SectionsLock = std::unique_lock<std::mutex>;
    void DeleteSections();
    void AppendSection(std::unique_ptr<CSection> section);
    [[nodiscard]] SectionsLock LockSections() const;
    // In index order, for the holder of a lock that LockSections gave; throws
    // CInvalidArgException for any other.
    const SectionList& GetSections(const SectionsLock& held) const;
    int GetSectionCount() const;

    // Who holds the download, and what its owner chose: the URL, the folder and
    // the time it was added. Workers read the URL and the folder without a lock,
    // so they change only between runs: their setters do nothing during one.
    CDownloadOwner* GetOwner() const { return m_pOwner; } // not owned
    const SYSTEMTIME& GetTimeAdded() const { return m_timeAdded; } // local
    const QString& GetUrl() const { return m_strUrl; } // as the user entered it
    void SetUrl(const QString& url);
    // At least two units, no trailing "/".
    const QString& GetDownloadLocation() const { return m_strDownloadLocation; }
    // The caller keeps the folder rule of the constructor.
    void SetDownloadLocation(const QString& folder);
    // The owner's alone: no worker reads it.
    const QString& GetDescription() const { return m_strDescription; }
    void SetDescription(const QString& description) { m_strDescription = description; }

    // The fields that workers write during a run, copied under m_csFields. A new
    // download URL or local file name (also by Reset) is told to CDownloadKeyWatch.
    QString GetDownloadUrl() const;
    void SetDownloadUrl(const QString& url);
    QString GetFileTitle() const;
    void SetFileTitle(const QString& title);
    QString GetLocalFileName() const;
    void SetLocalFileName(const QString& path);
    SYSTEMTIME GetLastModified() const;
    void SetLastModified(const SYSTEMTIME& time);

    // The validators that tell one version of the file from another. The ETag
    // lives only in memory, from the preparing answer or the first partial
    // answer that gives one; the Last-Modified time is the one recorded above.
    enum class ValidatorMatch
    {
        First,  // the download held none from the server; kept when asked to
        Same,
        Other,
    };
    QString GetETag() const;
    void SetETag(const QString& etag);
    ValidatorMatch MatchETag(const QString& etag, bool keepFirst);
    ValidatorMatch MatchLastModified(const SYSTEMTIME& time, bool keepFirst);

    // The options that workers read while the user may change them, copied in
    // and out under m_csFields. The connection type is also an atomic, so that
    // the list reads it without the lock.
    struct RequestOptions
    {
        int32_t accessType = Preconfig;
        int32_t useAuthorization = 0; // nonzero: send the names; kept as stored
        QString userName;
        QString password;
        QString referer;
    };
    // The options of one request, copied together.
    RequestOptions GetRequestOptions() const;
    int32_t GetAccessType() const { return m_nAccessType; }
    // The names are replaced only when authorization is used; otherwise they stay.
    void SetAuthorization(bool use, const QString& userName, const QString& password);
    void SetAccessType(int32_t accessType);
    void SetReferer(const QString& referer);

    // Partial file, stub and finishing; list record.
    // The longest text a list record may hold; every producer keeps within it.
    static constexpr qsizetype kMaxStoredTextLength = 2083;
    // Reads one list record. Throws CArchiveException when the record is cut
    // short or a text count lies outside 0 to kMaxStoredTextLength; a partial
    // file that cannot be used is recorded in the error record instead.
    CHttpDownloader(BinaryReader& archive, CDownloadOwner* owner);
    // A paused download from a partial file alone. Throws CInvalidArgException
    // for a null path or one without "/", and what ReadDownloadStub throws;
    // CHttpDownloaderException also for a stub without a usable URL.
    CHttpDownloader(const QString& partialFile, CDownloadOwner* owner);
    // Appends the list record. Throws CArchiveException, writing nothing, when a
    // text is longer than any list record may hold.
    void Serialize(BinaryWriter& archive) const;
    // StepOk, StepStopped or StepFailed.
    StepResult AllocateFile();
    // Writes the stub behind the data through file; the caller holds the stub
    // lock (or runs alone). 0 or the errno of the failed write, which it does not record.
    int WriteDownloadStub(PosixFile& file) const;
    // At exit: takes the stub lock and keeps it for good, so that the process
    // ends with no stub half written. False when the deadline came first.
    bool HoldStubLockUntil(std::chrono::steady_clock::time_point deadline);
    // StepOk or StepFailed. A stop or a failure at any step leaves a partial
    // file with its stub, or one marked complete, which only needs the rename.
    StepResult Finish();
    // How finishing renames; tests put a failing or stopping rename here, null
    // restores RenameNoReplace.
    using RenameFunction = int (*)(const QString& from, const QString& to);
    static void SetRenameForTest(RenameFunction rename);

    // Session and request; preparing.
    // A layer call that fails while the terminate event is set gives StepStopped
    // and records no error.
    // StepOk or StepFailed; closes a session that is still open first.
    StepResult OpenSession();
    // Failures go to error, or to the download's record when it is null: a
    // section records its own, which no other section clears meanwhile.
    // Connect and request handles for a GET of url, parsed into urlParts. The
    // preparing step allows the no-auto-redirect flag, the section transfer does
    // not. On any result but StepOk no handle is left open; the terminate event
    // cancels the request's waits. The download's credentials go only to the
    // origin of the URL as entered, the proxy credentials only to the session's proxy.
    StepResult OpenRequest(bool allowNoAutoRedirect, const QString& url, CUrl& urlParts,
                           inet::HINTERNET& hConnect, inet::HINTERNET& hRequest, CDownloadError* error = nullptr);
    // Sends an opened request and reads its status code; on a failure both
    // handles are closed.
    StepResult SendRequestAndQueryStatus(inet::HINTERNET& hConnect, inet::HINTERNET& hRequest,
                                         int32_t& status, CDownloadError* error = nullptr);
    // The request handle first, then the connect handle; both become null.
    static void CloseRequest(inet::HINTERNET& hConnect, inet::HINTERNET& hRequest);
    // Records the layer's last error under messageId and gives result.
    StepResult InternetFailure(TextId messageId, StepResult result, CDownloadError* error = nullptr);
    // Follows redirects and learns the download URL, title, size, resume support
    // and last-modified time, without reading a body.
    StepResult Prepare();

    // Proving which version of the file a run continues.
    // What asking the URL as entered again gave: where the answer came from and
    // its validators, which the run's requests then carry.
    struct PreparedAnswer
    {
        QString url;
        QString etag;
        SYSTEMTIME modified;
    };
    // Asks the URL as entered again for a download that holds a file of its
    // size already; an answer of another size is a changed resource. Changes
    // nothing in the download but through a failure's error.
    StepResult PrepareAgain(CDownloadError& error, PreparedAnswer& answer);
    // Asks url for bytes the partial file holds already and compares them:
    // another version fails as a changed resource. StepOk also when nothing is
    // held, or the download is not resumable, since nothing can mix then.
    StepResult ProveVersion(const QString& url, CDownloadError& error);
    void AdoptAnswer(const PreparedAnswer& answer);
    // A section refused at the download URL (401, 403, 404, 410): once a run the
    // URL as entered is prepared again (a signed target expires) and the run goes
    // on when the version is the same. Empty when nothing was done, so that the
    // refusal stands; StepOk when the section may ask again at the new URL.
    std::optional<StepResult> PrepareAgainAfterRefusal(const QString& refusedUrl, CDownloadError& error);
    // The file on the server is no longer the one on disk: the error, a stop of
    // the whole run, and every later Start fails alike until Reset.
    void MarkResourceChanged(CDownloadError& error);

    // Run lifecycle.
    // Begins a run on a new worker, unless one runs or the download is
    // Completed; a run for justGetInfo ends after preparing. A worker that cannot
    // be created is recorded as message 142 with the system's error.
    void Start(bool justGetInfo);
    // The one way to stop a run: Pausing and the terminate event, only while the
    // run has not begun to settle its final state, which a later pause would undo.
    void RequestPause();
    // Replaces the sections by a fresh split of the file. Throws
    // CInvalidArgException, changing nothing, for a MaxSectionCountPerDownload
    // outside 1 to 8.
    void CreateSections();
    // One worker's share of a run: takes a section, chains the next worker and
    // transfers the section.
    void RunSection();
    // Settles the run; only the last worker out runs it, and it touches the
    // download no more once the running flag is cleared.
    void EndRun();
    // GetDownloadedSize for the run's own workers, which need no lock.
    uint64_t GetDownloadedSizeInRun() const;
    // A server that answers a range with the whole file: the first section to
    // get it takes the body for the run, and the others leave it. True for
    // that section.
    bool ClaimWholeBody(int32_t section);
    bool TakesWholeBody(int32_t section) const { return m_nWholeBodySection == section; }

protected:
    // Starts a detached worker thread; throws std::system_error when the system
    // cannot.
    virtual void LaunchWorker(bool isFirst);

private:
    friend class CSection; // a section's transfer is part of the run
    // The tests and the list bench: a download in any state without a run.
    friend class DownloadBuilder;

    void Init();
    void CloseSession();
    void ReadRecord(BinaryReader& archive);
    void RestoreProgress();
    void RebuildFromStub(const DownloadStub& stub);
    void AppendStubSection(const DownloadStubSection& range, bool isUnknownLength);
    std::unique_ptr<CSection> NewSection(uint64_t first, uint64_t last, bool isUnknownLength);
    int GrowInBlocks(PosixFile& file, bool* stopped);
    StepResult TakeAnswer(const QString& url, inet::HINTERNET request);
    void DownloadThreadProc(bool isFirst) noexcept;
    bool FirstSteps();
    void PrepareStep();
    StepResult Attempts(const std::function<StepResult()>& step);
    void AllocateStep();
    bool ContinueStep();
    StepResult ContinueAttempt();
    bool HeldBytes(uint64_t& first, uint64_t& count) const;
    CSection* TakeSection();
    void ChainWorker();
    void TransferSection(CSection& section);
    bool WaitBeforeNextAttempt(CSection& section, int32_t milliseconds);
    void SetRunState(int32_t state);
    int32_t DecideFinalState();
    StepResult FinishUnlocked(std::unique_lock<std::mutex>& stateLock);
    void TakeSectionError();
    void EndInfoRun();
    void FailRun() noexcept;
    void RecordOutOfMemory() noexcept;
    uint64_t NoticeId() const;

    // Set by the constructors.
    CDownloadOwner* m_pOwner = nullptr;
    // The owner's; the URL and the folder change only between runs.
    SYSTEMTIME m_timeAdded;
    QString m_strUrl;
    QString m_strDownloadLocation;
    QString m_strDescription;

    // Under m_csFields: what workers learn of the file, and the request options.
    mutable std::mutex m_csFields;
    QString m_strDownloadUrl; // after redirects
    QString m_strFileTitle;
    QString m_strLocalFileName; // partial file, then final file
    SYSTEMTIME m_timeLastModified; // UTC
    QString m_strETag; // never stored
    int32_t m_bUseAuthorization = 0;
    QString m_strUserName;
    QString m_strPassword;
    QString m_strReferer;
    // Stored under m_csFields with the other options, loaded alone without it.
    RelaxedAtomic<int32_t> m_nAccessType{Preconfig};

    // Atomics: each value stands alone (relaxed), except the running flag,
    // which publishes the end of a run, and the thread counters.
    RelaxedAtomic<int32_t> m_bGotFileSize;
    RelaxedAtomic<uint64_t> m_nFileSize;
    RelaxedAtomic<uint64_t> m_nAllocated;
    RelaxedAtomic<int32_t> m_bAcceptRanges;
    RelaxedAtomic<FILETIME> m_nDownloadStartingTime;
    RelaxedAtomic<uint64_t> m_nWholeDownloadTime; // 100-ns units
    RelaxedAtomic<int32_t> m_nState{NeedToPrepare};
    PublishedAtomic<int32_t> m_bIsRunning; // by the state: the list's refresh reads the two of every row
    RelaxedAtomic<inet::HINTERNET> m_hSession{nullptr};
    RelaxedAtomic<uint64_t> m_nLastStubWrittenSize;
    std::atomic<int32_t> m_nThreadsDone{0};
    std::atomic<int32_t> m_nThreadsRunning{0};
    std::atomic<int32_t> m_nThreadsFailed{0};
    // Which proxy the open session goes through (for proxy access): the HTTPS
    // proxy, or the HTTP one; its credentials are the ones every request carries.
    RelaxedAtomic<bool> m_bHttpsProxySession{false};

    // Under m_csSections for everyone but the run's own workers.
    mutable std::mutex m_csSections;
    SectionList m_sections; // in index order

    // Made once by the constructors; each takes its own lock.
    std::unique_ptr<CDownloadError> m_pError;
    std::unique_ptr<ManualResetEvent> m_pTerminateEvent;

    // The run's own; Start sets the flag before the run's first worker exists.
    int32_t m_bJustGetInfo = 0;
    // The sections' writes into the partial file; made at the first start, so
    // that a row that never runs has none.
    std::unique_ptr<CWriteQueue> m_pWriteQueue;
    std::mutex m_csStub; // held while the stub is written
    std::mutex m_csState; // held while the run's state is settled
    // Workers of the run not yet finished: the one that takes it to 0 is the
    // last one out. Not shown; the thread counters are.
    std::atomic<int32_t> m_nOutstanding{0};
    bool m_bEnding = false;        // m_csState: the final state is being settled
    uint64_t m_nRunStartTicks = 0; // monotonic clock at Start
    std::atomic<int32_t> m_nWholeBodySection{-1}; // ClaimWholeBody; -1 = none in this run
    std::atomic<int> m_nChainError{0};            // errno of a worker the chain could not create
    // Held while a section's refusal has the URL as entered asked again, so that
    // the other refused sections wait for its outcome.
    std::mutex m_csPrepareAgain;
    bool m_bPreparedAgain = false; // m_csPrepareAgain: this run did so already
    // A run found the server's file changed; only Reset forgets it. Never stored:
    // after a restart the comparison of bytes finds it again.
    std::atomic<bool> m_bResourceChanged{false};
};
