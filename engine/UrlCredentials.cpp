/*
 * Splits the user info off a pasted URL and hands the credentials to a download. Split first lets
 * ParseUrl accept the URL, then scans the authority itself and returns the URL without the user
 * info, plus the percent-decoded user name and password. GiveTo applies them only when the
 * download is not already using authorization.
 */
#include "engine/UrlCredentials.h"

#include "engine/HttpDownloader.h"
#include "platform/ParseUrl.h"

#include <QByteArray>

namespace {

constexpr QStringView kSchemeEnd = u"://";
constexpr QStringView kAuthorityEnds = u"/?#";

QString Decoded(QStringView text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

} // namespace

UrlCredentials UrlCredentials::Split(const QString& url)
{
    UrlCredentials split{.url = url};
    uint32_t service = 0;
    QString server;
    QString object;
    uint16_t port = 0;
    if (!ParseUrl(url, service, server, object, port))
        return split;
    // A scheme that ParseUrl takes holds no ":", so the first "://" ends it.
    const qsizetype authorityStart = url.indexOf(kSchemeEnd) + kSchemeEnd.size();
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < url.size() && !kAuthorityEnds.contains(url[authorityEnd]))
        ++authorityEnd;
    const QStringView authority = QStringView(url).sliced(authorityStart, authorityEnd - authorityStart);
    // The last "@" ends the user info, so an unescaped "@" stays in the password: in "u:p@x@host"
    // the user info is "u:p@x".
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at < 0)
        return split;
    const QStringView userInfo = authority.first(at);
    const qsizetype colon = userInfo.indexOf(u':');
    split.userName = Decoded(colon < 0 ? userInfo : userInfo.first(colon));
    split.password = colon < 0 ? QString() : Decoded(userInfo.sliced(colon + 1));
    // A bare "@" or ":@" leaves both fields empty: the URL is still stripped, but GiveTo passes
    // nothing on.
    split.given = !split.userName.isEmpty() || !split.password.isEmpty();
    split.url = url.first(authorityStart) + url.sliced(authorityStart + at + 1);
    return split;
}

void UrlCredentials::GiveTo(CHttpDownloader& download) const
{
    if (given && !download.GetRequestOptions().useAuthorization)
        download.SetAuthorization(true, userName, password);
}
