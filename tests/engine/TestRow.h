#pragma once

#include "engine/DownloadOwner.h"
#include "engine/HttpDownloader.h"

#include <atomic>

// A row as the engine sees one: it owns its download and names it in notices.
class TestRow final : public CDownloadOwner
{
public:
    TestRow() : m_nId(s_nextId.fetch_add(1)) {}
    ~TestRow() { delete m_pDownloader; }
    TestRow(const TestRow&) = delete;
    TestRow& operator=(const TestRow&) = delete;

    uint64_t NoticeId() const override { return m_nId; }
    void OnDownloadWoken() override { ++wakes; }
    void OnDownloadDestroyed() override { m_pDownloader = nullptr; }

    const uint64_t m_nId;
    CHttpDownloader* m_pDownloader = nullptr;
    int wakes = 0;

private:
    static inline std::atomic<uint64_t> s_nextId{1};
};
