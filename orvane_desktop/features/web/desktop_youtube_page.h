#pragma once

#include "core/clock_text.h"
#include "features/web/web_view.h"
#include "features/web/youtube_player_view.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

#include <chrono>
#include <optional>

namespace orvane {

// The YouTube screen's controller. The player runs in the privacy-enhanced document with every
// YouTube control hidden and no pointer reaching it; the screen's own overlay drives it with short
// scripts and follows it through the console reports. Skips pressed within 600 ms add up into one
// seek; the controls hide 4 seconds after activity, only while playing.
class DesktopYouTubePage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopYouTubePageController)
    QML_UNCREATABLE("made by the stream dispatch")
    Q_PROPERTY(QString videoId READ videoId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString webOrigin READ webOrigin CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool dismissed READ dismissed NOTIFY changed)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 duration READ duration NOTIFY changed)
    Q_PROPERTY(qint64 seekSpan READ seekSpan NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString seekLabel READ seekLabel NOTIFY changed)
    Q_PROPERTY(bool seekVisible READ seekVisible NOTIFY changed)
public:
    DesktopYouTubePage(QString videoId, QString title, platform::WindowManager *window,
                       YoutubeOrigins origins = YoutubeOrigins::fromBuildSettings(), QObject *parent = nullptr);
    ~DesktopYouTubePage() override;

    // The video id of a YouTube address (short link, v=, embed/, /v/, /shorts/), or none.
    static std::optional<QString> extractId(const QString &text);
    // Seconds as whole milliseconds, halves away from zero.
    static qint64 sec(double seconds);

    // The document the screen runs in the view.
    // The screen's own player document; its protocol lines start with `consolePrefix`.
    QString nocookieHtml(const QString &consolePrefix) const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void close();

    // The view's web view exists: keep its controller and load the screen's document.
    Q_INVOKABLE void loadNocookiePlayer(QObject *controller, const QString &consolePrefix);
    void loadNocookiePlayer(WebViewController *controller, const QString &consolePrefix);

    Q_INVOKABLE void onReady(double duration, double current);
    Q_INVOKABLE void onPlay(double duration, double current);
    Q_INVOKABLE void onPause(double duration, double current);
    Q_INVOKABLE void onFinish(double duration, double current);
    Q_INVOKABLE void onTimeUpdate(double duration, double current);
    Q_INVOKABLE void disableIframePointer();

    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seek(int deltaSeconds);
    // A position picked on the progress bar, in milliseconds.
    Q_INVOKABLE void seekToPosition(qint64 positionMs);
    Q_INVOKABLE void show();
    Q_INVOKABLE void onHover();
    Q_INVOKABLE void onAreaTap();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat = false);
    Q_INVOKABLE void leave() { Q_EMIT leaveRequested(); }
    // Called on window transitions (fullscreen, maximise, resize): the view may pause the player.
    void resumeAfterTransition();

    QString videoId() const { return videoId_; }
    QString title() const { return title_; }
    QString webOrigin() const { return origins_.web; }
    bool ready() const { return ready_; }
    bool playing() const { return playing_; }
    bool controlsVisible() const { return controlsVisible_; }
    bool dismissed() const { return dismissed_; }
    bool fullscreen() const { return fullscreen_; }
    qint64 position() const { return position_; }
    qint64 duration() const { return duration_; }
    // The clock texts either side of the seek bar; before the length is known the bar spans a second.
    qint64 seekSpan() const { return duration_ > 0 ? duration_ : 1000; }
    QString positionText() const { return clockText(std::min(position_, seekSpan())); }
    QString durationText() const { return clockText(seekSpan()); }
    QString seekLabel() const { return seekLabel_; }
    bool seekVisible() const { return seekVisible_; }

    struct Timing
    {
        std::chrono::milliseconds hideAfter{4000};
        std::chrono::milliseconds seekGather{600};
        std::chrono::milliseconds transitionSettle{600};
    };
    void setTiming(Timing timing);

    bool isClosed() const { return closed_; }

Q_SIGNALS:
    // The screen has closed (its page is going away).
    void closed();
    void changed();
    void readyChanged();
    void leaveRequested();
    // The screen wants keyboard focus.
    void focusRequested();

private:
    void js(const QString &source);
    void playVideo();
    void pauseVideo();
    void seekTo(qint64 seconds);
    void startHideTimer();
    void ensureFocus() { Q_EMIT focusRequested(); }
    void applySeek();
    void setFullscreenFlag(bool on);
    void setReady();

    QString videoId_;
    QString title_;
    QPointer<platform::WindowManager> window_;
    YoutubeOrigins origins_;
    QList<QMetaObject::Connection> windowConnections_;
    WebViewController *controller_ = nullptr;
    QPointer<QObject> controllerObject_;
    bool controllerTracked_ = false;
    bool controlsVisible_ = true;
    bool ready_ = false;
    bool playing_ = false;
    bool dismissed_ = false;
    bool fullscreen_ = false;
    qint64 position_ = 0;
    qint64 duration_ = 0;
    int pendingSeek_ = 0;
    QString seekLabel_;
    bool seekVisible_ = false;
    bool playingBeforeTransition_ = false;
    bool closed_ = false;
    Timing timing_;
    QTimer hideTimer_;
    QTimer seekTimer_;
    QTimer transitionTimer_;
};

} // namespace orvane
