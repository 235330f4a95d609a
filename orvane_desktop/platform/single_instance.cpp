#include "platform/single_instance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <QVariantMap>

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
    explicit ApplicationAdaptor(SingleInstance *owner) : QDBusAbstractAdaptor(owner), owner_(owner) { }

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

SingleInstance::SingleInstance(QString appId, QObject *parent) : QObject(parent), appId_(std::move(appId)) { }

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
    if (startDetachedAlone(program, arguments, pid))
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
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        appId_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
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

bool startDetachedAlone(const QString &program, const QStringList &arguments, qint64 *pid)
{
    // Everything the child needs is made before it exists: between fork and exec only calls that
    // are safe there run.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // The middle process reports the new process's id; the new process reports a failed exec. The
    // pipe closes itself on a successful exec, so the end of the pipe means "started".
    struct Report
    {
        int kind; // 0: the id, 1: exec failed
        int value;
    };
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        const pid_t started = ::fork();
        if (started != 0) {
            const Report r{0, int(started)};
            const bool told = started > 0 && ::write(report[1], &r, sizeof r) == ssize_t(sizeof r);
            ::_exit(told ? 0 : 1);
        }
        // Only the standard streams (and the report pipe, closed by exec) go on.
        const unsigned keep = unsigned(report[1]);
        if (keep > 3 && ::syscall(SYS_close_range, 3u, keep - 1, 0u) != 0)
            for (unsigned fd = 3; fd < keep; ++fd)
                ::close(int(fd));
        if (::syscall(SYS_close_range, keep + 1, ~0u, 0u) != 0) {
            const long limit = ::sysconf(_SC_OPEN_MAX);
            for (long fd = long(keep) + 1; fd < (limit > 0 ? limit : 1024); ++fd)
                ::close(int(fd));
        }
        ::execv(argv[0], argv.data());
        const Report r{1, errno};
        ::_exit(::write(report[1], &r, sizeof r) == ssize_t(sizeof r) ? 127 : 126);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    pid_t started = -1;
    bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    Report r{};
    ssize_t n;
    while ((n = ::read(report[0], &r, sizeof r)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n != sizeof r)
            break;
        if (r.kind == 0)
            started = pid_t(r.value);
        else
            failed = true;
    }
    ::close(report[0]);
    if (failed || started <= 0)
        return false;
    if (pid)
        *pid = started;
    return true;
}

} // namespace orvane::platform

#include "single_instance.moc"
