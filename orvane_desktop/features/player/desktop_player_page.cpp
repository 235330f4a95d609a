#include "features/player/desktop_player_page.h"

#include "core/clock_text.h"
#include "core/link_rules.h"
#include "features/player/mpv/mpv_player.h"
#include "features/player/stream_headers.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvane {

// The threshold is warnings, so the debug lines below appear only when logging rules enable this
// category.
Q_LOGGING_CATEGORY(lcPlayer, "orvane.player", QtWarningMsg)

DesktopPlayerPage::DesktopPlayerPage(LinkModel link, QString title, bool live, VideoPlayerFactory *players, platform::WindowManager *window,
                                     PreferencesStore *prefs, platform::ScreenSaverInhibitor *screenSaver, QObject *parent)
    : QObject(parent), sources_{PlayerSource{std::move(link), QString()}}, title_(std::move(title)), live_(live), players_(players),
      window_(window), prefs_(prefs), screenSaver_(screenSaver)
{
    steady_.start();
    rewindTick_.setInterval(500);
    connect(&rewindTick_, &QTimer::timeout, this, &DesktopPlayerPage::updateRewind);
    infoTick_.setInterval(500); // twice a second at most: the figures are for reading, not watching
    connect(&infoTick_, &QTimer::timeout, this, &DesktopPlayerPage::updateInfo);
    if (prefs_) {
        bool ok = false;
        const int stored = prefs_->getString(volumeKey).value_or(QString()).toInt(&ok);
        if (ok)
            volume_ = std::clamp(stored, 0, 100);
        muted_ = prefs_->getString(mutedKey) == QStringLiteral("true");
        const int height = prefs_->getString(qualityKey).value_or(QString()).toInt(&ok);
        preferredHeight_ = ok && height > 0 ? height : 0;
    }
}

QString DesktopPlayerPage::variantLabel(const VideoVariant &variant)
{
    // A height of 1080 with 4,500,000 bit/s reads "1080p · 4.5 Mb/s", and 720 with 800,000 reads
    // "720p · 800 kb/s". A bitrate of zero leaves the height alone.
    QString label = QStringLiteral("%1p").arg(variant.height);
    if (variant.bitrate >= 1'000'000)
        label += QStringLiteral(" · %1 Mb/s").arg(double(variant.bitrate) / 1e6, 0, 'f', 1);
    else if (variant.bitrate > 0)
        label += QStringLiteral(" · %1 kb/s").arg(qRound(double(variant.bitrate) / 1e3));
    return label;
}

bool DesktopPlayerPage::showsQuality() const { return variants_.size() > 1; }

QVariantList DesktopPlayerPage::qualityOptions() const
{
    // Sorted as a copy: onValue compares variants_ with the player's own list, and another order
    // would look like a change on each value.
    QList<VideoVariant> sorted = variants_;
    std::sort(sorted.begin(), sorted.end(), [](const VideoVariant &a, const VideoVariant &b) {
        return a.height != b.height ? a.height > b.height : a.bitrate > b.bitrate;
    });
    QVariantList out{QVariantMap{{QStringLiteral("entryId"), 0},
                                 {QStringLiteral("label"), QStringLiteral("Auto")},
                                 {QStringLiteral("inUse"), preferredHeight_ == 0}}};
    for (const VideoVariant &v : sorted)
        out << QVariantMap{{QStringLiteral("entryId"), v.id},
                           {QStringLiteral("label"), variantLabel(v)},
                           {QStringLiteral("inUse"), preferredHeight_ != 0 && v.selected}};
    // The check mark follows the picture on screen where the track list lags behind a switch.
    const int playing = player_ ? player_->value().size.height() : 0;
    if (preferredHeight_ != 0 && playing > 0) {
        bool marked = false;
        // Row 0 is Auto and is skipped. The first row with the playing height takes the mark and
        // the others lose it, so of two 720p rows the one with the higher bitrate is marked; with
        // no match, none is.
        for (qsizetype i = 1; i < out.size(); ++i) {
            QVariantMap row = out[i].toMap();
            const bool here = !marked && row.value(QStringLiteral("label")).toString().startsWith(QStringLiteral("%1p").arg(playing));
            marked |= here;
            row.insert(QStringLiteral("inUse"), here);
            out[i] = row;
        }
    }
    return out;
}

QString DesktopPlayerPage::qualityLabel() const
{
    if (preferredHeight_ == 0)
        return QStringLiteral("Auto");
    // What is on screen: the decoded picture's height (the track list may lag behind a switch).
    const int playing = player_ ? player_->value().size.height() : 0;
    return QStringLiteral("%1p").arg(playing > 0 ? playing : preferredHeight_);
}

void DesktopPlayerPage::chooseQuality(int id)
{
    if (!player_)
        return;
    int height = 0;
    if (id != 0) {
        const auto chosen = std::find_if(variants_.cbegin(), variants_.cend(), [id](const VideoVariant &v) { return v.id == id; });
        if (chosen == variants_.cend())
            return;
        height = chosen->height;
    }
    preferredHeight_ = height;
    reopenOnVariant(id);
    if (prefs_)
        prefs_->setString(qualityKey, height ? QString::number(height) : QStringLiteral("auto"));
    Q_EMIT qualityChanged();
}

bool DesktopPlayerPage::canPlay(const LinkModel &link)
{
    // These two types are refused whatever their address looks like. The rest must yield a network
    // address, the same test that open applies before it creates a player.
    const QString type = link.type.value_or(QString()).trimmed().toLower();
    if (type == QLatin1StringView("youtube") || type == QLatin1StringView("embed"))
        return false;
    const StreamMediaSource source = streamMediaSourceFor(link);
    const QUrl url(source.url, QUrl::StrictMode);
    return !source.url.isEmpty() && url.isValid() && link_rules::isNetworkStream(url);
}

void DesktopPlayerPage::setAlternatives(const QList<PlayerSource> &sources, int chosen)
{
    // An index outside the list leaves the page with the single link it was made with.
    if (chosen < 0 || chosen >= sources.size())
        return;
    // The chosen link as given (it may carry the screen's own name), then the rest in the order shown.
    QList<PlayerSource> order{PlayerSource{sources_.first().link, sources[chosen].name}};
    // Walks on from the chosen entry and wraps round: with four sources and chosen 2, the order is
    // 3, 0, 1. Entries that cannot be played are left out, so a hand-over does not land on them.
    for (qsizetype step = 1; step < sources.size(); ++step) {
        const PlayerSource &next = sources[(chosen + step) % sources.size()];
        if (canPlay(next.link))
            order << next;
    }
    // A channel's source is shown under its own name: the title then names the server playing.
    const QString chosenName = sources[chosen].name.trimmed();
    // True only when there is somewhere to move to and the title equals the chosen source's name;
    // a title such as the two teams' names stays fixed.
    titleNamesServer_ = order.size() > 1 && !chosenName.isEmpty() && title_.trimmed() == chosenName;
    sources_ = std::move(order);
    current_ = 0;
}

bool DesktopPlayerPage::moveToNextSource()
{
    if (current_ + 1 >= sources_.size())
        return false;
    // Taken before the index moves, since the notice names both the link given up and the one
    // tried next.
    const QString from = sources_[current_].name;
    ++current_;
    notice_ = QStringLiteral("%1 is not answering — trying %2").arg(from, sources_[current_].name);
    qCDebug(lcPlayer).noquote() << "[player] moving on to link" << current_ + 1 << "of" << sources_.size();
    Q_EMIT noticeChanged();
    sourceChanged();
    return true;
}

void DesktopPlayerPage::returnToFirstSource()
{
    const bool moved = current_ != 0;
    // The notice is cleared even when the first source is already current, but the title is
    // announced again only after a real move.
    if (moved || !notice_.isEmpty()) {
        current_ = 0;
        notice_.clear();
        Q_EMIT noticeChanged();
    }
    if (moved)
        sourceChanged();
}

void DesktopPlayerPage::sourceChanged()
{
    if (!titleNamesServer_)
        return;
    Q_EMIT titleChanged();
    // Before start nothing has been claimed yet, and after close the session has been released; in
    // both cases only the title signal goes out.
    if (started_ && !closed_) {
        claimMediaSession();
        publishState();
    }
}

void DesktopPlayerPage::claimMediaSession()
{
    if (media_)
        media_->claim({title(), artist_, live_});
}

DesktopPlayerPage::Layer DesktopPlayerPage::layer() const
{
    // The order decides when several conditions hold: a running retry hides the failure card, and
    // a failure hides the controls.
    if (showsRetryCounter())
        return Layer::Retrying;
    if (failed_)
        return Layer::Failed;
    if (showsControls())
        return Layer::Controls;
    return Layer::Opening;
}

QString DesktopPlayerPage::failureDetail() const
{
    // Only links the built-in player can play are kept, so each of them has been tried by now.
    if (!failed_ || sources_.size() < 2)
        return {};
    return QStringLiteral("All %1 servers were tried.").arg(sources_.size());
}

void DesktopPlayerPage::settleNotice()
{
    // The hand-over notice stays while the next link opens and a few seconds once it plays.
    if (notice_.isEmpty())
        return;
    // The text is captured so that an older timer cannot remove a newer notice. If the stream has
    // dropped again by then, the notice stays, and the next successful opening starts a new wait.
    QTimer::singleShot(noticeLinger_, this, [this, shown = notice_] {
        if (notice_ != shown || !ready_)
            return;
        notice_.clear();
        Q_EMIT noticeChanged();
    });
}

void DesktopPlayerPage::inhibitScreenSaver(bool on)
{
    // Only real transitions are passed on, because onValue calls this for each value the player
    // reports.
    if (on == inhibiting_ || !screenSaver_)
        return;
    inhibiting_ = on;
    screenSaver_->setInhibited(on, QStringLiteral("Playing a stream"));
}

void DesktopPlayerPage::setVolume(int percent)
{
    const int v = std::clamp(percent, 0, 100);
    // Raising the volume ends a mute, lowering it does not. Muted at 40, a step to 45 is heard at
    // 45, while a step to 35 is stored and stays silent. Setting 40 again does nothing.
    const bool unmute = muted_ && v > volume_;
    if (v == volume_ && !unmute)
        return;
    volume_ = v;
    if (unmute)
        muted_ = false;
    if (player_) {
        player_->setVolume(volume_);
        player_->setMuted(muted_);
    }
    if (prefs_) {
        prefs_->setString(volumeKey, QString::number(volume_));
        prefs_->setString(mutedKey, muted_ ? QStringLiteral("true") : QStringLiteral("false"));
    }
    Q_EMIT volumeChanged();
}

void DesktopPlayerPage::toggleMute()
{
    muted_ = !muted_;
    if (player_)
        player_->setMuted(muted_);
    if (prefs_)
        prefs_->setString(mutedKey, muted_ ? QStringLiteral("true") : QStringLiteral("false"));
    Q_EMIT volumeChanged();
}

DesktopPlayerPage::~DesktopPlayerPage()
{
    if (!closed_)
        close();
}

void DesktopPlayerPage::start()
{
    // The screen is made again when the player comes back from the mini-player: it carries on.
    if (started_)
        return;
    started_ = true;
    if (window_) {
        windowConnections_ << connect(window_, &platform::WindowManager::enteredFullScreen, this, [this] { safeSetFullscreenState(true); });
        windowConnections_ << connect(window_, &platform::WindowManager::leftFullScreen, this, [this] { safeSetFullscreenState(false); });
    }
    attachMedia();
    QCoro::connect(open(), this, [] {});
}

void DesktopPlayerPage::attachMedia()
{
    if (!media_)
        return;
    claimMediaSession();
    mediaConnections_ << connect(media_, &platform::MediaSession::playRequested, this, [this] { setPlaying(true); });
    mediaConnections_ << connect(media_, &platform::MediaSession::pauseRequested, this, [this] { setPlaying(false); });
    mediaConnections_ << connect(media_, &platform::MediaSession::playPauseRequested, this, &DesktopPlayerPage::togglePlay);
    mediaConnections_ << connect(media_, &platform::MediaSession::stopRequested, this, &DesktopPlayerPage::leave);
    mediaConnections_ << connect(media_, &platform::MediaSession::seekRequested, this,
                                 [this](qint64 offsetMs) { seekBy(std::chrono::milliseconds(offsetMs)); });
    mediaConnections_ << connect(media_, &platform::MediaSession::positionRequested, this, [this](qint64 ms) {
        // Within a live stream's window the desktop's position counts from its oldest moment.
        if (canRewind() && origin_ && player_) {
            keep_.reset();
            seekLive(*origin_ + std::chrono::milliseconds(ms));
        } else if (player_)
            player_->seekTo(std::chrono::milliseconds(ms));
    });
    mediaConnections_ << connect(media_, &platform::MediaSession::volumeRequested, this, &DesktopPlayerPage::setVolume);
    mediaConnections_ << connect(this, &DesktopPlayerPage::volumeChanged, this, &DesktopPlayerPage::publishState);
    publishState();
}

void DesktopPlayerPage::detachMedia()
{
    for (const auto &c : mediaConnections_)
        disconnect(c);
    mediaConnections_.clear();
    if (media_)
        media_->release();
}

void DesktopPlayerPage::setMediaSession(platform::MediaSession *media)
{
    if (media == media_)
        return;
    if (started_ && !closed_)
        detachMedia();
    media_ = media;
    if (started_ && !closed_)
        attachMedia();
}

void DesktopPlayerPage::setAudible(bool audible)
{
    audible_ = audible;
    if (player_)
        player_->setAudioEnabled(audible);
}

void DesktopPlayerPage::setTileHeight(int pixels)
{
    // A tile's own limit, not the viewer's choice: nothing is remembered.
    if (pixels <= 0 || pixels == preferredHeight_)
        return;
    preferredHeight_ = pixels;
    if (!player_)
        return;
    // Before the variants are known the player picks by it as they come.
    player_->setPreferredHeight(pixels);
    if (variants_.size() < 2)
        return;
    const int id = MpvPlayer::variantFor(variants_, pixels);
    const auto selected = std::find_if(variants_.cbegin(), variants_.cend(), [](const VideoVariant &v) { return v.selected; });
    if (id != 0 && (selected == variants_.cend() || selected->id != id))
        reopenOnVariant(id);
}

void DesktopPlayerPage::reopenOnVariant(int id)
{
    // The same player opens the stream again: behind live, at the same distance where it can.
    holdPlace();
    startBehind(player_.get());
    player_->chooseVariant(id);
}

void DesktopPlayerPage::publishTo(platform::MediaSession *media, QString artist)
{
    media_ = media;
    artist_ = std::move(artist);
}

void DesktopPlayerPage::publishState()
{
    if (!media_ || closed_)
        return;
    platform::MediaSession::State state;
    if (player_) {
        const VideoValue &v = player_->value();
        state.playing = v.playing;
        state.positionMs = v.position.count();
        state.lengthMs = v.duration.count();
        // In a live window the desktop counts from where the window began for this player, so the
        // position runs on with playback even once the oldest moments are let go.
        if (canRewind() && origin_) {
            const auto now = steadyNow();
            state.canSeek = true;
            state.positionMs = std::max<qint64>(0, (rewind_.position() - *origin_).count());
            state.lengthMs = std::max<qint64>(state.positionMs, (rewind_.edge(now) - *origin_).count());
        }
    }
    state.volume = muted_ ? 0 : volume_;
    media_->publish(state);
}

void DesktopPlayerPage::close()
{
    const bool first = !closed_;
    closed_ = true;
    if (first)
        Q_EMIT closed();
    if (mini_) {
        mini_ = false;
        Q_EMIT miniPlayerChanged();
    }
    for (const auto &c : windowConnections_)
        disconnect(c);
    windowConnections_.clear();
    detachMedia();
    const bool wasFullscreen = fullscreen_;
    rewindTick_.stop();
    infoTick_.stop();
    if (player_) {
        // Those showing the player let go of it before it goes, as when an attempt replaces it.
        std::unique_ptr<VideoPlayer> last = std::move(player_);
        last->disconnect(this);
        Q_EMIT playerChanged();
        last.reset();
    }
    inhibitScreenSaver(false);
    // A multi-view tile leaves the window as it is: the grid, which the window shows, decides.
    if (wasFullscreen && window_ && !inMultiView_)
        window_->setFullScreen(false);
}

// Builds a log text from the scheme, the host and the ending of the last path segment; folders and
// the query are left out. A path /live/a.m3u8 gives ext=m3u8, and a segment without a dot, as in
// /live/main, is given whole.
QString DesktopPlayerPage::describeUri(const QString &address)
{
    const QUrl url(address);
    QString path = url.path();
    QString ext;
    if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    if (!path.isEmpty()) {
        const QString last = path.split(QLatin1Char('/')).last();
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        ext = dot < 0 ? last : last.mid(dot + 1);
    }
    return QStringLiteral("scheme=%1, host=%2, ext=%3").arg(url.scheme(), url.host(), ext);
}

QCoro::Task<> DesktopPlayerPage::open()
{
    if (closed_)
        co_return;
    QPointer<DesktopPlayerPage> guard(this);
    failed_ = false;
    retrying_ = false;
    ready_ = false;
    std::unique_ptr<VideoPlayer> previous = std::move(player_);
    inhibitScreenSaver(false);
    Q_EMIT stateChanged();
    if (previous)
        Q_EMIT playerChanged();
    if (previous) {
        previous->disconnect(this);
        previous.reset();
    }
    if (!variants_.isEmpty()) {
        variants_.clear();
        Q_EMIT qualityChanged();
    }

    const StreamMediaSource source = streamMediaSourceFor(link());
    const QUrl url(source.url, QUrl::StrictMode);
    // Only network streams: a local file, a device or a player's own pseudo-protocol is unusable.
    if (source.url.isEmpty() || !url.isValid() || !link_rules::isNetworkStream(url)) {
        if (moveToNextSource()) {
            retryCount_ = 0;
            co_await open();
            co_return;
        }
        failed_ = true;
        Q_EMIT stateChanged();
        co_return;
    }

    failureHandled_ = false;
    const int attempt = ++attempt_;
    try {
        player_ = players_->create(source.url, source.headers);
    } catch (const std::exception &e) {
        qCDebug(lcPlayer).noquote() << "[player] initialize/play failed:" << e.what();
        handleError(attempt);
        co_return;
    }
    connect(player_.get(), &VideoPlayer::valueChanged, this, &DesktopPlayerPage::onValue);
    startBehind(player_.get());
    pendingSeek_.reset();
    updateRewind();
    if (showsInfo_)
        player_->followStats(true);
    player_->setVolume(volume_);
    player_->setMuted(muted_);
    player_->setPreferredHeight(preferredHeight_);
    player_->setLive(live_);
    player_->setAudioEnabled(audible_);
    player_->setBesideOthers(inMultiView_);
    Q_EMIT playerChanged();
    QStringList names;
    for (const auto &entry : source.headers.entries())
        names << entry.first;
    qCDebug(lcPlayer).noquote() << QStringLiteral("[player] opening: ") + describeUri(source.url) + QStringLiteral(" headers=[")
            + names.join(QStringLiteral(", ")) + QLatin1Char(']');

    VideoPlayer *player = player_.get();
    QString failure;
    try {
        auto init = player->initialize();
        co_await init;
        if (!guard || closed_ || attempt != attempt_)
            co_return;
        qCDebug(lcPlayer).noquote() << QStringLiteral("[player] initialized: size=%1x%2 dur=%3ms")
                                           .arg(player->value().size.width())
                                           .arg(player->value().size.height())
                                           .arg(player->value().duration.count());
        // A live stream's hand-over while the viewer has it paused keeps the pause: the new stream
        // waits at the viewer's place.
        if (!(live_ && viewerPaused_))
            player->play();
        retrying_ = false;
        ready_ = true;
        settleNotice();
        Q_EMIT stateChanged();
        co_return;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!guard)
        co_return;
    qCDebug(lcPlayer).noquote() << QStringLiteral("[player] initialize/play failed: ") + failure;
    if (!closed_)
        handleError(attempt);
}

void DesktopPlayerPage::onValue()
{
    if (!player_ || closed_)
        return;
    const VideoValue &v = player_->value();
    if (v.variants != variants_ || v.size.height() != shownHeight_) {
        variants_ = v.variants;
        shownHeight_ = v.size.height();
        Q_EMIT qualityChanged();
    }
    inhibitScreenSaver(v.playing && !v.error);
    if (live_) {
        rewind_.observe(v, steadyNow());
        findPlace();
        updateRewind();
    }
    publishState();
    if (v.error && !failureHandled_) {
        qCDebug(lcPlayer).noquote() << QStringLiteral("[player] value error: ") + *v.error;
        handleError(attempt_);
        return;
    }
    if (v.initialized && !ready_ && !failed_ && !retrying_) {
        ready_ = true;
        settleNotice();
        Q_EMIT stateChanged();
    }
}

void DesktopPlayerPage::handleError(int attempt)
{
    // Once per attempt, and only for the current one.
    if (closed_ || attempt != attempt_ || failureHandled_)
        return;
    failureHandled_ = true;
    holdPlace();
    if (retryCount_ >= maxRetries() && moveToNextSource()) {
        // This link is spent: the next one starts with its own headers and its own (short) round.
        retryCount_ = 0;
        retrying_ = false;
        QCoro::connect(open(), this, [] {});
        return;
    }
    if (retryCount_ >= maxRetries()) {
        retrying_ = false;
        failed_ = true;
        keep_.reset(); // the manual retry starts afresh, at the live edge
        // The card says that every server was tried: the last hand-over's notice would contradict it.
        if (!notice_.isEmpty()) {
            notice_.clear();
            Q_EMIT noticeChanged();
        }
        Q_EMIT stateChanged();
        return;
    }
    ++retryCount_;
    retrying_ = true;
    // An attempt that played and then failed is no longer playing: the counter stands from now, not
    // from when the retry opens (after a wait, from the second retry on).
    ready_ = false;
    Q_EMIT stateChanged();
    QCoro::connect(autoRetry(), this, [] {});
}

QCoro::Task<> DesktopPlayerPage::autoRetry()
{
    QPointer<DesktopPlayerPage> guard(this);
    // The first retry opens at once; from the second on, the delay comes first.
    if (retryCount_ > 1) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(retryDelay_);
        co_await wait;
    }
    // The page may have been closed or destroyed during the wait, and no new player may be opened
    // then.
    if (!guard || closed_)
        co_return;
    co_await open();
}

void DesktopPlayerPage::manualRetry()
{
    if (closed_)
        return;
    retryCount_ = 0;
    viewerPaused_ = false; // the viewer asked for the stream again: it plays
    returnToFirstSource();
    QCoro::connect(open(), this, [] {});
}

void DesktopPlayerPage::leave()
{
    // In the mini-player the screen has already left, so leaving means ending the stream.
    // Otherwise the screen is only asked to go, and this call closes nothing.
    if (mini_)
        close();
    else
        Q_EMIT leaveRequested();
}

void DesktopPlayerPage::toggleMiniPlayer()
{
    if (!canMini_ || closed_)
        return;
    mini_ = !mini_;
    if (mini_ && showsInfo_)
        toggleInfo(); // the mini-player has no room for it
    if (mini_ && fullscreen_ && window_)
        window_->setFullScreen(false);
    Q_EMIT miniPlayerChanged();
    if (mini_)
        Q_EMIT leaveRequested(); // the screen leaves the stack; the stream stays
}

void DesktopPlayerPage::togglePlay()
{
    if (player_)
        setPlaying(!player_->value().playing);
}

void DesktopPlayerPage::setPlaying(bool playing)
{
    if (!player_)
        return;
    const auto now = steadyNow();
    if (!playing) {
        // A live stream goes on being received while paused: play resumes behind the edge. A place
        // still to be found after a hand-over is kept, growing with the pause from now on.
        if (keep_ && keep_->playing) {
            keep_->playing = false;
            keep_->since = now;
        }
        rewind_.leaveEdge();
        viewerPaused_ = true;
        player_->pause();
        return;
    }
    viewerPaused_ = false;
    if (keep_ && !keep_->playing) {
        keep_->behind += now - keep_->since;
        keep_->since = now;
        keep_->playing = true;
    }
    // After a pause longer than the window, play resumes at the oldest moment still kept.
    if (live_ && rewind_.available() && player_->value().position < rewind_.start())
        seekLive(rewind_.start());
    player_->play();
    // Resumed behind the edge: the controls come up to say how far.
    if (live_ && rewind_.available() && !rewind_.atEdge(now))
        Q_EMIT controlsWanted();
}

void DesktopPlayerPage::seekLive(std::chrono::milliseconds target)
{
    if (!player_)
        return;
    const auto now = steadyNow();
    target = rewind_.clamp(target, now);
    rewind_.leaveEdge();
    pendingSeek_ = std::pair{target, now};
    player_->seekTo(target);
}

void DesktopPlayerPage::goLive()
{
    if (!player_ || !live_ || !rewind_.available())
        return;
    keep_.reset();
    const auto now = steadyNow();
    // Already there: nothing to move (a seek would only make the player read again).
    if (!rewind_.atEdge(now) || (pendingSeek_ && now - pendingSeek_->second < std::chrono::milliseconds(1500)))
        seekLive(rewind_.edge(now));
    viewerPaused_ = false;
    if (!player_->value().playing)
        player_->play();
}

void DesktopPlayerPage::seekInWindow(double offsetMs)
{
    if (!player_ || !live_ || !rewind_.available() || !std::isfinite(offsetMs))
        return;
    keep_.reset();
    seekLive(rewind_.start() + std::chrono::milliseconds(qint64(std::max(0.0, offsetMs))));
}

void DesktopPlayerPage::seekBy(std::chrono::milliseconds delta)
{
    if (!player_)
        return;
    const VideoValue &v = player_->value();
    if (live_ && rewind_.available()) {
        // Inside the window, and never past the live edge. Presses in quick succession add up: the
        // next counts from where the last one is going, not from the picture still on its way there.
        const auto now = steadyNow();
        const bool pending = pendingSeek_ && now - pendingSeek_->second < std::chrono::milliseconds(1500);
        if (delta.count() > 0 && !pending && rewind_.atEdge(now))
            return; // at the edge already
        keep_.reset();
        seekLive((pending ? pendingSeek_->first : v.position) + delta);
        return;
    }
    std::chrono::milliseconds target = v.position + delta;
    if (target.count() < 0)
        target = std::chrono::milliseconds(0);
    if (v.duration.count() > 0 && target > v.duration)
        target = v.duration;
    player_->seekTo(target);
}

void DesktopPlayerPage::skip(int seconds) { seekBy(std::chrono::seconds(seconds)); }

void DesktopPlayerPage::updateRewind()
{
    using std::chrono::milliseconds;
    const auto wholeSeconds = [](milliseconds ms) { return std::chrono::duration_cast<std::chrono::seconds>(ms); };
    ShownRewind shown;
    if (live_ && player_ && !closed_ && rewind_.available()) {
        const auto now = steadyNow();
        const milliseconds behind = rewind_.behind(now);
        const bool playing = player_->value().playing;
        shown.available = true;
        // A second more to leave the edge than to come back to it: the edge's estimate wavers by
        // about that much as segments arrive, and the badge should not blink.
        shown.atEdge =
            behind < LiveRewind::edgeSlack + (shownRewind_.available && shownRewind_.atEdge ? milliseconds(1000) : milliseconds(0));
        if (!shown.atEdge) {
            shown.behind = wholeSeconds(behind);
            // Playing behind the edge the distance stays the same, and the badge with it.
            const bool steady = playing && shownRewind_.available && !shownRewind_.atEdge;
            if (steady && std::chrono::abs(shown.behind - shownRewind_.behind) < milliseconds(1500))
                shown.behind = shownRewind_.behind;
        }
        shown.span = wholeSeconds(rewind_.edge(now) - rewind_.start());
        shown.offset = std::max(milliseconds(0), shown.span - shown.behind);
        // A seek is under way until the picture is there, or for a second and a half at most.
        if (pendingSeek_
            && (std::chrono::abs(rewind_.position() - pendingSeek_->first) < milliseconds(1500)
                || now - pendingSeek_->second >= milliseconds(1500)))
            pendingSeek_.reset();
        if (!origin_)
            origin_ = rewind_.start();
        // Paused for longer than the window holds: the paused picture moves to the oldest moment
        // kept, so what is older can go and the stream goes on being received.
        if (!playing && !pendingSeek_ && !keep_ && behind > LiveRewind::longest + milliseconds(5000))
            seekLive(rewind_.edge(now) - LiveRewind::longest);
    }
    if (shown.available && !rewindTick_.isActive())
        rewindTick_.start();
    else if (!shown.available)
        rewindTick_.stop();
    if (shown == shownRewind_)
        return;
    shownRewind_ = shown;
    Q_EMIT rewindChanged();
    publishState();
}

void DesktopPlayerPage::toggleInfo()
{
    if (closed_)
        return;
    showsInfo_ = !showsInfo_;
    if (player_)
        player_->followStats(showsInfo_);
    if (showsInfo_) {
        infoTick_.start();
        updateInfo();
    } else {
        infoTick_.stop();
    }
    Q_EMIT infoChanged();
}

QString DesktopPlayerPage::infoLabels() { return QStringLiteral("Server\nVideo\nBuffer ahead\nRewind window\nDropped frames\nDrawing"); }

QString DesktopPlayerPage::formatInfo(const QString &server, const VideoValue &value, const StreamStats &stats,
                                      std::chrono::milliseconds window)
{
    const auto rate = [](qint64 bits) {
        return bits >= 1'000'000 ? QStringLiteral("%1 Mb/s").arg(double(bits) / 1e6, 0, 'f', 1)
                                 : QStringLiteral("%1 kb/s").arg(qRound(double(bits) / 1e3));
    };
    // The variant's own bitrate where the playlist names it, else what is being received.
    qint64 bitrate = 0;
    for (const VideoVariant &v : value.variants)
        if (v.selected)
            bitrate = v.bitrate;
    if (bitrate == 0)
        bitrate = stats.bitrate;
    QStringList video;
    if (value.size.height() > 0)
        video << QStringLiteral("%1p").arg(value.size.height());
    if (!stats.codec.isEmpty())
        video << stats.codec;
    if (bitrate > 0)
        video << rate(bitrate);
    const QString dash = QStringLiteral("—");
    return QStringList{server.isEmpty() ? dash : server,
                       video.isEmpty() ? dash : video.join(QStringLiteral(" · ")),
                       QStringLiteral("%1 s").arg(double(stats.bufferAhead.count()) / 1000.0, 0, 'f', 1),
                       window.count() > 0 ? clockText(window.count()) : QStringLiteral("none"),
                       QString::number(stats.droppedFrames),
                       stats.drawing.isEmpty() ? dash : stats.drawing}
        .join(QLatin1Char('\n'));
}

void DesktopPlayerPage::updateInfo()
{
    if (!showsInfo_)
        return;
    QString server = sources_[current_].name;
    if (server.isEmpty())
        server = QUrl(streamMediaSourceFor(link()).url).host();
    const QString values = player_ ? formatInfo(server, player_->value(), player_->stats(), shownRewind_.span)
                                   : formatInfo(server, {}, {}, std::chrono::milliseconds(0));
    if (values == infoValues_)
        return;
    infoValues_ = values;
    Q_EMIT infoChanged();
}

void DesktopPlayerPage::holdPlace()
{
    if (!live_ || keep_ || !rewind_.available())
        return;
    const auto now = steadyNow();
    if (rewind_.atEdge(now))
        return;
    keep_ = PlaceToKeep{
        .behind = rewind_.behind(now), .since = now, .playing = player_ && player_->value().playing, .windowSince = std::nullopt};
}

void DesktopPlayerPage::startBehind(VideoPlayer *player)
{
    origin_.reset();
    if (!keep_) {
        rewind_.reset();
        player->setLiveStart(0);
        return;
    }
    // Each load starts its own clock, and another server's is its own too: what is kept is the
    // distance behind live (paused, it grows with the time since the place was kept, retry waits
    // included). The new player starts one segment more than the whole segments in that distance
    // and its lag behind the newest, and one more, where the playlist lists them. And one more
    // again: the window's newest moment is where its newest segment starts, so N segments received
    // reach N - 1 back, and without it the place was found with a few milliseconds to spare or not
    // at all (the screen then went to the live edge).
    const auto segment = std::max<qint64>(1000, rewind_.segment().count());
    const auto distance = keep_->behind + (keep_->playing ? std::chrono::milliseconds(0) : steadyNow() - keep_->since);
    keep_->segments = int((distance + rewind_.lag()).count() / segment) + 3;
    keep_->segment = std::chrono::milliseconds(segment);
    keep_->windowSince.reset();
    player->setLiveStart(keep_->segments);
    rewind_.carryOver();
}

void DesktopPlayerPage::findPlace()
{
    using std::chrono::milliseconds;
    if (!keep_ || !player_ || !rewind_.available() || !player_->value().initialized)
        return;
    const auto now = steadyNow();
    if (!keep_->windowSince)
        keep_->windowSince = now;
    // The new window has caught up with the stream once it holds as much as was asked for (the
    // segments asked for, less the newest, which the window's newest moment starts), or once its
    // newest moment stops running ahead (the playlist listed less).
    const milliseconds span = rewind_.newest() - rewind_.start();
    const bool caughtUp = span >= keep_->segment * (keep_->segments - 1) - keep_->segment / 2
        || (span.count() > 0 && rewind_.sinceArrival(now) >= milliseconds(1000) && now - *keep_->windowSince >= milliseconds(1000));
    const milliseconds wanted = keep_->behind + (keep_->playing ? milliseconds(0) : now - keep_->since);
    if (caughtUp && rewind_.edge(now) - rewind_.start() >= wanted) {
        keep_.reset();
        seekLive(rewind_.edge(now) - wanted);
        return;
    }
    // It does not reach that far back (or never settles): the live edge, and the badge says "LIVE".
    if (caughtUp || now - *keep_->windowSince > milliseconds(15000)) {
        keep_.reset();
        seekLive(rewind_.edge(now));
    }
}

QString DesktopPlayerPage::liveBadge() const
{
    return shownRewind_.available && !shownRewind_.atEdge ? behindLiveText(shownRewind_.behind.count()) : QStringLiteral("LIVE");
}

bool DesktopPlayerPage::handleKey(int key, bool autoRepeat)
{
    if (autoRepeat)
        return false;
    if (key == Qt::Key_Escape) {
        leave();
        return true;
    }
    if (!player_)
        return false;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_K:
        togglePlay();
        return true;
    case Qt::Key_Left:
    case Qt::Key_J:
        seekBy(std::chrono::seconds(-10));
        return true;
    case Qt::Key_Right:
    case Qt::Key_L:
        seekBy(std::chrono::seconds(10));
        return true;
    case Qt::Key_I:
        toggleInfo();
        return true;
    case Qt::Key_End:
        if (!canRewind())
            return false;
        goLive();
        return true;
    case Qt::Key_F:
        toggleFullscreen();
        return true;
    // Beyond the screen's own keys: volume and mute.
    case Qt::Key_Up:
        setVolume(volume_ + 5);
        return true;
    case Qt::Key_Down:
        setVolume(volume_ - 5);
        return true;
    case Qt::Key_M:
        toggleMute();
        return true;
    case Qt::Key_P:
        if (!canMini_)
            return false;
        toggleMiniPlayer();
        return true;
    default:
        return false;
    }
}

void DesktopPlayerPage::toggleFit()
{
    cover_ = !cover_;
    Q_EMIT fitChanged();
}

void DesktopPlayerPage::safeSetFullscreenState(bool on)
{
    // A switch is reported by setFullscreen and by the window's signal; the comparison lets only
    // the first of them emit.
    if (closed_ || fullscreen_ == on)
        return;
    fullscreen_ = on;
    Q_EMIT fullscreenChanged();
}

void DesktopPlayerPage::toggleFullscreen()
{
    if (fullscreenChanging_ || closed_)
        return;
    // Further toggles are ignored until the window has answered or the wait has run out, so two
    // switches in opposite directions do not overlap.
    fullscreenChanging_ = true;
    QCoro::connect(setFullscreen(!fullscreen_), this, [] {});
}

QCoro::Task<> DesktopPlayerPage::setFullscreen(bool target)
{
    QPointer<DesktopPlayerPage> guard(this);
    // The flag changes at once so that the screen follows the key immediately; it is corrected
    // below if the window does not follow.
    safeSetFullscreenState(target);
    bool switched = false;
    if (window_) {
        window_->setFullScreen(target);
        // A window that switches within the call has already sent its signal, and waiting for it
        // afterwards would only run into the timeout.
        if (window_->isFullScreen() == target) {
            switched = true;
        } else {
            auto signal = target ? &platform::WindowManager::enteredFullScreen : &platform::WindowManager::leftFullScreen;
            const auto answered = co_await qCoro(window_.data(), signal, fullscreenTimeout_);
            switched = answered.has_value();
        }
    }
    if (!guard)
        co_return;
    // No answer in time: the window's real state replaces the assumed one. Without a window there
    // is nothing to ask, and the requested state stands.
    if (!switched && !closed_ && window_)
        safeSetFullscreenState(window_->isFullScreen());
    if (!closed_)
        fullscreenChanging_ = false;
}

} // namespace orvane
