#pragma once

#include "engine/DownloadState.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class CAppSettingsBase;

// The command line of vandrel-bench:
//   [OPTION]... [--pause-after BYTES] URL FOLDER
//   [OPTION]... --from-partial PARTIALFILE
// where an OPTION is --set Name=Value, --access-type preconfig|direct|proxy,
// --user NAME or --password PASSWORD. The proxies are settings, set by --set;
// the access type and the credentials belong to the download.
class CBenchOptions
{
public:
    // False with the reason in m_strError for anything the synopsis does not allow.
    bool Parse(const QStringList& arguments);
    // Writes every --set into settings through the settings' own field table;
    // false with the reason in m_strError for an unknown name, a value its field
    // cannot hold, or a field that takes no text (the times).
    bool ApplySettings(CAppSettingsBase& settings);

    static QString Usage();

    std::vector<std::pair<QString, QString>> m_assignments; // --set name and value, in order
    std::optional<uint64_t> m_pauseAfter;
    int32_t m_nAccessType = Preconfig;
    bool m_bUseAuthorization = false; // --user or --password was given
    QString m_strUserName;
    QString m_strPassword;
    QString m_strUrl;
    QString m_strFolder;
    QString m_strPartialFile; // set for the second form only
    QString m_strError;

private:
    bool Fail(const QString& reason);
    // One option of kValueOptions with its value.
    bool TakeOption(const QString& option, const QString& value);
    bool TakeSet(const QString& assignment);
    bool TakePauseAfter(const QString& bytes);
    bool TakeAccessType(const QString& name);
    bool TakePositionals(const QStringList& positionals);
};
