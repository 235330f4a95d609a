/*
 * Sends desktop notifications over D-Bus and reports back when the user acts on one. A successful
 * call yields the server's id, which is stored with the caller's key; the bus signals carry that
 * id, and it is looked up to find the key again. An entry goes away when its action is taken or
 * its notification closes.
 */
#include "platform/freedesktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvane::platform {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString actionKey = QStringLiteral("watch");
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QString appName, QString desktopEntry, QObject *parent)
    : Notifier(parent), appName_(std::move(appName)), desktopEntry_(std::move(desktopEntry))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The slot's argument types must match the signal's D-Bus signature (uint32, string). The
    // server may broadcast these signals for other programs' notifications too, so the handlers go
    // by known ids.
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void FreedesktopNotifier::show(const QString &key, const QString &title, const QString &body, const QString &actionLabel)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Emitted before show() returns, whereas a failed call is reported later from the event
        // loop.
        Q_EMIT unavailable(key, title, body, actionLabel);
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Also the default action, so that a click on the notification itself does the same.
    const QStringList actions{actionKey, actionLabel, QStringLiteral("default"), actionLabel};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry_}};
    // The D-Bus signature follows from the C++ types, hence the explicit uint and int. Zero
    // replaces no earlier notification, and -1 leaves the display time to the server.
    notify << appName_ << uint(0) << desktopEntry_ << title << body << actions << hints << int(-1);
    // As parent and as connection context, `this` ensures that the callback does not run once the
    // notifier is gone.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, title, body, actionLabel](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            Q_EMIT unavailable(key, title, body, actionLabel);
            return;
        }
        shown_.insert(reply.value(), key);
    });
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    const auto it = shown_.constFind(id);
    if (it == shown_.cend() || (action != actionKey && action != QLatin1String("default")))
        return;
    // The key is copied because erasing invalidates the iterator. Erasing before the signal means
    // that a second action for the same id is ignored, and that a handler may call show() again.
    const QString key = *it;
    shown_.erase(it);
    Q_EMIT actionInvoked(key);
}

// Ids that are not in the table, such as one whose action was already taken, are ignored.
void FreedesktopNotifier::onClosed(uint id, uint) { shown_.remove(id); }

} // namespace orvane::platform
