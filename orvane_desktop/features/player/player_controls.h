#pragma once

#include "core/clock_text.h"
#include "features/player/mpv/video_player.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// The player overlay's behaviour, one instance per player: shown at first, hidden 4 seconds after the
// last activity while playing (always in the live layout), clicks on the picture armed 500 ms after it
// appears, hover handled at most every 500 ms.
class PlayerControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvane::VideoPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool buffering READ buffering NOTIFY changed)
    Q_PROPERTY(bool liveLayout READ liveLayout NOTIFY changed)
    Q_PROPERTY(bool tapsArmed READ tapsArmed NOTIFY changed)
public:
    explicit PlayerControls(QObject *parent = nullptr);

    static constexpr std::chrono::milliseconds hideAfter{4000};
    static constexpr std::chrono::milliseconds armAfter{500};
    static constexpr std::chrono::milliseconds hoverEvery{500};

    VideoPlayer *player() const { return player_; }
    void setPlayer(VideoPlayer *player);
    bool live() const { return live_; }
    void setLive(bool live);
    bool shown() const { return shown_; }
    bool playing() const { return playing_; }
    bool buffering() const { return buffering_; }
    bool liveLayout() const { return liveLayout_; }
    bool tapsArmed() const { return tapsArmed_; }
    bool hideTimerRunning() const { return hideTimer_.isActive(); }

    Q_INVOKABLE void onHover();
    Q_INVOKABLE void onAreaTap();
    // After a bottom-bar button did its action.
    Q_INVOKABLE void restartHideTimer() { startHideTimer(); }
    // Shows the controls (and hides them again later) when there is news in them.
    Q_INVOKABLE void reveal() { show(); }

Q_SIGNALS:
    void changed();
    void playerChanged();

private:
    void onValue();
    void startHideTimer();
    void show();

    QPointer<VideoPlayer> player_;
    bool live_ = false;
    bool shown_ = true;
    bool playing_ = false;
    bool buffering_ = false;
    bool liveLayout_ = false;
    bool tapsArmed_ = false;
    QTimer hideTimer_;
    QTimer armTimer_;
    QElapsedTimer hover_;
};

// The progress bar's figures, redrawn at most every 200 ms for position changes (at once for a new
// duration; the buffered end alone in between).
class PlayerProgress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvane::VideoPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 duration READ duration NOTIFY changed)
    Q_PROPERTY(qint64 buffered READ buffered NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
public:
    explicit PlayerProgress(QObject *parent = nullptr) : QObject(parent) { stopwatch_.start(); }
    VideoPlayer *player() const { return player_; }
    void setPlayer(VideoPlayer *player);
    qint64 position() const { return position_; }
    qint64 duration() const { return duration_; }
    qint64 buffered() const { return buffered_; }
    QString positionText() const { return clockText(position_); }
    QString durationText() const { return clockText(duration_); }
    Q_INVOKABLE void seekTo(qint64 ms);

Q_SIGNALS:
    void changed();
    void playerChanged();

private:
    void onValue();
    QPointer<VideoPlayer> player_;
    qint64 position_ = 0, duration_ = 0, buffered_ = 0;
    QElapsedTimer stopwatch_;
};

} // namespace orvane
