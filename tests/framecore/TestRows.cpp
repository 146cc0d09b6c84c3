/*
 * Rows kept in a vector; FindItem reports whether any row's download matches the URL, download URL
 * or local file name, ignoring case, and AddItem appends and returns the new row's index.
 */
#include "TestRows.h"

#include "engine/HttpDownloader.h"

namespace {

bool SameText(const QString& wanted, const QString& text)
{
    // An empty wanted value never matches, so callers can leave out the fields they don't search
    // by.
    return !wanted.isEmpty() && wanted.compare(text, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TestRows::FindItem(const QString& url, const QString& downloadUrl, const QString& path) const
{
    for (const auto& item : m_items) {
        const CHttpDownloader* download = item->m_pDownloader;
        if (download
            && (SameText(url, download->GetUrl()) || SameText(downloadUrl, download->GetDownloadUrl())
                || SameText(path, download->GetLocalFileName())))
            return true;
    }
    return false;
}

int TestRows::AddItem(CDownloadItem* item)
{
    m_items.emplace_back(item);
    return int(m_items.size()) - 1;
}
