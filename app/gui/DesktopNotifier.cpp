/*
 * Shows a notification as a tray balloon while the tray is available and as a desktop notification
 * otherwise; only NIIF_ERROR and NIIF_WARNING pick special icons.
 */
#include "app/gui/DesktopNotifier.h"

#include "app/gui/SystemTrayIcon.h"
#include "platform/desktop/DesktopNotifications.h"

bool CDesktopNotifier::ShowBalloon(const QString& title, const QString& text, uint32_t infoFlags, uint32_t timeoutMs)
{
    const bool error = infoFlags == NIIF_ERROR;
    if (m_tray.IsTrayAvailable()) {
        const auto icon = error ? QSystemTrayIcon::Critical
                                : infoFlags == NIIF_WARNING ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information;
        return m_tray.ShowMessage(title, text, icon, int(timeoutMs));
    }
    // Without a tray, a warning gets the information icon, since only errors have their own icon
    // name here.
    const QString iconName = error ? QStringLiteral("dialog-error") : QStringLiteral("dialog-information");
    return SendDesktopNotification(title, text, iconName, int(timeoutMs));
}
