/*
 * Sends ShowItems with the file as a fully encoded file URL and an empty startup id, then returns
 * at once. A self-deleting watcher handles the reply or timeout later and runs onFailure only on
 * an error.
 */
#include "platform/desktop/FileManagerItems.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>

namespace {

// A file manager that has to be started first may take a while.
constexpr int kReplyTimeoutMs = 10000;

} // namespace

void ShowItemInFileManager(const QDBusConnection& bus, const QString& filePath, std::function<void()> onFailure)
{
    // Without a bus, onFailure runs synchronously before this returns; every other failure reaches
    // it later from the event loop.
    if (!bus.isConnected()) {
        onFailure();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    // kReplyTimeoutMs bounds the wait, so a service that never answers still ends as an error and
    // triggers onFailure.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs));
    // The watcher is the connection's context, so the lambda and its captured onFailure live
    // exactly as long as the watcher; deleteLater frees them after the handler returns.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [onFailure = std::move(onFailure)](QDBusPendingCallWatcher* finished) {
                         if (finished->isError())
                             onFailure();
                         finished->deleteLater();
                     });
}
