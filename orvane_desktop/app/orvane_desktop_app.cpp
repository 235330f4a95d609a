/*
 * Builds the app's object graph and connects its parts to the platform facilities. The constructor
 * makes only what exists without services: navigator, dialogs, message bar and updater. start()
 * launches create(), a coroutine that awaits the shared services and ends in the failed or the
 * ready phase; on success it builds players, dispatcher, session, home screen and reminders on top
 * of them. A due reminder becomes a system notice, or an in-window one, and acting on either leads
 * by match id back to that match's screen.
 */
#include "app/orvane_desktop_app.h"

#include "core/link_rules.h"
#include "core/match_texts.h"
#include "core/startup_trace.h"
#include "features/match/desktop_match_detail_page.h"
#include "features/player/mpv/mpv_player.h"
#include "features/player/mpv/rewind_cache.h"
#include "platform/qt_platform.h"

#include <QLoggingCategory>
#include <QTimer>

namespace orvane {

Q_LOGGING_CATEGORY(lcApp, "orvane.app", QtWarningMsg)

namespace {
// Off the start-up path: a look through one folder, when the home screen has been shown.
constexpr std::chrono::seconds rewindSweepDelay{3};
} // namespace

OrvaneDesktopApp::OrvaneDesktopApp(platform::Platform *platform, OrvaneEndpoints endpoints, QString updateHost, QObject *parent)
    : QObject(parent), platform_(platform), endpoints_(std::move(endpoints)), updater_(platform->updater.get(), std::move(updateHost)),
      navigator_(new Navigator(this)), dialogs_(new DialogService(this)), messages_(new MessageBar(this))
{
    // Platform facilities may be null, so each is tested before use. Connecting here, ahead of
    // startUpdateCheck(), means no announced update is missed.
    if (platform_->updater) {
        connect(platform_->updater.get(), &platform::AutoUpdater::updateAvailable, this, [this](const QString &version, const QUrl &url) {
            updateVersion_ = version;
            updateUrl_ = url;
            Q_EMIT updateChanged();
        });
    }
}

OrvaneDesktopApp::~OrvaneDesktopApp() = default;

QString OrvaneDesktopApp::appVersion() const { return platform_->version ? platform_->version->version() : QString(); }

void OrvaneDesktopApp::start()
{
    // The empty continuation suffices because create() reports its outcome through phase_ and
    // phaseChanged().
    QCoro::connect(create(), this, [] {});
}

QCoro::Task<> OrvaneDesktopApp::create()
{
    // The app object can be destroyed while the coroutine is suspended, so the result and error
    // text stay in locals until the guard has been checked.
    QPointer<OrvaneDesktopApp> guard(this);
    std::unique_ptr<DesktopServices> services;
    QString failure;
    try {
        auto task = DesktopServices::create(platform_, endpoints_);
        services = co_await task;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("The app could not start");
    }
    if (!guard)
        co_return;
    startup::mark("services");
    if (!services) {
        qCWarning(lcApp).noquote() << "start-up failed:" << failure;
        bootError_ = failure;
        phase_ = Phase::failed;
        Q_EMIT phaseChanged();
        co_return;
    }
    services_ = std::move(services);
    players_ =
        std::make_unique<MpvPlayerFactory>(platform_->video ? platform_->video->playerProperties() : QList<std::pair<QString, QString>>{});
    dispatcher_ = std::make_unique<StreamDispatcher>(services_.get(), navigator_, dialogs_, messages_, players_.get());
    miniPlayer_ = std::make_unique<MiniPlayer>(services_->prefs());
    // mainWindow_ is read at this point, so setMainWindow() has to be called before the services
    // are ready; without a window the closing hook below is not connected.
    dispatcher_->setMiniPlayer(miniPlayer_.get(), mainWindow_);
    // Closing the app's window ends the app: the mini-player goes with it rather than keeping the
    // process alive on its own (a minimised window stays visible and keeps it).
    if (mainWindow_)
        connect(mainWindow_, &QWindow::visibleChanged, miniPlayer_.get(), [mini = miniPlayer_.get()](bool visible) {
            if (!visible)
                mini->closeCurrent();
        });
    // Rewind windows left on disk by a run that died go, once the first screen is up.
    QTimer::singleShot(rewindSweepDelay, this, [] { RewindCache::sweep(); });
    session_ = std::make_unique<SessionController>(services_.get());
    home_ = std::make_unique<DesktopHomePage>(services_.get(), session_.get(), navigator_, dialogs_, messages_, dispatcher_.get());
    accountPanel_ = std::make_unique<AccountPanel>(session_.get(), services_.get(), dialogs_, messages_);
    connect(accountPanel_.get(), &AccountPanel::signInRequested, home_.get(), &DesktopHomePage::showLoginGate);
    reminders_ = std::make_unique<KickoffReminders>(services_->prefs());
    home_->setReminders(reminders_.get());
    connect(reminders_.get(), &KickoffReminders::due, this, &OrvaneDesktopApp::announceKickoff);
    if (platform_->notifier) {
        connect(platform_->notifier.get(), &platform::Notifier::actionInvoked, this, &OrvaneDesktopApp::watchAnnounced);
        // No notification service: the app's own notice, in its window.
        connect(platform_->notifier.get(), &platform::Notifier::unavailable, this,
                [this](const QString &key, const QString &title, const QString &body, const QString &actionLabel) {
                    QPointer<OrvaneDesktopApp> guard(this);
                    messages_->showNotice(title + QStringLiteral(" — ") + body, actionLabel, [guard, key] {
                        if (guard)
                            guard->watchAnnounced(key);
                    });
                });
    }
    // The phase changes only after every controller exists, because QML re-reads home, session,
    // accountPanel and miniPlayer on phaseChanged().
    phase_ = Phase::ready;
    Q_EMIT phaseChanged();
    startup::mark("app-ready");
    QCoro::connect(session_->bootstrap(), this, [] {});
}

void OrvaneDesktopApp::announceKickoff(const MatchModel &match)
{
    // The id keys both announced_ and the notice, so a match without one cannot be announced.
    if (!platform_->notifier || !match.id)
        return;
    // Stored before the notice is shown, so a reply arriving during show() already finds the
    // match. With teams A and B in league Cup, the title is "A vs B" and the body "Cup · Kick-off
    // now".
    announced_.insert(*match.id, match);
    const QString title = match_texts::homeName(match) + QStringLiteral(" vs ") + match_texts::awayName(match);
    const QString league = match_texts::leagueTitle(match, {});
    const QString body = league.isEmpty() ? QStringLiteral("Kick-off now") : league + QStringLiteral(" · Kick-off now");
    platform_->notifier->show(*match.id, title, body, QStringLiteral("Watch"));
}

void OrvaneDesktopApp::watchAnnounced(const QString &matchId)
{
    const auto it = announced_.constFind(matchId);
    if (it == announced_.cend() || !home_)
        return;
    // Copied first, since erasing invalidates the iterator. Erasing also makes a second action on
    // the same notice do nothing.
    const MatchModel match = *it;
    announced_.erase(it);
    if (platform::WindowManager *window = platform_->windowManager.get())
        window->bringForward();
    // One stream at a time, and the match's screen on the home screen: whatever plays stops, and
    // the screens and dialogs open now close as the viewer's Esc would close them.
    if (dispatcher_)
        dispatcher_->stopPlayback();
    dialogs_->dismissAll();
    navigator_->closeAll();
    // Comes last, or closeAll() would close the screen it opens.
    home_->openMatchDetail(match);
}

void OrvaneDesktopApp::releaseMemory() { platform::trimProcessHeap(); }

void OrvaneDesktopApp::startUpdateCheck()
{
    if (updateCheckStarted_)
        return;
    // Set before init(), so a repeated or nested call returns early.
    updateCheckStarted_ = true;
    updater_.init();
}

void OrvaneDesktopApp::openUpdatePage()
{
    if (!platform_->urls || !updateUrl_.isValid())
        return;
    // A missing or invalid address is ignored silently above; a valid one that the link rules
    // reject shows an error instead of reaching the system's opener.
    if (!link_rules::isOpenableExternally(updateUrl_)) {
        messages_->showError(QStringLiteral("Invalid link"));
        return;
    }
    platform_->urls->open(updateUrl_);
}

void OrvaneDesktopApp::dismissUpdate()
{
    // Only the version text is cleared; updateUrl_ keeps its value until the next updateAvailable
    // sets both.
    updateVersion_.clear();
    Q_EMIT updateChanged();
}

} // namespace orvane
