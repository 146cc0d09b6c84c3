/*
 * Copies a download's sections into plain values for the properties dialog and decides when a
 * section counts as complete. SnapshotSections holds the sections lock only while it copies,
 * turning each flag into a bool. It falls back to one whole-file section for a Completed download
 * that has none.
 */
#include "dialogs/SectionSnapshot.h"

#include "engine/DownloadState.h"
#include "engine/HttpDownloader.h"

bool SectionSnapshot::IsComplete() const
{
    // An open-ended section is complete once it reached its end. A bounded section is complete
    // once its start has passed its last byte, for example start 100 with end 99.
    return m_bIsUnknownLength ? m_bIsReachedZero : m_nRangeStart > m_nRangeEnd;
}

namespace {

SectionSnapshot WholeFile(uint64_t size)
{
    SectionSnapshot whole;
    whole.m_bIsUnknownLength = size == 0; // a size never told: an open-ended section that reached its end
    whole.m_bIsReachedZero = true;
    whole.m_nRangeStart = size;
    // For size 0 both ends stay 0, so nothing wraps below zero. Otherwise start = size is one past
    // end = size - 1, which makes the section complete.
    whole.m_nRangeEnd = size == 0 ? 0 : size - 1;
    return whole;
}

} // namespace

std::vector<SectionSnapshot> SnapshotSections(const CHttpDownloader& download, int32_t state)
{
    std::vector<SectionSnapshot> sections;
    // The lock lives until the function returns, so the list cannot change between reading its
    // size and copying its entries.
    const auto lock = download.LockSections();
    const CHttpDownloader::SectionList& held = download.GetSections(lock);
    sections.reserve(held.size());
    for (const auto& section : held) {
        SectionSnapshot& copy = sections.emplace_back();
        copy.m_nIndex = section->m_nIndex;
        copy.m_nRangeStartInitial = section->m_nRangeStartInitial;
        copy.m_nRangeStart = section->m_nRangeStart;
        copy.m_nRangeEnd = section->m_nRangeEnd;
        copy.m_bIsUnknownLength = section->m_bIsUnknownLength != 0;
        copy.m_bIsReachedZero = section->m_bIsReachedZero != 0;
        copy.m_bIsWorking = section->m_bIsWorking != 0;
        copy.m_bIsFailed = section->m_bIsFailed != 0;
        copy.m_nLastStatus = section->m_nLastStatus;
        copy.m_nTransferRate = section->m_nTransferRate;
        copy.m_nTransferSize = section->m_nTransferSize;
    }
    if (sections.empty() && state == Completed)
        sections.push_back(WholeFile(download.GetFileSize()));
    return sections;
}
