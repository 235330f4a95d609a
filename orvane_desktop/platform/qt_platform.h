#pragma once

#include "platform/platform.h"
#include "platform/single_instance.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QWindow>

#include <chrono>

namespace orvane::platform {

class QtScreenInfo final : public ScreenInfo
{
public:
    std::optional<DisplayInfo> primaryDisplay() override;
    QList<DisplayInfo> allDisplays() override;
    QPointF cursorPosition() override;
};

// Linux: an app-specific id derived from /etc/machine-id with a keyed hash (the raw machine id must
// not leave the machine), the DMI product name or else the host name as model. macOS and Windows: the
// system's own machine id and model.
class QtDeviceInfo final : public DeviceInfo
{
public:
    std::optional<DeviceDetails> query() override;
    QString unknownModel() const override;
    // The app-specific id for a machine id: HMAC-SHA256 keyed with the machine id over the app's name,
    // as 32 lower-case hexadecimal digits.
    static QString appSpecificId(const QByteArray &machineId);
};

class QtSecureRandom final : public SecureRandom
{
public:
    QByteArray bytes(int count) override;
};

class QtAppVersion final : public AppVersion
{
public:
    QString version() const override;
    QString buildNumber() const override;
};

class QtUrlLauncher final : public UrlLauncher
{
public:
    bool open(const QUrl &url) override;
};

class QtProcessRunner final : public ProcessRunner
{
public:
    bool fileExists(const QString &path) override;
    bool directoryExists(const QString &path) override;
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;
    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool restartApplication() override;
    // The one-instance guard this app holds: a restart hands its name over to the new copy.
    void setInstanceGuard(SingleInstance *guard) { guard_ = guard; }

private:
    QPointer<SingleInstance> guard_;
};

// Reads an RSS appcast (item, sparkle:version or sparkle:shortVersionString, enclosure url) and
// reports the newest version above the running one.
class QtAutoUpdater final : public AutoUpdater
{
    Q_OBJECT
public:
    // An appcast lists a few versions with their notes: one larger than this is refused.
    static constexpr qint64 maxFeedBytes = 4LL * 1024 * 1024;
    // However slowly the feed comes, the check ends after this long (nothing waits on it, so a slow
    // line gets time).
    static constexpr std::chrono::milliseconds feedDeadline{120000};

    explicit QtAutoUpdater(QString currentVersion, QObject *parent = nullptr);
    void setFeedUrl(const QUrl &url) override { feed_ = url; }
    void checkForUpdatesInBackground() override;
    void setLimits(qint64 maxBytes, std::chrono::milliseconds deadline)
    {
        maxBytes_ = maxBytes;
        deadline_ = deadline;
    }

    struct Offer
    {
        QString version;
        QUrl downloadUrl;
    };
    // One check: the newest offer above the running version (also emitted as updateAvailable), or
    // nothing when there is none or the feed could not be read (a failure is only logged).
    QCoro::Task<std::optional<Offer>> check();
    // The newest offer above `current` whose download address is secure (isSecureAddress).
    static std::optional<Offer> newerOffer(const QByteArray &appcast, const QString &current);
    // Updates travel over https only; plain http is taken from this machine alone (a local feed).
    static bool isSecureAddress(const QUrl &url);

private:
    QString current_;
    QUrl feed_;
    qint64 maxBytes_ = maxFeedBytes;
    std::chrono::milliseconds deadline_ = feedDeadline;
    QNetworkAccessManager nam_;
};

class MpvVideoBackend final : public VideoBackend
{
public:
    void registerPlayer(const QList<std::pair<QString, QString>> &properties) override { properties_ = properties; }
    QList<std::pair<QString, QString>> playerProperties() const override { return properties_; }

private:
    QList<std::pair<QString, QString>> properties_;
};

// The freedesktop screen saver service on Linux (org.freedesktop.ScreenSaver over the session bus);
// elsewhere it does nothing.
// Keeps the desktop's screen saver away through org.freedesktop.ScreenSaver. Every call is
// asynchronous: a slow or absent service never holds the GUI thread.
class DBusScreenSaverInhibitor final : public QObject, public ScreenSaverInhibitor
{
    Q_OBJECT
public:
    explicit DBusScreenSaverInhibitor(QString service = QStringLiteral("org.freedesktop.ScreenSaver"), QString busName = QString());
    ~DBusScreenSaverInhibitor() override;
    void setInhibited(bool inhibited, const QString &reason) override;
    bool holdsInhibition() const { return cookie_.has_value(); }

Q_SIGNALS:
    // The service answered an inhibition request (for tests and diagnostics).
    void answered();

private:
    void release(uint cookie);

    QString service_;
    QString busName_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<uint> cookie_;
};

class QtWindowManager final : public WindowManager
{
    Q_OBJECT
public:
    explicit QtWindowManager(QWindow *window, QObject *parent = nullptr);
    QCoro::Task<> ensureInitialized() override;
    void waitUntilReadyToShow() override { }
    void setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) override;
    bool isFullScreen() const override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void setFullScreen(bool on) override;
    void unmaximize() override;
    void restore() override;
    void setSize(const QSize &size) override;
    QSize size() const override;
    void setPosition(const QPoint &topLeft) override;
    QPoint position() const override;
    void setMinimumSize(const QSize &size) override;
    void setTitle(const QString &title) override;
    void show() override;
    void focus() override;
    void bringForward() override;

private:
    QPointer<QWindow> window_;
    Qt::WindowStates lastState_;
};

// Process-wide heap setting, made once at start before any thread exists: every mpv instance runs a
// dozen threads, and glibc gives each new thread a heap arena of its own that outlives it, so each
// stream opened left tens of megabytes behind. Two arenas keep that bounded.
void tuneProcessHeap();
// With no TZ set, glibc looks at /etc/localtime again (a file-system call) on every local-time
// conversion, and a day's match list makes thousands of them on the GUI thread. Pointing TZ at the
// same file, as glibc documents, has it read once. Call before any thread exists; a TZ the user set
// is left alone.
void cacheLocalTimeZone();
// Hands freed heap pages back to the system (after a screen with a web page or a player has gone, the
// allocator would otherwise keep them).
void trimProcessHeap();

// The real facilities for a window (the host's main window).
Platform createQtPlatform(QWindow *mainWindow, SingleInstance *instance = nullptr);

} // namespace orvane::platform
