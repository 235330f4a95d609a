/*
 * Turns a player's valueChanged signals into the state the overlay and progress bar show. Both
 * classes keep copies of the last values they took and compare each report against them, so a
 * report that alters nothing shown emits nothing. PlayerControls adds timers for hiding and for
 * arming taps, while PlayerProgress uses a stopwatch to limit position updates.
 */
#include "features/player/player_controls.h"

namespace orvane {

PlayerControls::PlayerControls(QObject *parent) : QObject(parent)
{
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        if (shown_) {
            shown_ = false;
            Q_EMIT changed();
        }
    });
    armTimer_.setSingleShot(true);
    connect(&armTimer_, &QTimer::timeout, this, [this] {
        tapsArmed_ = true;
        Q_EMIT changed();
    });
    hover_.start();
}

void PlayerControls::setPlayer(VideoPlayer *player)
{
    if (player == player_)
        return;
    if (player_)
        player_->disconnect(this);
    player_ = player;
    if (player_) {
        // Values the player already holds are read now, since no signal will repeat them.
        const VideoValue &v = player_->value();
        playing_ = v.playing;
        buffering_ = v.buffering;
        // A zero duration counts as live, so a recording has the live layout until its duration is
        // known.
        liveLayout_ = live_ || v.duration.count() == 0;
        connect(player_, &VideoPlayer::valueChanged, this, &PlayerControls::onValue);
        startHideTimer();
        armTimer_.start(armAfter);
    }
    Q_EMIT playerChanged();
    Q_EMIT changed();
}

void PlayerControls::setLive(bool live)
{
    if (live_ == live)
        return;
    live_ = live;
    onValue();
}

void PlayerControls::onValue()
{
    if (!player_)
        return;
    const VideoValue &v = player_->value();
    const bool layout = live_ || v.duration.count() == 0;
    const bool playingChanged = v.playing != playing_;
    // Position reports normally end here, so they neither emit nor prolong the overlay's time on
    // screen.
    if (!playingChanged && v.buffering == buffering_ && layout == liveLayout_)
        return;
    playing_ = v.playing;
    buffering_ = v.buffering;
    liveLayout_ = layout;
    if (playingChanged) {
        // Pausing a recording cancels the countdown and keeps the overlay up; a live layout counts
        // down even when paused.
        if (playing_ || liveLayout_)
            startHideTimer();
        else
            hideTimer_.stop();
    }
    Q_EMIT changed();
}

void PlayerControls::startHideTimer()
{
    hideTimer_.stop();
    if (liveLayout_ || playing_)
        hideTimer_.start(hideAfter);
}

void PlayerControls::show()
{
    shown_ = true;
    startHideTimer();
    Q_EMIT changed();
}

void PlayerControls::onHover()
{
    if (!shown_) {
        show();
        return;
    }
    // Elapsed time is in whole milliseconds, so 499 is ignored and 500 restarts the countdown.
    if (hover_.elapsed() > hoverEvery.count() - 1) {
        hover_.restart();
        startHideTimer();
    }
}

void PlayerControls::onAreaTap()
{
    if (!tapsArmed_)
        return;
    if (shown_) {
        hideTimer_.stop();
        shown_ = false;
        Q_EMIT changed();
    } else {
        show();
    }
}

void PlayerProgress::setPlayer(VideoPlayer *player)
{
    if (player == player_)
        return;
    if (player_)
        player_->disconnect(this);
    player_ = player;
    if (player_) {
        connect(player_, &VideoPlayer::valueChanged, this, &PlayerProgress::onValue);
        const VideoValue &v = player_->value();
        position_ = v.position.count();
        duration_ = v.duration.count();
        // The end of the last range stands for the whole buffer; gaps between ranges are not
        // shown.
        buffered_ = v.buffered.isEmpty() ? 0 : v.buffered.last().second.count();
        stopwatch_.restart();
    }
    Q_EMIT playerChanged();
    Q_EMIT changed();
}

void PlayerProgress::onValue()
{
    const VideoValue &v = player_->value();
    const qint64 buffered = v.buffered.isEmpty() ? 0 : v.buffered.last().second.count();
    // A new duration skips the rate limit and takes all three figures together, so the bar never
    // pairs a new length with an old position.
    if (v.duration.count() != duration_) {
        duration_ = v.duration.count();
        position_ = v.position.count();
        buffered_ = buffered;
        stopwatch_.restart();
        Q_EMIT changed();
        return;
    }
    // A position arriving 150 ms after the last update is passed over, and a later report at 200
    // ms or more brings the newer one.
    if (v.position.count() != position_ && stopwatch_.elapsed() > 199) {
        position_ = v.position.count();
        buffered_ = buffered;
        stopwatch_.restart();
        Q_EMIT changed();
        return;
    }
    // The stopwatch keeps running here, so buffer growth does not delay the next position.
    if (buffered != buffered_) {
        buffered_ = buffered;
        Q_EMIT changed();
    }
}

void PlayerProgress::seekTo(qint64 ms)
{
    // Negative targets become 0, so -1500 seeks to the start. The shown position moves only once
    // the player reports it.
    if (player_)
        player_->seekTo(std::chrono::milliseconds(std::max<qint64>(0, ms)));
}

} // namespace orvane
