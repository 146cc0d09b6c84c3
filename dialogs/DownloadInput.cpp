#include "dialogs/DownloadInput.h"

#include "app/DownloadsFolder.h"
#include "engine/HttpDownloader.h"
#include "platform/ParseUrl.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qsizetype kMaxSchemeLength = 32;

// Keeps the dialog's address limit equal to the longest text the engine stores.
static_assert(kMaxUrlInputLength == CHttpDownloader::kMaxStoredTextLength);

bool IsSchemeChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+'
        || c == u'-' || c == u'.';
}

bool IsLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

std::optional<QString> GetUrlScheme(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u':') {
            // A colon at the start, or a text that does not begin with a letter, gives no scheme:
            // ":x" and "1a:b" are both taken as bare addresses.
            if (i == 0 || !IsLetter(text[0]))
                return QString();
            if (i > kMaxSchemeLength)
                return std::nullopt;
            return text.left(i);
        }
        if (!IsSchemeChar(c))
            return QString();
    }
    return QString();
}

TextId CheckUrlInput(QString& url)
{
    const std::optional<QString> scheme = GetUrlScheme(url);
    if (scheme && scheme->isEmpty())
        url.prepend(QStringLiteral("http://"));
    else if (scheme && scheme->compare(u"http", Qt::CaseInsensitive) != 0
             && scheme->compare(u"https", Qt::CaseInsensitive) != 0)
        return TextId::UnsupportedSchemeEnterHttp;
    uint32_t service = 0;
    QString server;
    QString object;
    uint16_t port = 0;
    if (!ParseUrl(url, service, server, object, port))
        return TextId::BadUrl;
    // Checked after the prefix is added, so a bare address of 2080 units becomes 2087 units and is
    // refused.
    if (url.size() > kMaxUrlInputLength)
        return TextId::UrlTooLong;
    // A scheme too long to be named above still has to be one the engine speaks.
    if (service != AFX_INET_SERVICE_HTTP && service != AFX_INET_SERVICE_HTTPS)
        return TextId::UnsupportedSchemeEnterHttp;
    return TextId::None;
}

TextId CheckFolderInput(QString& folder)
{
    folder = folder.trimmed();
    if (folder.isEmpty())
        return TextId::NoFolder;
    // Emptiness is tested before the chop, so "/" becomes empty here and is refused as
    // NoSuchFolder by the size check below, not as NoFolder.
    while (folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.size() > kMaxFolderInputLength)
        return TextId::LocationTooLong;
    // Runs before the existence test, so a missing Downloads folder is created and then accepted.
    CreateMissingDownloadsFolder(folder);
    // Relative folders would name another place once started from elsewhere.
    if (folder.size() < 2 || QDir::isRelativePath(folder) || !QFileInfo(folder).isDir())
        return TextId::NoSuchFolder;
    return TextId::None;
}
