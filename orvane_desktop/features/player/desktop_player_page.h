#pragma once

#include "core/multi_view_list.h"
#include "features/player/live_rewind.h"
#include "features/player/mpv/video_player.h"
#include "models/link_model.h"
#include "platform/platform.h"

#include <QObject>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

// The built-in player screen's controller: opens the link's stream with its headers, retries on its
// own (the first retry at once, then every 2 seconds), and when the retries run out moves on to the
// next link of the same match or channel, telling the viewer which. The link first chosen gets the
// full ten retries; each link moved to after it gets a short round, so that a row of dead servers
// does not keep the viewer waiting a full round each. The error card shows once every link has
// failed, saying so, and its retry starts again from the link first chosen. It also handles the
// keys, the fit mode and fullscreen. Late callbacks after close change nothing. The full screen and
// the mini-player show the same state from here.
class DesktopPlayerPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopPlayerPageController)
    QML_UNCREATABLE("made by the stream dispatch")
    // Playing, not between attempts: the controls stand; failed: the error card.
    Q_PROPERTY(bool showsControls READ showsControls NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(int retryCount READ retryCount NOTIFY stateChanged)
    // The retrying overlay with its "n / 10" counter: from a handled failure until a retry attempt
    // plays (or the retries run out), so the viewer sees which retry is under way.
    Q_PROPERTY(bool showsRetryCounter READ showsRetryCounter NOTIFY stateChanged)
    // The retries of the link now tried: ten for the one chosen, a short round for those after it.
    Q_PROPERTY(int maxRetries READ maxRetries NOTIFY stateChanged)
    // What stands over the picture: the error card, the retry counter, the controls (playing), or a
    // spinner while opening.
    Q_PROPERTY(Layer layer READ layer NOTIFY stateChanged)
    // The error card's line after every link of a match or channel failed ("All 3 servers were
    // tried."); empty with a single link.
    Q_PROPERTY(QString failureDetail READ failureDetail NOTIFY stateChanged)
    // The title; where it is the chosen server's own name (a channel's source), it names the server
    // now playing.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool live READ live CONSTANT)
    Q_PROPERTY(bool fills READ fills NOTIFY fitChanged) // cover: the picture fills the window, cropped
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(orvane::VideoPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    // The quality menu: "Auto" and each variant ("1080p · 5.2 Mb/s"), shown when there are several.
    Q_PROPERTY(bool showsQuality READ showsQuality NOTIFY qualityChanged)
    Q_PROPERTY(QVariantList qualityOptions READ qualityOptions NOTIFY qualityChanged)
    Q_PROPERTY(QString qualityLabel READ qualityLabel NOTIFY qualityChanged)
    // Playing in the mini-player window rather than in the full window; whether that is on offer.
    Q_PROPERTY(bool miniPlayer READ miniPlayer NOTIFY miniPlayerChanged)
    Q_PROPERTY(bool canMiniPlayer READ canMiniPlayer CONSTANT)
    // A multi-view tile: its full screen returns to the grid, and the tile plays on.
    Q_PROPERTY(bool inMultiView READ inMultiView CONSTANT)
    // "Server 2 is not answering — trying Server 3" while the player moves on to the next link.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY volumeChanged)
    // A live stream's rewind window: whether there is one to move in, whether the picture is at the
    // live edge, the badge ("LIVE", or how far behind: "−1:05"), and the window's span and the
    // picture's place in it (milliseconds from the oldest moment kept) for the live seek bar.
    Q_PROPERTY(bool canRewind READ canRewind NOTIFY rewindChanged)
    Q_PROPERTY(bool atLiveEdge READ atLiveEdge NOTIFY rewindChanged)
    Q_PROPERTY(QString liveBadge READ liveBadge NOTIFY rewindChanged)
    Q_PROPERTY(double rewindSpan READ rewindSpan NOTIFY rewindChanged)
    Q_PROPERTY(double rewindOffset READ rewindOffset NOTIFY rewindChanged)
    // The stream information panel (I): its labels and their values, one a line, read from the player
    // twice a second while it is shown.
    Q_PROPERTY(bool showsInfo READ showsInfo NOTIFY infoChanged)
    Q_PROPERTY(QString infoLabels READ infoLabels CONSTANT)
    Q_PROPERTY(QString infoValues READ infoValues NOTIFY infoChanged)
public:
    static constexpr int maximumRetries = 10;
    // The retries of each link moved to after the chosen one failed.
    static constexpr int handOverRetries = 3;

    DesktopPlayerPage(LinkModel link, QString title, bool live, VideoPlayerFactory *players, platform::WindowManager *window,
                      PreferencesStore *prefs = nullptr, platform::ScreenSaverInhibitor *screenSaver = nullptr, QObject *parent = nullptr);

    // The volume and mute remembered across runs.
    static inline const QString volumeKey = QStringLiteral("player_volume");
    static inline const QString mutedKey = QStringLiteral("player_muted");
    // The last quality chosen: "auto" or a height ("720").
    static inline const QString qualityKey = QStringLiteral("player_quality");
    // "720p · 3.2 Mb/s", "360p · 850 kb/s", "720p".
    static QString variantLabel(const VideoVariant &variant);
    ~DesktopPlayerPage() override;

    // The other links of the same match or channel, in the order shown, with the chosen one at
    // `chosen`: a failing link hands over to the next playable one after it (wrapping round). Links
    // the built-in player cannot play (web pages, YouTube) are left out. Call before `start`.
    void setAlternatives(const QList<PlayerSource> &sources, int chosen);
    // The links this screen tries, in order, the chosen one first.
    const QList<PlayerSource> &sources() const { return sources_; }
    int sourceIndex() const { return current_; }
    // Whether the built-in player can try the link at all.
    static bool canPlay(const LinkModel &link);

    // Opening: listens to the window and starts the first attempt.
    Q_INVOKABLE void start();
    // The desktop's media controls, claimed while the screen is open; `artist` is the league.
    void publishTo(platform::MediaSession *media, QString artist);
    // Hands the desktop's media controls to this page, or takes them away (nullptr), while it plays:
    // in the multi-view they follow the tile with the sound.
    void setMediaSession(platform::MediaSession *media);
    // Whether the stream's sound is played at all: a multi-view tile without the sound decodes none.
    void setAudible(bool audible);
    bool audible() const { return audible_; }
    // A multi-view tile's height in device pixels: the tallest variant not above it plays (the lowest
    // when all are taller), not remembered as the viewer's choice.
    void setTileHeight(int pixels);
    // One of the multi-view's tiles: its full-screen view leaving does not close it.
    void setInMultiView(bool on) { inMultiView_ = on; }
    bool inMultiView() const { return inMultiView_; }
    // Closing: stops everything, disposes the player, returns the window from fullscreen.
    Q_INVOKABLE void close();

    Q_INVOKABLE void manualRetry();
    // A key press; returns whether the screen used it. Repeats are ignored.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat = false);
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void toggleFit();
    // Leaving: the screen pops; from the mini-player, which has no screen, the player closes.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void skip(int seconds);
    // Shows or hides the stream information (I, the bar's control).
    Q_INVOKABLE void toggleInfo();
    bool showsInfo() const { return showsInfo_; }
    static QString infoLabels();
    QString infoValues() const { return infoValues_; }
    // The panel's values, one a line, in the order of `infoLabels`.
    static QString formatInfo(const QString &server, const VideoValue &value, const StreamStats &stats, std::chrono::milliseconds window);
    // To the live edge (End, "Back to live").
    Q_INVOKABLE void goLive();
    // To a place in the rewind window, in milliseconds from its oldest moment (the live seek bar).
    Q_INVOKABLE void seekInWindow(double offsetMs);
    Q_INVOKABLE void setVolume(int percent);
    Q_INVOKABLE void toggleMute();
    // Between the full window and the mini-player, keeping the same stream (P, the bar's control,
    // a double-click on the mini window).
    Q_INVOKABLE void toggleMiniPlayer();
    bool miniPlayer() const { return mini_; }
    bool canMiniPlayer() const { return canMini_; }
    void setMiniPlayerAvailable(bool available) { canMini_ = available; }
    // A quality menu entry's id: 0 for "Auto", else the variant's; the choice is remembered.
    Q_INVOKABLE void chooseQuality(int id);
    bool showsQuality() const;
    QVariantList qualityOptions() const;
    QString qualityLabel() const;
    int preferredHeight() const { return preferredHeight_; }
    int volume() const { return volume_; }
    bool muted() const { return muted_; }
    bool canRewind() const { return shownRewind_.available; }
    bool atLiveEdge() const { return shownRewind_.atEdge; }
    QString liveBadge() const;
    double rewindSpan() const { return double(shownRewind_.span.count()); }
    double rewindOffset() const { return double(shownRewind_.offset.count()); }
    // How far behind the live edge the picture is, as last shown (zero at the edge).
    std::chrono::milliseconds behindLive() const { return shownRewind_.behind; }

    bool showsControls() const { return ready_ && !failed_ && !retrying_; }
    bool fills() const { return cover_; }
    int retryCount() const { return retryCount_; }
    bool showsRetryCounter() const { return !failed_ && !ready_ && (retrying_ || retryCount_ > 0); }
    int maxRetries() const { return current_ == 0 ? maximumRetries : handOverRetries; }
    enum class Layer { Opening, Retrying, Failed, Controls };
    Q_ENUM(Layer)
    Layer layer() const;
    QString failureDetail() const;
    QString title() const { return titleNamesServer_ ? sources_[current_].name : title_; }
    bool live() const { return live_; }
    QString fit() const { return cover_ ? QStringLiteral("cover") : QStringLiteral("contain"); }
    bool fullscreen() const { return fullscreen_; }
    bool failed() const { return failed_; }
    QString notice() const { return notice_; }
    bool retrying() const { return retrying_; }
    bool ready() const { return ready_; }
    VideoPlayer *player() const { return player_.get(); }

    // "scheme=…, host=…, ext=…" of an address, for the developer log.
    static QString describeUri(const QString &address);

    void setRetryDelay(std::chrono::milliseconds delay) { retryDelay_ = delay; }
    // The steady clock the live window is followed by (tests set their own).
    void setClock(std::function<std::chrono::milliseconds()> clock) { clock_ = std::move(clock); }
    void setFullscreenTimeout(std::chrono::milliseconds timeout) { fullscreenTimeout_ = timeout; }

    bool isClosed() const { return closed_; }

Q_SIGNALS:
    // The screen has closed (its page is going away).
    void closed();
    // Opening, playing, retrying or failed changed (the layer and the flags and counts that follow it).
    void stateChanged();
    // A new player was made for an attempt, or the last one let go.
    void playerChanged();
    void fitChanged();
    void fullscreenChanged();
    void leaveRequested();
    void volumeChanged();
    void noticeChanged();
    void qualityChanged();
    void titleChanged();
    // Entering (the screen leaves the stack) or leaving (the screen comes back) the mini-player.
    void miniPlayerChanged();
    // The rewind window, the picture's place in it or the live badge changed.
    void rewindChanged();
    void infoChanged();
    // The controls should come up: the picture moved behind the live edge, or play resumed there.
    void controlsWanted();

private:
    QCoro::Task<> open();
    void onValue();
    void handleError(int attempt);
    QCoro::Task<> autoRetry();
    QCoro::Task<> setFullscreen(bool target);
    void safeSetFullscreenState(bool on);
    void seekBy(std::chrono::milliseconds delta);
    void publishState();
    // Follows the rewind window from the player's reports and the clock; tells the screen when what
    // it shows changes.
    void updateRewind();
    std::chrono::milliseconds steadyNow() const { return clock_ ? clock_() : std::chrono::milliseconds(steady_.elapsed()); }
    std::function<std::chrono::milliseconds()> clock_;
    // Where the window began for this player: the desktop's media controls count from it.
    std::optional<std::chrono::milliseconds> origin_;
    void seekLive(std::chrono::milliseconds target);
    void setPlaying(bool playing);
    // A hand-over (another quality, a retry, the next server) behind the live edge: the moment the
    // picture was at, found again in the new stream where it holds it, else the live edge.
    struct PlaceToKeep
    {
        std::chrono::milliseconds behind; // the distance behind live
        std::chrono::milliseconds since; // when it was taken
        bool playing = false; // paused, the distance grows
        int segments = 0; // how far back the new player starts
        std::chrono::milliseconds segment{6000};
        std::optional<std::chrono::milliseconds> windowSince; // the new player's first window
    };
    std::optional<PlaceToKeep> keep_;
    void holdPlace();
    // Another variant of the stream (0: the player's own pick), keeping the place behind live.
    void reopenOnVariant(int id);
    // Prepares the next player (or the same one before it opens another variant) to start far enough
    // back for the place held.
    void startBehind(VideoPlayer *player);
    void findPlace();
    // The last seek inside the window asked for, and when: the next press counts from it.
    std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> pendingSeek_;

    const LinkModel &link() const { return sources_[current_].link; }
    bool moveToNextSource();
    // Back to the chosen link (the manual retry).
    void returnToFirstSource();
    // The server now tried changed: the title and the desktop's media panel follow it.
    void sourceChanged();
    void claimMediaSession();
    void attachMedia();
    void detachMedia();
    bool audible_ = true;
    // The viewer paused (Space, the bar, the desktop's controls) and has not played again.
    bool viewerPaused_ = false;
    bool inMultiView_ = false;
    void settleNotice();
    std::chrono::milliseconds noticeLinger_{4000};

    QList<PlayerSource> sources_;
    int current_ = 0;
    bool titleNamesServer_ = false;
    QString notice_;
    int preferredHeight_ = 0; // 0: Auto
    bool started_ = false;
    bool mini_ = false;
    bool canMini_ = false;
    QList<VideoVariant> variants_;
    int shownHeight_ = 0;
    QString title_;
    bool live_;
    VideoPlayerFactory *players_;
    QPointer<platform::WindowManager> window_;
    PreferencesStore *prefs_;
    platform::ScreenSaverInhibitor *screenSaver_;
    int volume_ = 100;
    bool muted_ = false;
    bool inhibiting_ = false;
    void inhibitScreenSaver(bool on);
    std::unique_ptr<VideoPlayer> player_;
    bool cover_ = false;
    bool fullscreen_ = false;
    int retryCount_ = 0;
    bool retrying_ = false;
    bool failed_ = false;
    bool ready_ = false;
    bool fullscreenChanging_ = false;
    bool closed_ = false;
    bool failureHandled_ = false;
    int attempt_ = 0;
    std::chrono::milliseconds retryDelay_{2000};
    std::chrono::milliseconds fullscreenTimeout_{1200};
    QList<QMetaObject::Connection> windowConnections_;
    QPointer<platform::MediaSession> media_;
    QString artist_;
    QList<QMetaObject::Connection> mediaConnections_;

    LiveRewind rewind_;
    QElapsedTimer steady_;
    // Moves the badge on while paused or stalled, when the player reports nothing.
    QTimer rewindTick_;
    struct ShownRewind
    {
        bool available = false;
        bool atEdge = true;
        std::chrono::milliseconds behind{0};
        std::chrono::milliseconds span{0};
        std::chrono::milliseconds offset{0};
        bool operator==(const ShownRewind &) const = default;
    };
    ShownRewind shownRewind_;

    bool showsInfo_ = false;
    QString infoValues_;
    QTimer infoTick_;
    void updateInfo();
};

} // namespace orvane
