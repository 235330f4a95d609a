#pragma once

#include "features/player/mpv/hls_master.h"
#include "features/player/mpv/mpv_frames.h"
#include "features/player/mpv/rewind_cache.h"
#include "features/player/mpv/video_player.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

class QNetworkAccessManager;
struct mpv_handle;
struct mpv_event;
struct mpv_node;
struct mpv_event_property;

namespace orvane {

// The mpv instance, shared by its player and the views that show it: the instance goes only when
// all have let go of it, and its pictures' source (with mpv's render context) goes just before, both
// on the source's drawing thread so that nobody waits for them.
struct MpvCore
{
    explicit MpvCore(mpv_handle *h) : handle(h) { }
    ~MpvCore();
    MpvCore(const MpvCore &) = delete;
    MpvCore &operator=(const MpvCore &) = delete;
    mpv_handle *handle;
    std::unique_ptr<MpvFrameSource> frames; // with mpv's own video output only
};

// A player over libmpv. Every stream gets its own mpv instance with its own headers (user agent and
// referrer through mpv's options, the rest as header fields), the engine's protocol white lists,
// certificate checks, no youtube-dl, a short network time-out, and ffmpeg's reconnect options so a
// dropped live connection is picked up again inside mpv before it counts as a failure. mpv's events
// arrive on its own thread and are handled on the GUI thread.
class MpvPlayer final : public VideoPlayer
{
    Q_OBJECT
public:
    MpvPlayer(QString address, HeaderMap headers, QList<std::pair<QString, QString>> engineOptions, QObject *parent = nullptr);
    ~MpvPlayer() override;

    QCoro::Task<> initialize() override;
    void play() override;
    void pause() override;
    void seekTo(std::chrono::milliseconds position) override;
    void setVolume(int percent) override;
    void setMuted(bool muted) override;
    void chooseVariant(int id) override;
    void setPreferredHeight(int height) override { preferredHeight_ = height; }
    void setLive(bool live) override { live_ = live; }
    void setLiveStart(int segmentsBack) override { liveStart_ = std::max(0, segmentsBack); }
    void setAudioEnabled(bool on) override;
    void setBesideOthers(bool on) override;
    // The variant `setPreferredHeight` picks among `variants`; 0 when there is nothing to pick.
    static int variantFor(const QList<VideoVariant> &variants, int height);
    const VideoValue &value() const override { return value_; }
    void followStats(bool on) override;
    StreamStats stats() const override { return stats_; }

    mpv_handle *handle() const { return mpv_; }
    // A property of the instance as text ("video-params/h"); empty when it has none.
    QString propertyText(const char *name) const;
    std::shared_ptr<MpvCore> core() const { return core_; }
    static QStringList optionsFor(const HeaderMap &headers); // "name=value" texts, for tests
    // The rewind window in a `demuxer-cache-state` node: the seekable range that holds `position`,
    // else the newest, in whole seconds.
    static std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> readWindow(const mpv_node &state,
                                                                                                     std::chrono::milliseconds position);

Q_SIGNALS:
    void loadFinished(bool ok, const QString &error);

private:
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void setValue(const VideoValue &v);
    // The tracks from mpv's track list: video variants, and each audio track's bitrate by id.
    void readTracks(const mpv_node *list, QList<VideoVariant> *video, QList<std::pair<int, qint64>> *audio) const;
    // The same, read from mpv now; false when it has no track list.
    bool currentTracks(QList<VideoVariant> *video, QList<std::pair<int, qint64>> *audio) const;
    // Plays variant `id` (a track id), with the audio that comes with it.
    void selectVariant(int id, const QList<VideoVariant> &video, const QList<std::pair<int, qint64>> &audio);
    void onPreloaded(uint64_t hookId);
    // mpv refused the command that reopens the stream on another variant.
    void switchFailed(int error);
    int preferredHeight_ = 0;
    // libmpv 0.35 does not report the variants' bitrates: they are read once from the master
    // playlist itself (with the stream's headers) when a stream has several variants.
    void fetchMaster();
    void applyMaster(QList<VideoVariant> *video) const;
    std::unique_ptr<QNetworkAccessManager> net_;
    QList<HlsVariant> master_;
    bool masterAsked_ = false;

    QString address_;
    HeaderMap headers_;
    mpv_handle *mpv_ = nullptr;
    std::shared_ptr<MpvCore> core_;
    VideoValue value_;
    StreamStats stats_;
    bool followingStats_ = false;
    std::unique_ptr<QTimer> statsTimer_;
    void askStats();
    qint64 outputDrops_ = 0, decoderDrops_ = 0;
    void readStat(uint64_t id, const mpv_event_property *p);
    bool loading_ = false;
    bool switching_ = false; // reopening the stream on another variant
    bool seekable_ = false;
    bool live_ = true;
    int liveStart_ = 0;
    bool audio_ = true;
    bool besideOthers_ = false;
    // ffmpeg's demuxer options from the engine (protocol white list), and the live start on top.
    QList<std::pair<QByteArray, QByteArray>> demuxerOptions_;
    void applyDemuxerOptions(bool running);
    // A live stream's rewind window: mpv keeps what it received in a file in this private folder.
    std::unique_ptr<RewindCache> rewind_;
    void keepRewindWindow();
};

// libmpv is opened by the first call into it; this opens it on a pool thread instead (once).
void openMpvLibraryInBackground();

class MpvPlayerFactory final : public VideoPlayerFactory
{
public:
    explicit MpvPlayerFactory(QList<std::pair<QString, QString>> engineOptions) : engineOptions_(std::move(engineOptions)) { }
    std::unique_ptr<VideoPlayer> create(const QString &address, const HeaderMap &headers) override;
    // Opens libmpv on a pool thread (see mpv_library.cpp), so the first stream does not wait for it.
    void prepare() override { openMpvLibraryInBackground(); }

private:
    QList<std::pair<QString, QString>> engineOptions_;
};

} // namespace orvane
