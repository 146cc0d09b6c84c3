#pragma once

#include "engine/DownloadOwner.h"
#include "engine/HttpDownloader.h"

// Holds the tool's one download, as a row of the list would, and names it in
// its notices.
class CBenchOwner final : public CDownloadOwner
{
public:
    static constexpr uint64_t kNoticeId = 1;

    CBenchOwner() = default;
    ~CBenchOwner() { delete m_pDownloader; }
    CBenchOwner(const CBenchOwner&) = delete;
    CBenchOwner& operator=(const CBenchOwner&) = delete;

    uint64_t NoticeId() const override { return kNoticeId; }
    void OnDownloadWoken() override {}
    void OnDownloadDestroyed() override { m_pDownloader = nullptr; }

    CHttpDownloader* m_pDownloader = nullptr;
};
