/*
 * Turns the bench tool's argument list into CBenchOptions fields and later writes its --set pairs
 * into a settings object. Parse walks the arguments once. Each option in kValueOptions consumes
 * the next argument through TakeOption and its Take helpers, other words starting with '-' are
 * rejected, and the rest are kept as positionals for TakePositionals to check against the two
 * command forms. Every failure goes through Fail, which keeps the reason in m_strError and returns
 * false, so the first error ends the parse. ApplySettings only replays m_assignments, so it
 * belongs after a successful Parse.
 */
#include "BenchOptions.h"

#include "app/AppSettingsBase.h"

#include <variant>

namespace {

const QString kSet = QStringLiteral("--set");
const QString kPauseAfter = QStringLiteral("--pause-after");
const QString kFromPartial = QStringLiteral("--from-partial");
const QString kAccessType = QStringLiteral("--access-type");
const QString kUser = QStringLiteral("--user");
const QString kPassword = QStringLiteral("--password");

// Only these options take a value; Parse uses membership here to decide whether the next argument
// is consumed.
const QStringList kValueOptions = {kSet, kPauseAfter, kFromPartial, kAccessType, kUser, kPassword};

// The names of AccessType, in its order.
const QStringList kAccessTypeNames = {QStringLiteral("preconfig"), QStringLiteral("direct"), QStringLiteral("proxy")};

// Linear search of the settings' field table by exact, case-sensitive name; null when no entry
// matches.
const SettingEntry* FindSetting(const QString& name)
{
    for (const SettingEntry& entry : AllSettingFields()) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

// Writes text into the field; false when the field's type cannot hold it.
bool StoreSetting(CAppSettingsBase& settings, const SettingField& field, const QString& text)
{
    using B = CAppSettingsBase;
    bool ok = false;
    // Each branch parses text as its field's integer type, so an out-of-range value such as 70000
    // for a uint16_t field fails and leaves the field unchanged.
    if (const auto* member = std::get_if<int32_t B::*>(&field)) {
        const int32_t value = text.toInt(&ok);
        if (ok)
            SettingStore(settings.**member, value);
    } else if (const auto* member = std::get_if<uint16_t B::*>(&field)) {
        const uint16_t value = text.toUShort(&ok);
        if (ok)
            SettingStore(settings.**member, value);
    } else if (const auto* member = std::get_if<uint64_t B::*>(&field)) {
        const uint64_t value = text.toULongLong(&ok);
        if (ok)
            settings.**member = value;
    } else if (const auto* member = std::get_if<QString B::*>(&field)) {
        settings.SetString(*member, text);
        ok = true;
    }
    return ok; // the times take no text
}

} // namespace

bool CBenchOptions::Parse(const QStringList& arguments)
{
    QStringList positionals;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is kept as a positional, since only longer words starting with '-' count as
        // options.
        if (!kValueOptions.contains(argument)) {
            if (argument.startsWith(u'-') && argument.size() > 1)
                return Fail(QStringLiteral("unknown option %1").arg(argument));
            positionals.append(argument);
            continue;
        }
        // The value is whatever argument follows, even one starting with '-': "--user --set" gives
        // the user name "--set".
        if (++i == arguments.size())
            return Fail(QStringLiteral("%1 needs a value").arg(argument));
        if (!TakeOption(argument, arguments[i]))
            return false;
    }
    // Form checks wait until every argument is read, so options and positionals may come in any
    // order.
    return TakePositionals(positionals);
}

bool CBenchOptions::ApplySettings(CAppSettingsBase& settings)
{
    // Pairs apply in command-line order, so a name given twice ends with its last value; the first
    // failure stops the loop and leaves earlier pairs already written.
    for (const auto& [name, value] : m_assignments) {
        const SettingEntry* entry = FindSetting(name);
        if (!entry)
            return Fail(QStringLiteral("no setting is named %1").arg(name));
        if (!StoreSetting(settings, entry->field, value))
            return Fail(QStringLiteral("%1 cannot take the value \"%2\"").arg(name, value));
    }
    return true;
}

QString CBenchOptions::Usage()
{
    return QStringLiteral("usage: vandrel-bench [OPTION]... [--pause-after BYTES] URL FOLDER\n"
                          "       vandrel-bench [OPTION]... --from-partial PARTIALFILE\n"
                          "OPTION: --set Name=Value, --access-type preconfig|direct|proxy,\n"
                          "        --user NAME, --password PASSWORD\n");
}

bool CBenchOptions::Fail(const QString& reason)
{
    m_strError = reason;
    return false;
}

bool CBenchOptions::TakeOption(const QString& option, const QString& value)
{
    if (option == kSet)
        return TakeSet(value);
    if (option == kPauseAfter)
        return TakePauseAfter(value);
    if (option == kAccessType)
        return TakeAccessType(value);
    if (option == kFromPartial) {
        // Repeats of the other options simply overwrite, but a second partial file is rejected.
        if (!m_strPartialFile.isNull())
            return Fail(QStringLiteral("--from-partial given twice"));
        m_strPartialFile = value;
        return true;
    }
    (option == kUser ? m_strUserName : m_strPassword) = value;
    m_bUseAuthorization = true;
    return true;
}

bool CBenchOptions::TakeSet(const QString& assignment)
{
    // Splits at the first '=', so "a=b=c" gives name "a" and value "b=c", and "a=" gives an empty
    // value; a missing or leading '=' (index -1 or 0) leaves no name and fails.
    const qsizetype equals = assignment.indexOf(u'=');
    if (equals <= 0)
        return Fail(QStringLiteral("--set needs Name=Value, not \"%1\"").arg(assignment));
    m_assignments.emplace_back(assignment.left(equals), assignment.mid(equals + 1));
    return true;
}

bool CBenchOptions::TakePauseAfter(const QString& bytes)
{
    bool ok = false;
    const uint64_t value = bytes.toULongLong(&ok);
    if (!ok)
        return Fail(QStringLiteral("--pause-after needs a byte count, not \"%1\"").arg(bytes));
    m_pauseAfter = value;
    return true;
}

bool CBenchOptions::TakeAccessType(const QString& name)
{
    // The position in kAccessTypeNames is stored as the access type, so "proxy" gives 2; matching
    // is case-sensitive.
    const qsizetype type = kAccessTypeNames.indexOf(name);
    if (type < 0)
        return Fail(QStringLiteral("--access-type takes %1, not \"%2\"").arg(kAccessTypeNames.join(u", "), name));
    m_nAccessType = int32_t(type);
    return true;
}

bool CBenchOptions::TakePositionals(const QStringList& positionals)
{
    // In the partial-file form any positional is an error, and so is --pause-after even with 0,
    // because the test is whether the optional holds a value.
    if (!m_strPartialFile.isNull()) {
        if (!positionals.isEmpty())
            return Fail(QStringLiteral("--from-partial takes no URL or FOLDER"));
        if (m_pauseAfter)
            return Fail(QStringLiteral("--pause-after needs URL and FOLDER"));
        return true;
    }
    if (positionals.size() != 2)
        return Fail(QStringLiteral("URL and FOLDER are needed"));
    m_strUrl = positionals[0];
    m_strFolder = positionals[1];
    return true;
}
