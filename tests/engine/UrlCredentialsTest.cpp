/*
 * Checks that UrlCredentials::Split takes the user name and password out of a typed URL,
 * percent-decoded, and returns the URL without them. It also checks that GiveTo hands them to a
 * CHttpDownloader only when that download has no authorization of its own. Each table row is one
 * case, traced by its typed text or its name.
 */
#include "engine/HttpDownloader.h"
#include "engine/UrlCredentials.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

TEST(UrlCredentials, SplitOffTheUrlDecoded)
{
    const struct
    {
        const char* typed;
        const char* url;
        bool given;
        const char* userName;
        const char* password;
    } cases[] = {
        {"http://alice@h/f", "http://h/f", true, "alice", ""},
        {"http://alice:s3cret@h:8080/d/f.zip?q=1#top", "http://h:8080/d/f.zip?q=1#top", true, "alice", "s3cret"},
        {"HTTPS://Alice:S3cret@H/F", "HTTPS://H/F", true, "Alice", "S3cret"},
        {"http://a%40b.c:p%3Aq%25r%2B@h/f", "http://h/f", true, "a@b.c", "p:q%r+"},
        {"http://%E7%94%A8:%E5%AF%86+1@h/", "http://h/", true, "用", "密+1"},
        {"http://alice:@h/f", "http://h/f", true, "alice", ""},
        {"http://:s3cret@h/f", "http://h/f", true, "", "s3cret"},
        // The password runs to the last "@", after the first ":", as the host is read.
        {"http://alice:p@ss:w@h/f", "http://h/f", true, "alice", "p@ss:w"},
        {"http://alice:s3cret@[::1]:8080/f", "http://[::1]:8080/f", true, "alice", "s3cret"},
        {"http://[::1]/f", "http://[::1]/f", false, "", ""},
        // User info that names nothing goes all the same.
        {"http://@h/f", "http://h/f", false, "", ""},
        {"http://:@h/f", "http://h/f", false, "", ""},
        // An "@" after the host is no user info.
        {"http://h/a@b?c=d@e#f@g", "http://h/a@b?c=d@e#f@g", false, "", ""},
        {"http://h/f", "http://h/f", false, "", ""},
        {"ftp://u:p@h/f", "ftp://h/f", true, "u", "p"},
        // Texts that are no URL stay whole.
        {"alice:s3cret@h/f", "alice:s3cret@h/f", false, "", ""},
        {"http://alice:s3cret@/f", "http://alice:s3cret@/f", false, "", ""},
        {"", "", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const UrlCredentials split = UrlCredentials::Split(QString::fromUtf8(c.typed));
        EXPECT_EQ(split.url, QString::fromUtf8(c.url));
        EXPECT_EQ(split.given, c.given);
        // The expected names are UTF-8 literals, so percent-decoded octets must be read as UTF-8
        // to match. A "+" stays a "+" and is not turned into a space: "%E5%AF%86+1" keeps its
        // "+1".
        EXPECT_EQ(split.userName, QString::fromUtf8(c.userName));
        EXPECT_EQ(split.password, QString::fromUtf8(c.password));
    }
}

// The authorization a download has of its own wins over the URL's.
TEST(UrlCredentials, GivenToADownloadWithoutAuthorizationOfItsOwn)
{
    const struct
    {
        const char* name;
        const char* typed;
        // When true, SetAuthorization(true, "bob", "own") runs before GiveTo, so the download
        // already holds authorization of its own.
        bool ownAuthorization;
        bool useAuthorization;
        const char* userName;
        const char* password;
    } cases[] = {
        {"URL only", "http://alice:s3cret@h/f", false, true, "alice", "s3cret"},
        {"the page's own", "http://alice:s3cret@h/f", true, true, "bob", "own"},
        {"none in the URL", "http://h/f", false, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UrlCredentials split = UrlCredentials::Split(QString::fromUtf8(c.typed));
        // The download is built from the stripped URL, so the credentials can reach it only
        // through GiveTo. The check at the end shows GiveTo leaves that URL as it is.
        CHttpDownloader download(split.url, u"/tmp", nullptr);
        if (c.ownAuthorization)
            download.SetAuthorization(true, QStringLiteral("bob"), QStringLiteral("own"));
        split.GiveTo(download);
        // The flag is compared as nonzero, so any set value counts as authorization in use.
        EXPECT_EQ(download.GetRequestOptions().useAuthorization != 0, c.useAuthorization);
        EXPECT_EQ(download.GetRequestOptions().userName, QString::fromUtf8(c.userName));
        EXPECT_EQ(download.GetRequestOptions().password, QString::fromUtf8(c.password));
        EXPECT_EQ(download.GetUrl(), QStringLiteral("http://h/f"));
    }
}
