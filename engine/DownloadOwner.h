#pragma once

#include <cstdint>

// What a download knows of the one that holds it: the id its notices name it
// by (CDownloadNotifySink, CDownloadKeyWatch), and whom to tell that it woke or
// goes. The downloads list's rows hold the program's downloads.
class CDownloadOwner
{
public:
    // Unique per process and never 0; read on worker threads, so it never changes.
    virtual uint64_t NoticeId() const = 0;
    // On the user-interface thread: a run starts, or the download was reset.
    virtual void OnDownloadWoken() = 0;
    // The download is being destroyed.
    virtual void OnDownloadDestroyed() = 0;

protected:
    ~CDownloadOwner() = default;
};
