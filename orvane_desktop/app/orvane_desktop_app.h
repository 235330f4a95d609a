#pragma once

#include "core/desktop_services.h"
#include "core/dialog_service.h"
#include "core/message_bar.h"
#include "core/navigator.h"
#include "core/session_controller.h"
#include "core/app_updater.h"
#include "features/account/account_panel.h"
#include "features/dispatch/stream_dispatch.h"
#include "features/home/desktop_home_page.h"
#include "features/match/kickoff_reminders.h"
#include "features/player/mini_player.h"
#include "features/player/mpv/video_player.h"

#include <QMetaEnum>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvane {

// The app root: makes the shared services while the boot splash shows, then the session holder (whose
// bootstrap starts at once), and carries the UI services every screen uses.
class OrvaneDesktopApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the entry routine")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY phaseChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY phaseChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY phaseChanged)
    Q_PROPERTY(QString bootError READ bootError NOTIFY phaseChanged)
    Q_PROPERTY(orvane::SessionController *session READ session NOTIFY phaseChanged)
    Q_PROPERTY(orvane::DesktopServices *services READ services NOTIFY phaseChanged)
    Q_PROPERTY(orvane::Navigator *navigator READ navigator CONSTANT)
    // The home screen's controller and the settings view's account panel, made with the services.
    Q_PROPERTY(orvane::DesktopHomePage *home READ home NOTIFY phaseChanged)
    Q_PROPERTY(orvane::AccountPanel *accountPanel READ accountPanel NOTIFY phaseChanged)
    Q_PROPERTY(orvane::MiniPlayer *miniPlayer READ miniPlayer NOTIFY phaseChanged)
    Q_PROPERTY(orvane::DialogService *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(orvane::MessageBar *messages READ messages CONSTANT)
    Q_PROPERTY(QString updateVersion READ updateVersion NOTIFY updateChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
public:
    enum class Phase { creating, failed, ready };
    Q_ENUM(Phase)

    OrvaneDesktopApp(platform::Platform *platform, OrvaneEndpoints endpoints, QString updateHost, QObject *parent = nullptr);
    ~OrvaneDesktopApp() override;

    // Starts making the services; the phase follows.
    void start();

    Phase phase() const { return phase_; }
    QString phaseName() const { return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(phase_))); }
    bool creating() const { return phase_ == Phase::creating; }
    bool failed() const { return phase_ == Phase::failed; }
    bool ready() const { return phase_ == Phase::ready; }
    QString bootError() const { return bootError_; }
    SessionController *session() const { return session_.get(); }
    DesktopServices *services() const { return services_.get(); }
    // Routes stream links to their screens; made with the services.
    StreamDispatcher *dispatcher() const { return dispatcher_.get(); }
    DesktopHomePage *home() const { return home_.get(); }
    KickoffReminders *reminders() const { return reminders_.get(); }
    MiniPlayer *miniPlayer() const { return miniPlayer_.get(); }
    // The app's window: the mini-player opens on its screen.
    void setMainWindow(QWindow *window) { mainWindow_ = window; }
    AccountPanel *accountPanel() const { return accountPanel_.get(); }
    Navigator *navigator() const { return navigator_; }
    DialogService *dialogs() const { return dialogs_; }
    MessageBar *messages() const { return messages_; }
    QString updateVersion() const { return updateVersion_; }
    QString appVersion() const;

    // The update check, started once by the home screen when it is first made.
    Q_INVOKABLE void startUpdateCheck();
    // Called once a full-window screen has gone: returns its freed memory to the system.
    Q_INVOKABLE void releaseMemory();
    Q_INVOKABLE void openUpdatePage();
    Q_INVOKABLE void dismissUpdate();

Q_SIGNALS:
    void phaseChanged();
    void updateChanged();

private:
    QCoro::Task<> create();

    platform::Platform *platform_;
    OrvaneEndpoints endpoints_;
    AppUpdater updater_;
    bool updateCheckStarted_ = false;
    Phase phase_ = Phase::creating;
    QString bootError_;
    std::unique_ptr<DesktopServices> services_;
    std::unique_ptr<VideoPlayerFactory> players_;
    std::unique_ptr<StreamDispatcher> dispatcher_;
    std::unique_ptr<SessionController> session_;
    std::unique_ptr<DesktopHomePage> home_;
    std::unique_ptr<AccountPanel> accountPanel_;
    std::unique_ptr<KickoffReminders> reminders_;
    std::unique_ptr<MiniPlayer> miniPlayer_;
    QPointer<QWindow> mainWindow_;
    // Matches whose kick-off notice is out, by match id, until the viewer acts on it.
    QHash<QString, MatchModel> announced_;
    void announceKickoff(const MatchModel &match);
    void watchAnnounced(const QString &matchId);
    Navigator *navigator_;
    DialogService *dialogs_;
    MessageBar *messages_;
    QString updateVersion_;
    QUrl updateUrl_;
};

} // namespace orvane
