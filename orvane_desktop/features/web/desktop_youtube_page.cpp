/*
 * Plays one YouTube video in a web view: it builds the HTML page that hosts the iframe player,
 * sends commands to it as JavaScript and turns its reports into playback state. The page reports
 * times in seconds, while duration_ and position_ hold milliseconds. Commands pass through js(),
 * which does nothing without a live view. Three single-shot timers hide the controls, gather seek
 * presses into one jump and resume playback after a window change; close() stops all three.
 */
#include "features/web/desktop_youtube_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvane {

DesktopYouTubePage::DesktopYouTubePage(QString videoId, QString title, platform::WindowManager *window, YoutubeOrigins origins,
                                       QObject *parent)
    : QObject(parent), videoId_(std::move(videoId)), title_(std::move(title)), window_(window), origins_(std::move(origins))
{
    hideTimer_.setSingleShot(true);
    seekTimer_.setSingleShot(true);
    transitionTimer_.setSingleShot(true);
    // Gives the seek and transition timers their default intervals; otherwise they would fire with
    // no delay.
    setTiming(timing_);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        // Controls hide only during playback, so a timeout that arrives after a pause or the end
        // is ignored.
        if (closed_ || !playing_)
            return;
        controlsVisible_ = false;
        Q_EMIT changed();
    });
    connect(&seekTimer_, &QTimer::timeout, this, &DesktopYouTubePage::applySeek);
    connect(&transitionTimer_, &QTimer::timeout, this, [this] {
        if (closed_)
            return;
        // Runs after each settled window change, and playback is requested only if it was on when
        // the change was noted.
        disableIframePointer();
        if (playingBeforeTransition_)
            playVideo();
    });
}

DesktopYouTubePage::~DesktopYouTubePage()
{
    if (!closed_)
        close();
}

// hideAfter needs no setting here, because startHideTimer() reads it on each start.
void DesktopYouTubePage::setTiming(Timing timing)
{
    timing_ = timing;
    seekTimer_.setInterval(timing_.seekGather);
    transitionTimer_.setInterval(timing_.transitionSettle);
}

// Patterns are tried in order and the first match wins. "watch?v=abcdefghijk&t=5" gives
// "abcdefghijk"; a longer run of valid characters is cut to its first 11.
std::optional<QString> DesktopYouTubePage::extractId(const QString &text)
{
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("youtu\\.be/([a-zA-Z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("[?&]v=([a-zA-Z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("embed/([a-zA-Z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("/v/([a-zA-Z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("/shorts/([a-zA-Z0-9_-]{11})")),
    };
    for (const QRegularExpression &pattern : patterns) {
        const auto match = pattern.match(text);
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

qint64 DesktopYouTubePage::sec(double seconds)
{
    // Only finite times within the protocol's range become milliseconds (llround of anything else is
    // undefined).
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // 12.3456 seconds becomes 12346 ms. Larger times are capped before the multiplication, so the
    // rounding stays in range.
    return std::llround(std::min(seconds, YoutubePlayerBridge::maxSeconds) * 1000);
}

// The four values are filled in by one arg() call, so a "%2" inside an inserted value is not
// replaced in turn. The id and host are written as script literals, while the script address sits
// in an attribute and is HTML-escaped. The API script is placed after the inline one, so its ready
// callback exists by the time it loads. report() stays silent until the player can give both a
// duration and a time.
QString DesktopYouTubePage::nocookieHtml(const QString &consolePrefix) const
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                          // YouTube's embedded player refuses to play without a referrer (error 153).
                          "<meta name=\"referrer\" content=\"strict-origin-when-cross-origin\">\n"
                          "<style>\n"
                          "html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }\n"
                          "#player, #player iframe, iframe { position: absolute; top: 0; left: 0; width: 100%; height: 100%; border: 0; "
                          "pointer-events: none; }\n"
                          "</style>\n</head>\n<body>\n<div id=\"player\"></div>\n"
                          "<script>\n"
                          "var player;\n"
                          "function report(name) {\n"
                          "  if (!player || !player.getDuration || !player.getCurrentTime) return;\n"
                          "  var d = player.getDuration(), c = player.getCurrentTime();\n"
                          "  if (d === undefined || d === null || c === undefined || c === null) return;\n"
                          "  %4\n"
                          "}\n"
                          "function onYouTubeIframeAPIReady() {\n"
                          "  player = new YT.Player('player', {\n"
                          "    height: '100%', width: '100%', videoId: %1, host: %2,\n"
                          "    playerVars: { autoplay: 1, controls: 0, rel: 0, modestbranding: 1, playsinline: 1, enablejsapi: 1, fs: 0, "
                          "iv_load_policy: 3 },\n"
                          "    events: {\n"
                          "      onReady: function () { report('onReady'); },\n"
                          "      onStateChange: function (e) {\n"
                          "        if (e.data === YT.PlayerState.PLAYING) report('onPlay');\n"
                          "        else if (e.data === YT.PlayerState.PAUSED) report('onPause');\n"
                          "        else if (e.data === YT.PlayerState.ENDED) report('onFinish');\n"
                          "      }\n"
                          "    }\n"
                          "  });\n"
                          "}\n"
                          "setInterval(function () { if (player && player.getCurrentTime) report('onTimeUpdate'); }, 1000);\n"
                          "</script>\n"
                          "<script src=\"%3/iframe_api\"></script>\n"
                          "</body>\n</html>\n")
        .arg(jsStringLiteral(videoId_), jsStringLiteral(origins_.nocookie), origins_.web.toHtmlEscaped(),
             YoutubePlayerBridge::reportStatement(consolePrefix));
}

void DesktopYouTubePage::start()
{
    if (!window_)
        return;
    windowConnections_ << connect(window_, &platform::WindowManager::enteredFullScreen, this, [this] {
        setFullscreenFlag(true);
        resumeAfterTransition();
    });
    windowConnections_ << connect(window_, &platform::WindowManager::leftFullScreen, this, [this] {
        setFullscreenFlag(false);
        resumeAfterTransition();
    });
    // Maximising and resizing change no flag here; they only lead to the playback check once the
    // window settles.
    for (auto signal : {&platform::WindowManager::maximized, &platform::WindowManager::unmaximized, &platform::WindowManager::resized})
        windowConnections_ << connect(window_, signal, this, &DesktopYouTubePage::resumeAfterTransition);
}

void DesktopYouTubePage::close()
{
    if (closed_)
        return;
    // Set before the signal so that a nested close() returns. Reports and window events that
    // arrive later are ignored because of it.
    closed_ = true;
    Q_EMIT closed();
    for (const auto &c : windowConnections_)
        disconnect(c);
    windowConnections_.clear();
    if (fullscreen_ && window_)
        window_->setFullScreen(false);
    hideTimer_.stop();
    // A seek that is still being gathered is dropped, not sent.
    seekTimer_.stop();
    transitionTimer_.stop();
}

void DesktopYouTubePage::loadNocookiePlayer(QObject *controller, const QString &consolePrefix)
{
    // An object that is not a WebViewController casts to null, and then nothing is loaded.
    loadNocookiePlayer(dynamic_cast<WebViewController *>(controller), consolePrefix);
}

void DesktopYouTubePage::loadNocookiePlayer(WebViewController *controller, const QString &consolePrefix)
{
    controller_ = controller;
    controllerObject_ = dynamic_cast<QObject *>(controller);
    // Records whether the controller is a QObject whose end can be noticed. Without this, a null
    // controllerObject_ could mean either a destroyed view or a controller that was never a
    // QObject.
    controllerTracked_ = !controllerObject_.isNull();
    if (controller_)
        controller_->loadHtml(nocookieHtml(consolePrefix), origins_.nocookie + QLatin1Char('/'));
}

void DesktopYouTubePage::js(const QString &source)
{
    // A view that went away takes its controller with it.
    if (!controller_ || (controllerTracked_ && !controllerObject_))
        return;
    controller_->evaluateAndForget(source);
}

// The guards inside the script make a command sent before the player exists do nothing instead of
// raising an error; pause and seek use the same form.
void DesktopYouTubePage::playVideo() { js(QStringLiteral("player && player.playVideo && player.playVideo();")); }

void DesktopYouTubePage::pauseVideo() { js(QStringLiteral("player && player.pauseVideo && player.pauseVideo();")); }

void DesktopYouTubePage::seekTo(qint64 seconds) { js(QStringLiteral("player && player.seekTo && player.seekTo(%1, true);").arg(seconds)); }

void DesktopYouTubePage::disableIframePointer()
{
    // Looks for the iframe inside the player's element first and falls back to the first one on
    // the page.
    js(QStringLiteral("var f=document.querySelector('#player iframe')||document.querySelector('iframe'); "
                      "if(f){f.style.pointerEvents='none';}"));
}

void DesktopYouTubePage::onReady(double duration, double)
{
    if (closed_)
        return;
    setReady();
    // A report with a duration of 0 keeps the last known length; onPlay() and onTimeUpdate()
    // follow the same rule.
    if (duration > 0)
        duration_ = sec(duration);
    Q_EMIT changed();
    // The player's iframe is created late and may be replaced.
    for (int delay : {0, 300, 800, 1500})
        QTimer::singleShot(delay, this, [this] {
            // Destroying this object cancels the pending calls, but a closed page may still exist
            // when they fire.
            if (!closed_)
                disableIframePointer();
        });
}

// Also called by onPlay(), so playback marks the player ready even if its ready report has not
// arrived. The signal is sent once.
void DesktopYouTubePage::setReady()
{
    if (ready_)
        return;
    ready_ = true;
    Q_EMIT readyChanged();
}

void DesktopYouTubePage::onPlay(double duration, double current)
{
    if (closed_)
        return;
    setReady();
    // Must be set before startHideTimer(), which arms the timer only while playing.
    playing_ = true;
    if (duration > 0)
        duration_ = sec(duration);
    position_ = sec(current);
    Q_EMIT changed();
    startHideTimer();
}

void DesktopYouTubePage::onPause(double, double current)
{
    if (closed_)
        return;
    playing_ = false;
    position_ = sec(current);
    hideTimer_.stop();
    // A pause brings the controls back unless the user has tapped them away, and with the timer
    // stopped they then stay.
    if (!dismissed_)
        controlsVisible_ = true;
    Q_EMIT changed();
}

void DesktopYouTubePage::onFinish(double, double)
{
    if (closed_)
        return;
    // The hide timer may still be running, but its handler does nothing once this is false.
    playing_ = false;
    if (!dismissed_)
        controlsVisible_ = true;
    Q_EMIT changed();
}

void DesktopYouTubePage::onTimeUpdate(double duration, double current)
{
    if (closed_)
        return;
    if (duration > 0)
        duration_ = sec(duration);
    position_ = sec(current);
    Q_EMIT changed();
}

void DesktopYouTubePage::togglePlayPause()
{
    ensureFocus();
    if (playing_) {
        pauseVideo();
        // The state changes without waiting for the player, whose next play or pause report
        // confirms or corrects it. Changing it before show() also keeps the hide timer from being
        // armed while paused.
        playing_ = false;
        show();
    } else {
        playVideo();
        playing_ = true;
        Q_EMIT changed();
        startHideTimer();
    }
}

void DesktopYouTubePage::seek(int deltaSeconds)
{
    // Without a known duration there is no range to clamp the target to.
    if (duration_ == 0)
        return;
    ensureFocus();
    // Presses add up until the timer fires, and each one restarts it: two presses of Right show
    // "+20s" and cause a single jump. Negative sums bring their own sign.
    pendingSeek_ += deltaSeconds;
    seekLabel_ = pendingSeek_ > 0 ? QStringLiteral("+%1s").arg(pendingSeek_) : QStringLiteral("%1s").arg(pendingSeek_);
    seekVisible_ = true;
    Q_EMIT changed();
    show();
    seekTimer_.start();
}

void DesktopYouTubePage::applySeek()
{
    // Uses the position at the time of firing, in whole seconds. At 5000 ms a pending -10 gives
    // -5, clamped to 0; at 90000 of 95500 ms a pending 20 gives 110, clamped to 95.
    const qint64 target = std::clamp<qint64>(position_ / 1000 + pendingSeek_, 0, duration_ / 1000);
    seekTo(target);
    pendingSeek_ = 0;
    if (closed_)
        return;
    // Moves the position at once, so the display does not wait for the player's next report.
    position_ = target * 1000;
    seekVisible_ = false;
    Q_EMIT changed();
}

void DesktopYouTubePage::seekToPosition(qint64 positionMs)
{
    ensureFocus();
    const qint64 chosen = std::clamp<qint64>(positionMs, 0, std::max<qint64>(duration_, 0));
    // The player gets whole seconds while position_ keeps the chosen value: 61500 ms seeks to 61
    // and shows 61500 until the next time report.
    seekTo(chosen / 1000);
    position_ = chosen;
    Q_EMIT changed();
    show();
}

void DesktopYouTubePage::show()
{
    ensureFocus();
    if (closed_)
        return;
    // Showing the controls on purpose ends a dismissal, so hovering works again.
    dismissed_ = false;
    controlsVisible_ = true;
    Q_EMIT changed();
    startHideTimer();
}

void DesktopYouTubePage::startHideTimer()
{
    // Stopped first, so that when paused no earlier countdown is left to run.
    hideTimer_.stop();
    if (playing_)
        hideTimer_.start(timing_.hideAfter);
}

void DesktopYouTubePage::onHover()
{
    // After a tap has dismissed the controls, moving the pointer must not bring them straight
    // back; another tap or a command that calls show() does.
    if (!dismissed_)
        show();
}

void DesktopYouTubePage::onAreaTap()
{
    ensureFocus();
    if (controlsVisible_) {
        hideTimer_.stop();
        controlsVisible_ = false;
        dismissed_ = true;
        Q_EMIT changed();
    } else {
        show();
    }
}

void DesktopYouTubePage::setFullscreenFlag(bool on)
{
    if (closed_ || fullscreen_ == on)
        return;
    fullscreen_ = on;
    Q_EMIT changed();
}

void DesktopYouTubePage::toggleFullscreen()
{
    const bool target = !fullscreen_;
    // Set ahead of the window's answer, whose event then changes no flag but still starts the
    // transition check.
    fullscreen_ = target;
    Q_EMIT changed();
    if (window_)
        window_->setFullScreen(target);
    startHideTimer();
}

void DesktopYouTubePage::resumeAfterTransition()
{
    if (closed_)
        return;
    playingBeforeTransition_ = playing_;
    // Each event restarts the timer, so the stream of events from dragging a window edge leads to
    // one playback request, after the last of them.
    transitionTimer_.start();
}

bool DesktopYouTubePage::handleKey(int key, bool autoRepeat)
{
    // Repeats are refused for every key, so holding an arrow seeks once and holding Space does not
    // flicker between play and pause.
    if (autoRepeat)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        leave();
        return true;
    case Qt::Key_Space:
    case Qt::Key_K:
        togglePlayPause();
        return true;
    case Qt::Key_Left:
    case Qt::Key_J:
        seek(-10);
        return true;
    case Qt::Key_Right:
    case Qt::Key_L:
        seek(10);
        return true;
    default:
        return false;
    }
}

} // namespace orvane
