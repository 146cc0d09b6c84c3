/*
 * Forwards each power action as a blocking call to the logind Manager method of the same name,
 * with interactive set to false. Success is reported only when a method reply, not an error
 * message, comes back.
 */
#include "platform/desktop/LogindPowerActions.h"

#include <QDBusMessage>

CLogindPowerActions::CLogindPowerActions(const QDBusConnection& bus)
    : m_bus(bus)
{
}

bool CLogindPowerActions::Suspend()
{
    return CallManager(QStringLiteral("Suspend"));
}

bool CLogindPowerActions::Hibernate()
{
    return CallManager(QStringLiteral("Hibernate"));
}

bool CLogindPowerActions::PowerOff()
{
    return CallManager(QStringLiteral("PowerOff"));
}

bool CLogindPowerActions::CallManager(const QString& method)
{
    // A disconnected bus fails at once instead of attempting a call that cannot be delivered.
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"), method);
    call << false; // not interactive
    // call blocks until a reply, an error or the bus's default timeout; only a ReplyMessage counts
    // as success.
    return m_bus.call(call).type() == QDBusMessage::ReplyMessage;
}
