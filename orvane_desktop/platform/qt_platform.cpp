/*
 * Implements the platform interfaces with Qt, D-Bus and a few direct system calls, and
 * createQtPlatform() assembles them into one Platform. Screen, device and window queries answer on
 * the spot; running a program, checking for updates and inhibiting the screen saver finish later,
 * so the latter two recheck what may have changed while they waited. An update check leads from
 * the feed address through a bounded download and the appcast parser to a signal. Window signals
 * are derived by comparing the window's states with the last ones seen. Three free functions
 * adjust the C library's heap and time zone handling for the whole process.
 */
#include "platform/qt_platform.h"

#include "platform/freedesktop_notifier.h"
#include "platform/mpris_session.h"

#include "api/reply_limits.h"
#include "session/secret_store.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QHostAddress>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoroNetworkReply>
#include <QCoroProcess>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVersionNumber>
#include <QXmlStreamReader>

#include "constants/orvane_endpoints.h"

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane::platform {

// The default threshold is warning, so the debug lines about failed update checks stay hidden
// until this category is enabled.
Q_LOGGING_CATEGORY(lcPlatform, "orvane.platform", QtWarningMsg)

// ---- screens ----------------------------------------------------------------------------------

namespace {
// The pointer must not be null; primaryDisplay() checks it first. The two optional fields are set
// together or not at all, depending on whether the available area is valid.
DisplayInfo displayOf(const QScreen *s)
{
    const QRect avail = s->availableGeometry();
    DisplayInfo d{s->geometry().size().toSizeF(), std::nullopt, std::nullopt};
    if (avail.isValid()) {
        d.visibleSize = avail.size().toSizeF();
        d.visiblePosition = avail.topLeft().toPointF();
    }
    return d;
}
} // namespace

std::optional<DisplayInfo> QtScreenInfo::primaryDisplay()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return std::nullopt;
    return displayOf(s);
}

QList<DisplayInfo> QtScreenInfo::allDisplays()
{
    QList<DisplayInfo> out;
    for (const QScreen *s : QGuiApplication::screens())
        out.append(displayOf(s));
    return out;
}

QPointF QtScreenInfo::cursorPosition() { return QCursor::pos().toPointF(); }

// ---- device -----------------------------------------------------------------------------------

QString QtDeviceInfo::appSpecificId(const QByteArray &machineId)
{
    // The machine id is the HMAC key and the fixed text is the message, so the raw id is not
    // exposed while one machine keeps one result. Changing the text would give every device a new
    // id.
    const QByteArray mac =
        QMessageAuthenticationCode::hash(QByteArrayLiteral("orvane-desktop/device-id/v1"), machineId.trimmed(), QCryptographicHash::Sha256);
    // SHA-256 gives 32 bytes, which is 64 hex digits; the first 32 digits are kept, that is 128
    // bits.
    return QString::fromLatin1(mac.toHex().left(32));
}

// Each source is read on its own: one that cannot be read leaves its field empty and does not fail
// the query.
std::optional<DeviceDetails> QtDeviceInfo::query()
{
    DeviceDetails d;
    d.computerName = QSysInfo::machineHostName();
#if defined(Q_OS_LINUX)
    QFile machineId(QStringLiteral("/etc/machine-id"));
    if (machineId.open(QIODevice::ReadOnly)) {
        // The file ends in a newline, so it is trimmed before the test; a blank file counts as
        // having no id.
        const QByteArray raw = machineId.readAll().trimmed();
        if (!raw.isEmpty())
            d.systemGuid = appSpecificId(raw);
    }
    // Machines without DMI tables, as many ARM boards are, lack this file, and modelName stays
    // empty.
    QFile product(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (product.open(QIODevice::ReadOnly))
        d.modelName = QString::fromUtf8(product.readAll()).trimmed();
#else
    // macOS: the IOPlatformUUID; Windows: the MachineGuid.
    const QByteArray id = QSysInfo::machineUniqueId();
    if (!id.isEmpty())
        d.systemGuid = QString::fromLatin1(id);
    d.modelName = QSysInfo::prettyProductName();
#endif
    return d;
}

QString QtDeviceInfo::unknownModel() const
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS device");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows device");
#else
    return QStringLiteral("Linux device");
#endif
}

// ---- small facilities -------------------------------------------------------------------------

QByteArray QtSecureRandom::bytes(int count)
{
    // The buffer starts with undefined content, and the loop overwrites every byte of it.
    QByteArray out(count, Qt::Uninitialized);
    // system() draws from the operating system's secure source, unlike a seeded generator;
    // bounded(256) yields 0 to 255, so each byte value can occur.
    for (int i = 0; i < count; ++i)
        out[i] = char(QRandomGenerator::system()->bounded(256));
    return out;
}

QString QtAppVersion::version() const { return QCoreApplication::applicationVersion(); }
QString QtAppVersion::buildNumber() const { return QStringLiteral(ORVANE_BUILD_NUMBER); }

// An invalid address is not handed to the desktop. True means that the request was handed over,
// not that a page has loaded.
bool QtUrlLauncher::open(const QUrl &url) { return url.isValid() && QDesktopServices::openUrl(url); }

bool QtProcessRunner::fileExists(const QString &path) { return QFileInfo(path).isFile(); }
bool QtProcessRunner::directoryExists(const QString &path) { return QFileInfo(path).isDir(); }

// The arguments are taken by value because the coroutine is suspended while the program runs and
// references to the caller's objects could dangle. The process lives in the coroutine's frame and
// is destroyed when the coroutine ends.
QCoro::Task<ProcessResult> QtProcessRunner::run(QString program, QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // A program that reads its input gets end-of-file at once instead of waiting for input that
    // will not come.
    process->setStandardInputFile(QProcess::nullDevice());
    ProcessResult result;
    const bool started = co_await qCoro(process.get()).start();
    if (!started)
        co_return result;
    result.started = true;
    // There is no time limit: the caller stays suspended for as long as the program runs.
    co_await qCoro(process.get()).waitForFinished(-1);
    // After a crash exitCode() means nothing, so -1 is reported; a normal exit with 3 gives 3.
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.errorOutput = process->readAllStandardError();
    co_return result;
}

bool QtProcessRunner::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool QtProcessRunner::restartApplication()
{
    // The new copy gets an empty argument list, so options given to this one are not carried over.
    const QString program = QCoreApplication::applicationFilePath();
    // The new copy must find the app's name free, or it would hand itself over to this one as it
    // ends; so the name goes first.
    const bool started = guard_ ? guard_->handOverTo(program, {}) : startDetachedAlone(program, {});
    if (!started)
        qWarning("The app could not start again");
    // This copy ends either way, as a restart that could not start the new copy still does.
    QCoreApplication::exit(0);
    return started;
}

// ---- auto-updater -----------------------------------------------------------------------------

QtAutoUpdater::QtAutoUpdater(QString currentVersion, QObject *parent) : AutoUpdater(parent), current_(std::move(currentVersion)) { }

// Works on the bytes alone, without network access, and picks the highest usable version newer
// than current. Versions compare by number, not as text: with 1.9.0 running, items 1.9.5 and
// 1.10.0 give 1.10.0.
std::optional<QtAutoUpdater::Offer> QtAutoUpdater::newerOffer(const QByteArray &appcast, const QString &current)
{
    // This is a namespace identifier to compare with and is not fetched.
    const QString sparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
    QXmlStreamReader xml(appcast);
    std::optional<Offer> best;
    Offer item;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1StringView("item")) {
                inItem = true;
                // Starts empty so that an item lacking a version or address cannot inherit one
                // from the item before.
                item = Offer{};
            } else if (inItem && xml.name() == QLatin1StringView("enclosure")) {
                item.downloadUrl = QUrl(xml.attributes().value(QLatin1StringView("url")).toString());
                const auto v = xml.attributes().value(sparkle, QLatin1StringView("version"));
                if (!v.isEmpty() && item.version.isEmpty())
                    item.version = v.toString();
            } else if (inItem && xml.namespaceUri() == sparkle
                       && (xml.name() == QLatin1StringView("shortVersionString") || xml.name() == QLatin1StringView("version"))) {
                // readElementText() moves the reader to the matching end tag, whose name is the
                // same, so the name test below still works.
                const QString text = xml.readElementText().trimmed();
                // shortVersionString overrides whatever was found, while version only fills a gap.
                // With 412 as version and 2.3.0 as shortVersionString, either order gives 2.3.0.
                if (xml.name() == QLatin1StringView("shortVersionString") || item.version.isEmpty())
                    item.version = text;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1StringView("item")) {
            inItem = false;
            // An item is judged at its end tag because address and version can come in either
            // order. Text without a leading number parses to null and drops the item; of two equal
            // versions the first stays.
            const QVersionNumber offered = QVersionNumber::fromString(item.version);
            if (!offered.isNull() && item.downloadUrl.isValid() && isSecureAddress(item.downloadUrl)
                && (!best || offered > QVersionNumber::fromString(best->version)))
                best = item;
        }
    }
    // Malformed XML discards the whole feed, including items that were already read well, so a
    // truncated download offers nothing.
    if (xml.hasError() || !best)
        return std::nullopt;
    if (QVersionNumber::fromString(best->version) <= QVersionNumber::fromString(current))
        return std::nullopt;
    return best;
}

// Accepts https to any host and plain http only to this machine. An address without a host, such
// as that of a local file, is refused.
bool QtAutoUpdater::isSecureAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1StringView("https"))
        return true;
    // This parses without a name lookup, so a host name other than localhost gives a null address
    // and does not count as loopback, whatever it resolves to.
    const QHostAddress address(url.host());
    const bool loopback =
        url.host().compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback());
    return scheme == QLatin1StringView("http") && loopback;
}

void QtAutoUpdater::checkForUpdatesInBackground()
{
    // The result is dropped here because check() emits updateAvailable itself.
    QCoro::connect(check(), this, [] {});
}

QCoro::Task<std::optional<QtAutoUpdater::Offer>> QtAutoUpdater::check()
{
    if (!isSecureAddress(feed_)) {
        qCWarning(lcPlatform) << "update check skipped: the feed address is not https";
        co_return std::nullopt;
    }
    // This object may be destroyed while the reply is awaited; after that no member may be
    // touched, so the guard is tested right after resuming.
    QPointer<QtAutoUpdater> guard(this);
    QNetworkRequest request(feed_);
    // This limit concerns a stalled transfer, while deadline_ bounds the total time.
    request.setTransferTimeout(30000);
    // deleteLater() is used because the coroutine may resume from within one of the reply's own
    // signals, where deleting it directly would pull it away under its caller.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(nam_.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    // Bounded like every other transfer: in size, and in time however slowly the feed trickles in.
    const ReplyLimits limits(reply.get(), maxBytes_, deadline_);
    co_await reply.get();
    if (!guard)
        co_return std::nullopt;
    // Tested before reply->error(), so a transfer cut by a limit is logged with that limit.
    if (limits.cut() != ReplyLimits::Cut::none) {
        qCDebug(lcPlatform).noquote()
            << (limits.cut() == ReplyLimits::Cut::tooLarge
                    ? QStringLiteral("update check failed: the feed is larger than %1 bytes").arg(maxBytes_)
                    : QStringLiteral("update check failed: the feed did not come within %1 ms").arg(deadline_.count()));
        co_return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcPlatform) << "update check failed:" << reply->errorString();
        co_return std::nullopt;
    }
    // A redirect may not take the feed off a secure address either.
    if (!isSecureAddress(reply->url()))
        co_return std::nullopt;
    std::optional<Offer> offer = newerOffer(reply->readAll(), current_);
    if (offer)
        Q_EMIT updateAvailable(offer->version, offer->downloadUrl);
    co_return offer;
}

// ---- screen saver -----------------------------------------------------------------------------

namespace {
// A non-empty name picks a connection opened earlier under that name; an empty one means the
// shared session bus.
QDBusConnection busFor(const QString &name) { return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name); }
} // namespace

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(QString service, QString busName)
    : service_(std::move(service)), busName_(std::move(busName))
{ }

DBusScreenSaverInhibitor::~DBusScreenSaverInhibitor()
{
    if (cookie_)
        release(*cookie_);
}

// The cookie is a parameter because it is not always the stored one: a late answer that is no
// longer wanted is released without ever reaching cookie_.
void DBusScreenSaverInhibitor::release(uint cookie)
{
#if defined(Q_OS_LINUX)
    QDBusMessage call = QDBusMessage::createMethodCall(service_, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
    call << cookie;
    // No answer is awaited.
    busFor(busName_).send(call);
#else
    Q_UNUSED(cookie);
#endif
}

// wanted_ holds the latest wish, pending_ marks a call in flight and cookie_ an inhibition that is
// held. Turned on and off again before the answer, cookie 7 is released on arrival; turned on once
// more before the answer, it is kept.
void DBusScreenSaverInhibitor::setInhibited(bool inhibited, const QString &reason)
{
#if defined(Q_OS_LINUX)
    wanted_ = inhibited;
    if (!inhibited) {
        if (cookie_)
            release(*cookie_);
        // Cleared so that a second "off", or the destructor, does not release the same cookie
        // again.
        cookie_.reset();
        return;
    }
    // One inhibition is enough: a second request would bring a second cookie, and only one can be
    // stored. The reason given first stays in force.
    if (cookie_ || pending_)
        return;
    QDBusConnection bus = busFor(busName_);
    if (!bus.isConnected())
        return; // no session bus: nothing to keep away
    QDBusMessage call = QDBusMessage::createMethodCall(service_, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    pending_ = true;
    // After 5000 ms without an answer the call ends as an error, which clears pending_ and lets a
    // later request try again.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        pending_ = false;
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError()) {
            // Playback may have stopped while the service took its time.
            if (wanted_)
                cookie_ = reply.value();
            else
                release(reply.value());
        }
        // Emitted for failures as well as successes.
        Q_EMIT answered();
    });
#else
    Q_UNUSED(inhibited);
    Q_UNUSED(reason);
#endif
}

// ---- window -----------------------------------------------------------------------------------

QtWindowManager::QtWindowManager(QWindow *window, QObject *parent)
    : WindowManager(parent), window_(window), lastState_(window->windowStates())
{
    // The signal names a single state, but a window can hold several, so the full set is read from
    // the window. Going from maximised to maximised plus full screen emits only enteredFullScreen.
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
        const Qt::WindowStates now = window_->windowStates();
        const Qt::WindowStates before = lastState_;
        // Updated before the signals go out, so a slot that changes the window state again is
        // compared with the right starting point.
        lastState_ = now;
        if ((now & Qt::WindowFullScreen) && !(before & Qt::WindowFullScreen))
            Q_EMIT enteredFullScreen();
        if (!(now & Qt::WindowFullScreen) && (before & Qt::WindowFullScreen))
            Q_EMIT leftFullScreen();
        if ((now & Qt::WindowMaximized) && !(before & Qt::WindowMaximized))
            Q_EMIT maximized();
        if (!(now & Qt::WindowMaximized) && (before & Qt::WindowMaximized))
            Q_EMIT unmaximized();
    });
    // Width and height report separately, so a resize that changes both emits resized twice.
    connect(window, &QWindow::widthChanged, this, &WindowManager::resized);
    connect(window, &QWindow::heightChanged, this, &WindowManager::resized);
}

QCoro::Task<> QtWindowManager::ensureInitialized() { co_return; }

void QtWindowManager::setTitleBarStyle(TitleBarStyle style, bool)
{
    if (window_)
        window_->setFlag(Qt::FramelessWindowHint, style == TitleBarStyle::hidden);
}

bool QtWindowManager::isFullScreen() const { return window_ && (window_->windowStates() & Qt::WindowFullScreen); }
bool QtWindowManager::isMaximized() const { return window_ && (window_->windowStates() & Qt::WindowMaximized); }
bool QtWindowManager::isMinimized() const { return window_ && (window_->windowStates() & Qt::WindowMinimized); }

void QtWindowManager::setFullScreen(bool on)
{
    if (!window_)
        return;
    // showNormal() would also make a hidden window appear, so for a hidden one only the
    // full-screen flag is cleared.
    if (on)
        window_->showFullScreen();
    else if (window_->isVisible())
        window_->showNormal();
    else
        window_->setWindowStates(window_->windowStates() & ~Qt::WindowFullScreen);
}

void QtWindowManager::unmaximize()
{
    // Only this one flag is cleared, so a full-screen or minimised state is kept.
    if (window_)
        window_->setWindowStates(window_->windowStates() & ~Qt::WindowMaximized);
}

void QtWindowManager::restore()
{
    // The other flags stay, so a window that was maximised before it was minimised comes back
    // maximised.
    if (window_)
        window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
}

void QtWindowManager::setSize(const QSize &size)
{
    if (window_)
        window_->resize(size);
}

QSize QtWindowManager::size() const { return window_ ? window_->size() : QSize(); }

void QtWindowManager::setPosition(const QPoint &topLeft)
{
    if (window_)
        window_->setPosition(topLeft);
}

QPoint QtWindowManager::position() const { return window_ ? window_->position() : QPoint(); }

void QtWindowManager::setMinimumSize(const QSize &size)
{
    if (window_)
        window_->setMinimumSize(size);
}

void QtWindowManager::setTitle(const QString &title)
{
    if (window_)
        window_->setTitle(title);
}

void QtWindowManager::show()
{
    if (window_)
        window_->show();
}

void QtWindowManager::focus()
{
    if (window_) {
        // raise() changes the stacking order only; keyboard focus is a separate request, which the
        // window system may decline.
        window_->raise();
        window_->requestActivate();
    }
}

void QtWindowManager::bringForward()
{
    if (!window_ || !window_->isVisible())
        return;
    // Restored before focusing, because a minimised window has nothing on screen to raise or
    // activate.
    restore();
    focus();
}

void tuneProcessHeap()
{
#if defined(__GLIBC__)
    // glibc otherwise adds arenas as threads compete for memory, and each keeps its own free
    // blocks. Arenas that already exist stay, so this belongs before worker threads start.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void cacheLocalTimeZone()
{
    // With TZ unset, glibc checks /etc/localtime again on each local time conversion; with a path
    // set, it loads the file once. A later change of the system's zone then goes unnoticed. A TZ
    // set by the user is kept. Changing the environment is not thread-safe, so this belongs before
    // other threads start.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

void trimProcessHeap()
{
#if defined(__GLIBC__)
    // Hands free heap pages back to the system. It walks the whole heap, so it suits quiet moments
    // after much memory was freed, not frequent calls.
    malloc_trim(0);
#endif
}

// ---- all of them ------------------------------------------------------------------------------

Platform createQtPlatform(QWindow *mainWindow, SingleInstance *instance)
{
    Platform p;
    p.preferences = std::make_unique<SettingsPreferencesStore>();
    const QString secretsFile = FileSecretStore::defaultPath();
    // The keychain store goes first and the file store second; the file's path is also passed on
    // its own.
    p.secrets = std::make_unique<ResilientSecretStore>(std::make_unique<KeychainSecretStore>(build::keychainService()),
                                                       std::make_unique<FileSecretStore>(secretsFile), secretsFile);
    p.windowManager = std::make_unique<QtWindowManager>(mainWindow);
    p.screens = std::make_unique<QtScreenInfo>();
    p.device = std::make_unique<QtDeviceInfo>();
    p.version = std::make_unique<QtAppVersion>();
    p.urls = std::make_unique<QtUrlLauncher>();
    auto processes = std::make_unique<QtProcessRunner>();
    // Set while the concrete type is at hand, since the ProcessRunner interface has no such
    // method. The pointer is not owned and may be null, which restartApplication() handles.
    processes->setInstanceGuard(instance);
    p.processes = std::move(processes);
    p.random = std::make_unique<QtSecureRandom>();
    p.updater = std::make_unique<QtAutoUpdater>(QCoreApplication::applicationVersion());
    p.video = std::make_unique<MpvVideoBackend>();
    p.screenSaver = std::make_unique<DBusScreenSaverInhibitor>();
    // Needs the window manager created above. Platform's members are destroyed in reverse order,
    // so the session goes before the window it points to.
    p.mediaSession = std::make_unique<MprisSession>(p.windowManager.get());
    p.notifier = std::make_unique<FreedesktopNotifier>();
    return p;
}

} // namespace orvane::platform
