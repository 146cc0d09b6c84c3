#pragma once

#include <QString>

class CHttpDownloader;

// The user info that a URL may carry before its host ("user:password@"), as
// people paste it. Every way a download enters the list takes it through here:
// the download gets the credentials, and the URL is kept without them, since it
// is shown, remembered in the history and written into list files.
struct UrlCredentials
{
    // Splits the user info off a URL that ParseUrl takes: the user name up to
    // the first ":", the password after it, both percent-decoded; the host starts
    // after the last "@", as ParseUrl reads it. Any other text, and a URL without
    // user info, comes back whole with no credentials.
    static UrlCredentials Split(const QString& url);

    // The download uses the credentials, unless it has authorization of its own
    // (the authorization page's, or a list record's) or the URL named none.
    void GiveTo(CHttpDownloader& download) const;

    QString url;        // without the user info and its "@"
    bool given = false; // the URL named a user name or a password
    QString userName;
    QString password;
};
