#pragma once

// The platform facilities the app reaches (preferences, secrets, window, screens, device, version,
// URL launcher, processes and files, secure random numbers, auto-updater, video backend). Each is an
// interface here with a Qt implementation (qt_platform.h); the host creates the real ones and tests
// create fakes. Per-OS behaviour lives in the implementations.

#include "session/preferences_store.h"
#include "session/secret_store.h"

#include <QCoroTask>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace orvane::platform {

struct DisplayInfo
{
    QSizeF size; // the full display
    std::optional<QSizeF> visibleSize; // without menu bar, dock or panels
    std::optional<QPointF> visiblePosition;
};

class ScreenInfo
{
public:
    virtual ~ScreenInfo() = default;
    // None when the primary display cannot be read.
    virtual std::optional<DisplayInfo> primaryDisplay() = 0;
    virtual QList<DisplayInfo> allDisplays() = 0;
    virtual QPointF cursorPosition() = 0;
};

struct DeviceDetails
{
    QString computerName;
    QString modelName;
    std::optional<QString> systemGuid;
};

class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;
    // None when the query fails.
    virtual std::optional<DeviceDetails> query() = 0;
    // The model text used when the query fails ("Linux device", "macOS device", "Windows device").
    virtual QString unknownModel() const = 0;
};

class SecureRandom
{
public:
    virtual ~SecureRandom() = default;
    virtual QByteArray bytes(int count) = 0;
};

class AppVersion
{
public:
    virtual ~AppVersion() = default;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    // Opens the URL in the default browser or the application registered for its scheme.
    virtual bool open(const QUrl &url) = 0;
};

// What a program run to its end left behind.
struct ProcessResult
{
    bool started = false;
    int exitCode = -1;
    QByteArray errorOutput;
};

class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    virtual bool fileExists(const QString &path) = 0;
    virtual bool directoryExists(const QString &path) = 0;
    // Runs a program (argument list, no shell) to its end.
    virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments) = 0;
    // Starts a program that lives on its own (argument list, no shell).
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Starts a new copy of this app and ends this one (also when the new copy could not be started:
    // then false).
    virtual bool restartApplication() = 0;
};

// Reads an appcast and reports a newer version than the running one.
class AutoUpdater : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setFeedUrl(const QUrl &url) = 0;
    // Starts one check without bothering the viewer; failures are silent.
    virtual void checkForUpdatesInBackground() = 0;

Q_SIGNALS:
    void updateAvailable(const QString &version, const QUrl &downloadUrl);
};

// The engine behind the built-in player, registered once at start with its global options.
class VideoBackend
{
public:
    virtual ~VideoBackend() = default;
    virtual void registerPlayer(const QList<std::pair<QString, QString>> &properties) = 0;
    virtual QList<std::pair<QString, QString>> playerProperties() const = 0;
};

// Keeps the screen saver and display sleep away while something plays.
class ScreenSaverInhibitor
{
public:
    virtual ~ScreenSaverInhibitor() = default;
    virtual void setInhibited(bool inhibited, const QString &reason) = 0;
};

// The desktop's media controls: media keys and the desktop's media panel. While a player screen is
// open it claims them with what plays, publishes its state as it changes, and takes the desktop's
// commands from the signals; `release` gives the controls up. Without such a desktop service nothing
// happens and nothing fails.
class MediaSession : public QObject
{
    Q_OBJECT
public:
    struct Track
    {
        QString title; // "Home vs Away", or the channel's name
        QString artist; // the league, when there is one
        bool live = true; // a live stream cannot seek
    };
    struct State
    {
        bool playing = false;
        qint64 positionMs = 0;
        qint64 lengthMs = 0;
        int volume = 100; // 0…100
        // A live stream that can be moved in all the same (its rewind window): the position and
        // length are then the picture's place in the window and the window's span.
        bool canSeek = false;
    };
    using QObject::QObject;
    virtual void claim(const Track &track) = 0;
    virtual void publish(const State &state) = 0;
    virtual void release() = 0;

Q_SIGNALS:
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void seekRequested(qint64 offsetMs);
    void positionRequested(qint64 positionMs);
    void volumeRequested(int percent);
};

// Desktop notifications. `show` returns at once; the viewer's click on the notification's action
// comes back as `actionInvoked` with the key it was shown with. Where the desktop has no notification
// service, `unavailable` asks the app to show the notice in its own window instead.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void show(const QString &key, const QString &title, const QString &body, const QString &actionLabel) = 0;

Q_SIGNALS:
    void actionInvoked(const QString &key);
    void unavailable(const QString &key, const QString &title, const QString &body, const QString &actionLabel);
};

enum class TitleBarStyle { normal, hidden };

// The main window, as the app drives it.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> ensureInitialized() = 0;
    virtual void waitUntilReadyToShow() = 0;
    virtual void setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) = 0;
    virtual bool isFullScreen() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual void unmaximize() = 0;
    virtual void restore() = 0;
    virtual void setSize(const QSize &size) = 0;
    virtual QSize size() const = 0;
    virtual void setPosition(const QPoint &topLeft) = 0;
    virtual QPoint position() const = 0;
    virtual void setMinimumSize(const QSize &size) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    // Brings the window the app has shown to the front: out of the minimised state, raised and
    // asked for the focus (the window system grants it with the activation token of the launch that
    // asked, if any). The one way the app comes forward: another launch, the desktop's media panel
    // and a notification's action all use it. A window not shown yet stays hidden (the app shows it
    // once it is ready).
    virtual void bringForward() = 0;

Q_SIGNALS:
    void enteredFullScreen();
    void leftFullScreen();
    void maximized();
    void unmaximized();
    void resized();
};

// Everything the host hands to the app.
struct Platform
{
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<ScreenInfo> screens;
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<AppVersion> version;
    std::unique_ptr<UrlLauncher> urls;
    std::unique_ptr<ProcessRunner> processes;
    std::unique_ptr<SecureRandom> random;
    std::unique_ptr<AutoUpdater> updater;
    std::unique_ptr<VideoBackend> video;
    std::unique_ptr<ScreenSaverInhibitor> screenSaver;
    std::unique_ptr<MediaSession> mediaSession;
    std::unique_ptr<Notifier> notifier;
};

} // namespace orvane::platform
