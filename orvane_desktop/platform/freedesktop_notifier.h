#pragma once

#include "platform/platform.h"

#include <QHash>

namespace orvane::platform {

// Notifications through org.freedesktop.Notifications on the session bus, each with one action; the
// calls never wait on the bus. A missing service (or no bus) turns each notice into `unavailable`.
class FreedesktopNotifier final : public Notifier
{
    Q_OBJECT
public:
    explicit FreedesktopNotifier(QString appName = QStringLiteral("Orvane"), QString desktopEntry = QStringLiteral(ORVANE_APP_ID),
                                 QObject *parent = nullptr);
    void show(const QString &key, const QString &title, const QString &body, const QString &actionLabel) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    QString appName_;
    QString desktopEntry_;
    QHash<uint, QString> shown_; // notification id → key
};

} // namespace orvane::platform
