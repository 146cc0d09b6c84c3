/*
 * Maps registry-style profile calls onto a QSettings INI file. Each read builds the key with Key,
 * takes the stored QVariant and passes it through the kind rules (IntFromValue, StringFromValue,
 * or a QByteArray check), falling back to the caller's default. Each write first calls
 * PrepareWrite, which creates the file and its folders privately when nothing has the name, then
 * stores the value and sets m_pending; sync, also run by the destructor, prepares again, narrows
 * the file to 0600 and flushes. Fail keeps the first error for ErrorString.
 */
#include "platform/Profile.h"

#include "platform/PrivatePaths.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr mode_t kOwnerOnlyMode = 0600;

} // namespace

CProfile::CProfile() : CProfile(DefaultFilePath()) {}

CProfile::CProfile(const QString& filePath)
    : m_filePath(filePath), m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

CProfile::~CProfile()
{
    sync();
}

QString CProfile::DefaultFilePath()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config"); // hardly reachable
    return config + QStringLiteral("/Orlmark/Vandrel/4.3.ini");
}

QString CProfile::Key(const QString& section, const QString& entry)
{
    // An empty section leaves the bare entry, which QSettings keeps outside any group.
    if (section.isEmpty())
        return entry;
    QString key = section;
    key.replace(u'\\', u'/');
    return key + u'/' + entry;
}

std::optional<uint32_t> CProfile::ParseDwordText(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text or a lone sign is no number.
    if (i == text.size())
        return std::nullopt;
    // Negative values reach -2^31, positive ones 2^32 - 1.
    const int64_t limit = negative ? int64_t(1) << 31 : (int64_t(1) << 32) - 1;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checking after every digit keeps magnitude within 64 bits however long the text is;
        // leading zeros are allowed.
        if (magnitude > limit)
            return std::nullopt;
    }
    // "-1" gives magnitude 1, negated and cast to 4294967295; the cast keeps the low 32 bits.
    return uint32_t(negative ? -magnitude : magnitude);
}

namespace {

// Kinds that the INI file holds as plain text: a QString, or a number or boolean
// set through QSettings in this process, which the file holds as its text.
bool isScalarText(const QVariant& value)
{
    // A Bool converts to "true" or "false", which ParseDwordText then refuses, so the integer
    // default applies.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<uint32_t> CProfile::IntFromValue(const QVariant& value)
{
    if (!isScalarText(value))
        return std::nullopt;
    return ParseDwordText(value.toString());
}

std::optional<QString> CProfile::StringFromValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (!isScalarText(value))
        return std::nullopt;
    return value.toString();
}

uint32_t CProfile::GetProfileInt(const QString& section, const QString& entry, int32_t nDefault) const
{
    // The default goes through the same cast: -1 reads back as 4294967295.
    return IntFromValue(m_settings->value(Key(section, entry))).value_or(uint32_t(nDefault));
}

QString CProfile::GetProfileString(const QString& section, const QString& entry, const QString& strDefault) const
{
    std::optional<QString> text = StringFromValue(m_settings->value(Key(section, entry)));
    return text ? *text : strDefault;
}

bool CProfile::GetProfileBinary(const QString& section, const QString& entry, QByteArray* data) const
{
    const QVariant value = m_settings->value(Key(section, entry));
    if (value.typeId() != QMetaType::QByteArray)
        return false;
    *data = value.toByteArray();
    return true;
}

bool CProfile::PrepareWrite()
{
    const QFileInfo file(m_filePath);
    // Whatever has the name, a dangling link included, is left alone and nothing is created.
    if (file.exists() || file.isSymLink())
        return true;
    if (CreatePrivateFolders(file.absolutePath()) && CreatePrivateFile(file.absoluteFilePath()))
        return true;
    Fail(GetSystemErrorText(errno));
    return false;
}

void CProfile::Fail(const QString& reason)
{
    // Only the first reason is kept, so ErrorString names what went wrong first.
    if (m_error.isEmpty())
        m_error = reason;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int32_t nValue)
{
    if (!PrepareWrite())
        return false;
    // Written as decimal text, so it reads back through ParseDwordText like a hand-written value.
    m_settings->setValue(Key(section, entry), QString::number(nValue));
    m_pending = true;
    return true;
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    if (!PrepareWrite())
        return false;
    m_settings->setValue(Key(section, entry), value);
    m_pending = true;
    return true;
}

bool CProfile::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data)
{
    if (!PrepareWrite())
        return false;
    m_settings->setValue(Key(section, entry), data);
    m_pending = true;
    return true;
}

bool CProfile::sync()
{
    // The file may have gone since the first write; QSettings would recreate it 0644.
    if (m_pending && !PrepareWrite())
        return false;
    // A file an older version or the user made keeps its mode through QSettings'
    // rewrite, so it is narrowed before the passwords go in.
    if (m_pending && ::chmod(QFile::encodeName(m_filePath).constData(), kOwnerOnlyMode) != 0) {
        Fail(GetSystemErrorText(errno));
        return false;
    }
    m_settings->sync();
    // Cleared whatever the status, so a later sync repeats the checks only after another write.
    m_pending = false;
    // FormatError can also stem from loading a malformed file, so a sync may fail though its own
    // write did not.
    switch (m_settings->status()) {
    case QSettings::NoError: return true;
    case QSettings::AccessError: Fail(QStringLiteral("the file cannot be written")); break;
    case QSettings::FormatError: Fail(QStringLiteral("the file is not in INI format")); break;
    }
    return false;
}
