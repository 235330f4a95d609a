#include "platform/single_instance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QVariantMap>
#include <QWindow>

namespace orvane::platform {

namespace {

// The startup notification the desktop gave this launch, passed on so that the running instance may
// take the focus (X11 startup id, Wayland activation token).
QVariantMap launchPlatformData()
{
    QVariantMap data;
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startupId));
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
    return data;
}

// org.freedesktop.Application on the app's object: every way in means "come forward".
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance *owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

public Q_SLOTS:
    void Activate(const QVariantMap &platformData) { activate(platformData); }
    void Open(const QStringList &, const QVariantMap &platformData) { activate(platformData); }
    void ActivateAction(const QString &, const QVariantList &, const QVariantMap &platformData) { activate(platformData); }

private:
    void activate(const QVariantMap &platformData)
    {
        // Qt's Wayland integration reads the token from the environment when the window asks for
        // the focus.
        const QString token = platformData.value(QStringLiteral("activation-token")).toString();
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        const QString startupId = platformData.value(QStringLiteral("desktop-startup-id")).toString();
        if (!startupId.isEmpty())
            qputenv("DESKTOP_STARTUP_ID", startupId.toUtf8());
        Q_EMIT owner_->activated();
    }
    SingleInstance *owner_;
};

} // namespace

SingleInstance::SingleInstance(QString appId, QObject *parent) : QObject(parent), appId_(std::move(appId)) {}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release()
{
    if (!owns_)
        return;
    owns_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath(appId_));
    bus.unregisterService(appId_);
}

bool SingleInstance::handOverTo(const QString &program, const QStringList &arguments, qint64 *pid)
{
    const bool owned = owns_;
    release();
    if (QProcess::startDetached(program, arguments, QString(), pid))
        return true;
    if (owned && claim() != Outcome::first)
        qWarning("Orvane could not take its name on the session bus back");
    return false;
}

QString SingleInstance::objectPath(const QString &appId)
{
    QString path = QLatin1Char('/') + appId;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::Outcome SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Outcome::noBus;
    if (!findChild<ApplicationAdaptor *>())
        new ApplicationAdaptor(this);
    if (!bus.registerObject(objectPath(appId_), this))
        return Outcome::noBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(appId_, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owns_ = true;
        return Outcome::first;
    }
    bus.unregisterObject(objectPath(appId_));
    if (!reply.isValid())
        return Outcome::noBus;

    // Someone has the name: ask it to come forward. A running instance that does not answer in
    // time still means this launch ends, rather than a second app racing the first.
    QDBusMessage call = QDBusMessage::createMethodCall(appId_, objectPath(appId_), QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("Activate"));
    call << launchPlatformData();
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qWarning("The running Orvane did not come forward: %s", qPrintable(answer.errorName()));
    return Outcome::forwarded;
}

void bringToFront(QWindow *window)
{
    if (!window || !window->isVisible())
        return;
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    window->requestActivate();
}

} // namespace orvane::platform

#include "single_instance.moc"
