/*
 * Counts, for each kind of key, how many entries hold each case-folded key, so a duplicate check
 * is a hash lookup. Entries, kept by item id, also count how many rows show the item: keys are
 * indexed with the first row and dropped with the last. Key-change notices arrive through
 * CDownloadKeyWatch. On the index's own thread a notice is applied at once. From other threads,
 * ids are queued under m_csChanged and one posted event covers the batch, which customEvent or the
 * next Contains takes in.
 */
#include "mainframe/core/ItemKeyIndex.h"

#include "engine/HttpDownloader.h"
#include "mainframe/core/CaseFold.h"
#include "mainframe/core/DownloadItem.h"
#include "platform/SanitizerHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <utility>

namespace {

// Posted by a worker to have its changes taken in on the index's own thread.
QEvent::Type ChangesWaitingEvent()
{
    // Registered once; static initialization is thread-safe.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

CItemKeyIndex::CItemKeyIndex(QObject* parent) : QObject(parent)
{
    // Receives key notices for the whole lifetime of the index.
    CDownloadKeyWatch::Add(this);
}

CItemKeyIndex::~CItemKeyIndex()
{
    CDownloadKeyWatch::Remove(this);
}

CItemKeyIndex::Keys CItemKeyIndex::KeysOf(const CDownloadItem& item)
{
    const CHttpDownloader* download = item.m_pDownloader;
    // An item without a download has all keys empty and indexes nothing.
    if (!download)
        return {};
    return {CaseFolded(download->GetUrl()), CaseFolded(download->GetDownloadUrl()),
            CaseFolded(download->GetLocalFileName())};
}

void CItemKeyIndex::Index(const Keys& keys)
{
    for (int k = 0; k < kKeyCount; ++k) {
        // Empty keys are never counted, so an empty text cannot match.
        if (!keys[k].isEmpty())
            ++m_counts[k][keys[k]];
    }
}

void CItemKeyIndex::Unindex(const Keys& keys)
{
    for (int k = 0; k < kKeyCount; ++k) {
        if (keys[k].isEmpty())
            continue;
        const auto it = m_counts[k].find(keys[k]);
        // A key whose count drops to zero is erased, so Contains no longer finds it.
        if (it != m_counts[k].end() && --it.value() == 0)
            m_counts[k].erase(it);
    }
}

void CItemKeyIndex::Insert(CDownloadItem* item)
{
    // Inserting an id that is already present only adds a row; its keys are read and indexed once.
    const auto [it, added] = m_entries.try_emplace(item->m_nId, Entry{item, 0, {}});
    ++it->second.rows;
    if (added) {
        it->second.keys = KeysOf(*item);
        Index(it->second.keys);
    }
}

void CItemKeyIndex::Erase(CDownloadItem* item)
{
    const auto it = m_entries.find(item->m_nId);
    // The entry and its keys stay until the last row showing the item goes.
    if (it == m_entries.end() || --it->second.rows > 0)
        return;
    Unindex(it->second.keys);
    m_entries.erase(it);
}

void CItemKeyIndex::RefreshById(uint64_t id)
{
    const auto it = m_entries.find(id);
    if (it != m_entries.end())
        Rekey(it->second);
}

void CItemKeyIndex::Rekey(Entry& entry)
{
    Keys keys = KeysOf(*entry.item);
    // Unchanged keys leave the counts as they are.
    if (keys == entry.keys)
        return;
    Unindex(entry.keys);
    entry.keys = std::move(keys);
    Index(entry.keys);
}

CDownloadItem* CItemKeyIndex::FindById(uint64_t id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second.item;
}

bool CItemKeyIndex::Contains(const QString& url, const QString& downloadUrl, const QString& path)
{
    // Notices queued by workers are taken in first, so the lookup sees current keys.
    ApplyChanges();
    const QString* wanted[kKeyCount] = {&url, &downloadUrl, &path};
    for (int k = 0; k < kKeyCount; ++k) {
        // The argument is folded the same way as the stored keys.
        if (!wanted[k]->isEmpty() && m_counts[k].contains(CaseFolded(*wanted[k])))
            return true;
    }
    return false;
}

void CItemKeyIndex::OnDownloadKeysChanged(uint64_t itemId)
{
    if (QThread::currentThread() == thread()) {
        RefreshById(itemId);
        return;
    }
    std::lock_guard lock(m_csChanged);
    // Only the first id of a batch posts an event; later ids join m_changed until ApplyChanges
    // empties it.
    if (m_changed.empty()) {
        auto* event = new QEvent(ChangesWaitingEvent());
        // Paired with the HandOffReceived call in customEvent.
        HandOffPosted(this);
        QCoreApplication::postEvent(this, event);
    }
    m_changed.push_back(itemId);
}

void CItemKeyIndex::customEvent(QEvent* event)
{
    HandOffReceived(this);
    // Contains may already have emptied the list; ApplyChanges then refreshes nothing.
    if (event->type() == ChangesWaitingEvent())
        ApplyChanges();
}

void CItemKeyIndex::ApplyChanges()
{
    std::vector<uint64_t> changed;
    {
        std::lock_guard lock(m_csChanged);
        // The ids are taken under the lock but refreshed outside it, so workers are not held while
        // keys are rehashed.
        changed.swap(m_changed);
    }
    for (uint64_t id : changed)
        RefreshById(id);
}
