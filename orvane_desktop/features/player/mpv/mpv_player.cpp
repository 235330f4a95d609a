#include "features/player/mpv/mpv_player.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QLoggingCategory>
#include <QMetaObject>

#include <mpv/client.h>

#include <QFile>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <stdexcept>

namespace orvane {

Q_LOGGING_CATEGORY(lcMpv, "orvane.player.mpv", QtWarningMsg)

namespace {

enum Observed : uint64_t {
    pDuration = 1,
    pTimePos,
    pPause,
    pCache,
    pWidth,
    pHeight,
    pCacheTime,
    pIdle,
    pTracks,
    pSeekable,
    pCacheState,
    // Read twice a second while the stream information is shown.
    pStatCodec,
    pStatBitrate,
    pStatAhead,
    pStatOutputDrops,
    pStatDecoderDrops,
};
// What a live stream keeps behind the picture, and ahead of it while paused. With the cache on disk
// the packets' data is written there and mpv counts only what it keeps of each packet in memory
// (about 250 bytes, some 18 KB a second of a 25 frames-a-second stream with its sound): 40 MiB holds
// about 38 minutes of the reference service's stream, whatever its bitrate, and bounds the memory the
// window takes. The file on disk grows by the stream's bitrate (mpv does not reuse its space).
constexpr const char *rewindBytes = "40MiB";
// Free space wanted in the cache folder's file system before a window is kept there: about an hour
// and a half of the 720p variant.
constexpr qint64 rewindRoom = qint64(2) << 30;
constexpr uint64_t preloadedHook = 1;
// The reply to the command that reopens the stream on another variant.
constexpr uint64_t switchReply = 1;

mpv_node stringNode(const char *text)
{
    mpv_node n{};
    n.format = MPV_FORMAT_STRING;
    n.u.string = const_cast<char *>(text);
    return n;
}

// Keeps a node tree's strings alive while mpv copies it.
struct NodeMap
{
    QList<QByteArray> keys, values;
    QList<mpv_node> nodes;
    QList<char *> keyPtrs;
    mpv_node_list list{};
    mpv_node node{};

    void add(const QByteArray &k, const QByteArray &v)
    {
        keys << k;
        values << v;
    }
    mpv_node *build(bool asArray)
    {
        nodes.clear();
        keyPtrs.clear();
        for (qsizetype i = 0; i < values.size(); ++i) {
            mpv_node n{};
            n.format = MPV_FORMAT_STRING;
            n.u.string = values[i].data();
            nodes << n;
            keyPtrs << keys[i].data();
        }
        list.num = int(nodes.size());
        list.values = nodes.data();
        list.keys = asArray ? nullptr : keyPtrs.data();
        node.format = asArray ? MPV_FORMAT_NODE_ARRAY : MPV_FORMAT_NODE_MAP;
        node.u.list = &list;
        return &node;
    }
};

} // namespace

QStringList MpvPlayer::optionsFor(const HeaderMap &headers)
{
    QStringList out;
    for (const auto &[name, value] : headers.entries()) {
        if (name == QLatin1StringView("User-Agent"))
            out << QStringLiteral("user-agent=") + value;
        else if (name == QLatin1StringView("Referer"))
            out << QStringLiteral("referrer=") + value;
        else
            out << QStringLiteral("http-header-fields=") + name + QStringLiteral(": ") + value;
    }
    return out;
}

MpvPlayer::MpvPlayer(QString address, HeaderMap headers, QList<std::pair<QString, QString>> engineOptions, QObject *parent)
    : VideoPlayer(parent), address_(std::move(address)), headers_(withoutLineBreaks(headers))
{
    std::setlocale(LC_NUMERIC, "C"); // mpv parses numbers in the C locale
    mpv_ = mpv_create();
    if (!mpv_)
        throw std::runtime_error("mpv could not be created");
    core_ = std::make_shared<MpvCore>(mpv_);

    const auto opt = [this](const char *name, const QByteArray &value) {
        if (mpv_set_option_string(mpv_, name, value.constData()) < 0)
            qCWarning(lcMpv) << "mpv refused option" << name;
    };
    const QByteArray vo = qEnvironmentVariableIsSet("ORVANE_MPV_VO") ? qgetenv("ORVANE_MPV_VO") : QByteArray("libmpv");
    opt("vo", vo);
    opt("audio-fallback-to-null", "yes");
    opt("ytdl", "no");
    opt("tls-verify", "yes");
    opt("network-timeout", "10");
    // Decoding in hardware pays only when the pictures stay on the GPU; the software path draws them
    // in memory, and is chosen where there is no GPU to decode on.
    opt("hwdec", MpvFrameSource::drawsInSoftware() ? "no" : "auto-safe");
    opt("pause", "yes"); // playback starts when asked
    opt("idle", "yes");
    opt("keep-open", "no");
    opt("terminal", "no");
    opt("msg-level", "all=warn");
    // How the OpenGL path draws: one pass, scaled bilinear, not dithered (libmpv 0.35's defaults),
    // and no measuring of HDR pictures' peaks. libmpv 0.37 and later default to their high-quality
    // chain instead (lanczos and hermite scaling, dithering, linear-light and sigmoid passes through
    // 16-bit float buffers): several times the work on a GPU emulated on the CPU, and with Mesa 25's
    // llvmpipe a picture that now and then stays black. Set here, every release draws the same way
    // at the same cost.
    opt("scale", "bilinear");
    opt("dscale", "bilinear");
    opt("cscale", "bilinear");
    opt("dither-depth", "no");
    opt("correct-downscaling", "no");
    opt("linear-downscaling", "no");
    opt("sigmoid-upscaling", "no");
    opt("hdr-compute-peak", "no");

    // The engine's options ("avio.protocol_whitelist", "avformat.protocol_whitelist") go to ffmpeg's
    // stream and demuxer layers; ffmpeg also reconnects dropped HTTP connections by itself.
    NodeMap streamOptions;
    streamOptions.add("reconnect", "1");
    streamOptions.add("reconnect_streamed", "1");
    streamOptions.add("reconnect_delay_max", "4");
    for (const auto &[name, value] : engineOptions) {
        if (name.startsWith(QLatin1StringView("avio.")))
            streamOptions.add(name.mid(5).toUtf8(), value.toUtf8());
        else if (name.startsWith(QLatin1StringView("avformat.")))
            demuxerOptions_.append({name.mid(9).toUtf8(), value.toUtf8()});
    }
    mpv_set_option(mpv_, "stream-lavf-o", MPV_FORMAT_NODE, streamOptions.build(false));
    applyDemuxerOptions(false);

    // This stream's headers, set for this instance only.
    NodeMap fields;
    for (const auto &[name, value] : headers_.entries()) {
        if (name == QLatin1StringView("User-Agent"))
            opt("user-agent", value.toUtf8());
        else if (name == QLatin1StringView("Referer"))
            opt("referrer", value.toUtf8());
        else
            fields.add({}, (name + QStringLiteral(": ") + value).toUtf8());
    }
    if (!fields.values.isEmpty())
        mpv_set_option(mpv_, "http-header-fields", MPV_FORMAT_NODE, fields.build(true));

    if (mpv_initialize(mpv_) < 0)
        throw std::runtime_error("mpv could not be initialised");
    if (vo == "libmpv")
        core_->frames = std::make_unique<MpvFrameSource>(mpv_);

    mpv_observe_property(mpv_, pDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, pTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, pPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, pCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, pWidth, "width", MPV_FORMAT_INT64);
    mpv_observe_property(mpv_, pHeight, "height", MPV_FORMAT_INT64);
    mpv_observe_property(mpv_, pCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, pTracks, "track-list", MPV_FORMAT_NODE);
    // A live stream cannot be seeked in; mpv gives it a duration all the same (what has been read
    // so far), so this is what tells its end (its server stopped) from a recording's end.
    mpv_observe_property(mpv_, pSeekable, "seekable", MPV_FORMAT_FLAG);
    // The demuxer's cache: its seekable ranges are a live stream's rewind window.
    mpv_observe_property(mpv_, pCacheState, "demuxer-cache-state", MPV_FORMAT_NODE);
    // Between opening the stream and choosing its tracks: where a remembered quality is applied, so
    // the stream starts on that variant rather than switching to it.
    mpv_hook_add(mpv_, preloadedHook, "on_preloaded", 0);

    // mpv wakes us on its own thread: hop to ours before touching anything.
    mpv_set_wakeup_callback(
        mpv_, [](void *ctx) { QMetaObject::invokeMethod(static_cast<MpvPlayer *>(ctx), &MpvPlayer::drainEvents, Qt::QueuedConnection); },
        this);
}

MpvCore::~MpvCore()
{
    if (frames)
        MpvFrameSource::retire(std::move(frames), handle); // on its drawing thread, render context first
    else if (handle)
        mpv_terminate_destroy(handle);
}

MpvPlayer::~MpvPlayer()
{
    if (mpv_) {
        mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
        // Silence it now, without waiting for the stream to close (mpv answers a command only once
        // its demuxer has let go, which can take a while when it is reading from the network); the
        // instance itself goes when its view has let go of it too.
        const char *stop[] = {"stop", nullptr};
        mpv_command_async(mpv_, 0, stop);
    }
}

void MpvPlayer::setValue(const VideoValue &v)
{
    if (v == value_)
        return;
    value_ = v;
    Q_EMIT valueChanged();
}

void MpvPlayer::drainEvents()
{
    // What an event sets off may end this player: a failure starts the next attempt at once, and
    // that replaces (destroys) this player before the loop would read its next event.
    QPointer<MpvPlayer> alive(this);
    while (alive && mpv_) {
        mpv_event *event = mpv_wait_event(mpv_, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    VideoValue v = value_;
    switch (event.event_id) {
    case MPV_EVENT_HOOK:
        onPreloaded(static_cast<const mpv_event_hook *>(event.data)->id);
        return;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == switchReply && event.error < 0)
            switchFailed(event.error);
        return;
    case MPV_EVENT_FILE_LOADED: {
        // The stream plays as the pause flag says, also when it was opened again on another variant.
        switching_ = false;
        int paused = 1;
        mpv_get_property(mpv_, "pause", MPV_FORMAT_FLAG, &paused);
        v.playing = !paused;
        setValue(v);
        if (loading_) {
            loading_ = false;
            Q_EMIT loadFinished(true, QString());
        }
        return;
    }
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        // The stream replaced by itself on another variant: it goes on playing.
        if (switching_ && end->reason == MPV_END_FILE_REASON_STOP)
            return;
        QString error;
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            error = QString::fromUtf8(mpv_error_string(end->error));
        else if (end->reason == MPV_END_FILE_REASON_EOF && (value_.duration.count() == 0 || (live_ && !seekable_)) && !loading_)
            error = QStringLiteral("the live stream ended"); // a live stream does not end by itself: its server stopped
        else if (end->reason == MPV_END_FILE_REASON_EOF && loading_)
            error = QStringLiteral("the stream ended before it started");
        if (error.isEmpty()) {
            v.playing = false;
            setValue(v);
            return;
        }
        if (loading_) {
            loading_ = false;
            Q_EMIT loadFinished(false, error);
            return;
        }
        v.error = error;
        setValue(v);
        return;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto *p = static_cast<const mpv_event_property *>(event.data);
        readStat(event.reply_userdata, event.error >= 0 && p && p->format != MPV_FORMAT_NONE && p->data ? p : nullptr);
        return;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *p = static_cast<const mpv_event_property *>(event.data);
        const bool has = p->format != MPV_FORMAT_NONE && p->data;
        switch (event.reply_userdata) {
        case pDuration:
            v.duration = std::chrono::milliseconds(has ? qint64(*static_cast<double *>(p->data) * 1000) : 0);
            break;
        case pTimePos:
            v.position = std::chrono::milliseconds(has ? qint64(*static_cast<double *>(p->data) * 1000) : 0);
            break;
        case pPause:
            v.playing = has && !*static_cast<int *>(p->data);
            break;
        case pCache:
            v.buffering = has && *static_cast<int *>(p->data);
            break;
        case pWidth:
            v.size.setWidth(has ? int(*static_cast<int64_t *>(p->data)) : 0);
            break;
        case pHeight:
            v.size.setHeight(has ? int(*static_cast<int64_t *>(p->data)) : 0);
            break;
        case pTracks: {
            QList<std::pair<int, qint64>> audio;
            v.variants.clear();
            if (has && p->format == MPV_FORMAT_NODE)
                readTracks(static_cast<const mpv_node *>(p->data), &v.variants, &audio);
            applyMaster(&v.variants);
            if (!masterAsked_ && v.variants.size() > 1
                && std::all_of(v.variants.cbegin(), v.variants.cend(), [](const VideoVariant &t) { return t.bitrate == 0; }))
                fetchMaster();
            break;
        }
        case pSeekable:
            // Kept past the stream's end, which is where it is read.
            if (has)
                seekable_ = *static_cast<int *>(p->data);
            return;
        case pCacheState:
            // While another variant opens, what the old one kept is on its way out.
            v.window = has && p->format == MPV_FORMAT_NODE && rewind_ && !switching_
                ? readWindow(*static_cast<const mpv_node *>(p->data), v.position)
                : std::nullopt;
            break;
        case pCacheTime:
            v.buffered.clear();
            if (has)
                v.buffered.append(
                    {std::chrono::milliseconds(0), std::chrono::milliseconds(qint64(*static_cast<double *>(p->data) * 1000))});
            break;
        default:
            return;
        }
        setValue(v);
        return;
    }
    default:
        return;
    }
}

void MpvPlayer::applyDemuxerOptions(bool running)
{
    // The engine's own, and for a live stream where it starts in its playlist (ffmpeg's HLS reader
    // counts back from the newest segment with a negative index, and starts at the oldest when the
    // playlist lists fewer).
    NodeMap options;
    for (const auto &[name, value] : demuxerOptions_)
        options.add(name, value);
    if (liveStart_ > 0)
        options.add("live_start_index", QByteArray::number(-liveStart_));
    if (options.values.isEmpty() && !running)
        return;
    // Before the instance runs it is an option; after, the same option set as a property, read by
    // the next load.
    const int error = running ? mpv_set_property(mpv_, "demuxer-lavf-o", MPV_FORMAT_NODE, options.build(false))
                              : mpv_set_option(mpv_, "demuxer-lavf-o", MPV_FORMAT_NODE, options.build(false));
    if (error < 0)
        qCWarning(lcMpv) << "mpv refused the demuxer's options";
}

QCoro::Task<> MpvPlayer::initialize()
{
    QPointer<MpvPlayer> guard(this);
    // With mpv's own video output a stream must not start before the render context exists, or mpv
    // finds no output and gives up on the picture.
    MpvFrameSource *frames = core_->frames.get();
    if (frames && !frames->isReady()) {
        co_await qCoro(frames, &MpvFrameSource::ready, std::chrono::milliseconds(3000));
        if (!guard)
            throw std::runtime_error("the player was closed");
    }
    // A multi-view tile keeps no window: the grid has no way to move in one, and four files on disk
    // would grow at four streams' bitrates.
    if (live_ && !rewind_ && !besideOthers_)
        keepRewindWindow();
    if (live_ && liveStart_ > 0)
        applyDemuxerOptions(true);
    loading_ = true;
    const QByteArray url = address_.toUtf8();
    const char *command[] = {"loadfile", url.constData(), nullptr};
    if (mpv_command_async(mpv_, 0, command) < 0)
        throw std::runtime_error("mpv refused the address");
    const auto [ok, error] = co_await qCoro(this, &MpvPlayer::loadFinished);
    if (!guard)
        throw std::runtime_error("the player was closed");
    if (!ok)
        throw std::runtime_error(error.toStdString());
    VideoValue v = value_;
    v.initialized = true;
    setValue(v);
}

void MpvPlayer::play()
{
    int no = 0;
    mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &no);
}

void MpvPlayer::pause()
{
    int yes = 1;
    mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &yes);
}

void MpvPlayer::seekTo(std::chrono::milliseconds position)
{
    const QByteArray seconds = QByteArray::number(double(position.count()) / 1000.0, 'f', 3);
    const char *command[] = {"seek", seconds.constData(), "absolute", nullptr};
    mpv_command_async(mpv_, 0, command);
}

void MpvPlayer::followStats(bool on)
{
    if (on == followingStats_)
        return;
    followingStats_ = on;
    if (!on) {
        statsTimer_.reset();
        return;
    }
    stats_ = {};
    stats_.drawing = !core_->frames         ? QStringLiteral("none")
        : MpvFrameSource::drawsInSoftware() ? QStringLiteral("software")
                                            : QStringLiteral("OpenGL");
    // Asked for twice a second, without waiting: the answers come back as events.
    statsTimer_ = std::make_unique<QTimer>();
    statsTimer_->setInterval(500);
    connect(statsTimer_.get(), &QTimer::timeout, this, &MpvPlayer::askStats);
    statsTimer_->start();
    askStats();
}

void MpvPlayer::askStats()
{
    mpv_get_property_async(mpv_, pStatCodec, "video-format", MPV_FORMAT_STRING);
    mpv_get_property_async(mpv_, pStatBitrate, "video-bitrate", MPV_FORMAT_DOUBLE);
    mpv_get_property_async(mpv_, pStatAhead, "demuxer-cache-duration", MPV_FORMAT_DOUBLE);
    mpv_get_property_async(mpv_, pStatOutputDrops, "frame-drop-count", MPV_FORMAT_INT64);
    mpv_get_property_async(mpv_, pStatDecoderDrops, "decoder-frame-drop-count", MPV_FORMAT_INT64);
}

void MpvPlayer::readStat(uint64_t id, const mpv_event_property *p)
{
    if (!followingStats_)
        return;
    const auto real = [p] { return p && p->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(p->data) : 0.0; };
    const auto whole = [p] { return p && p->format == MPV_FORMAT_INT64 ? qint64(*static_cast<int64_t *>(p->data)) : qint64(0); };
    switch (id) {
    case pStatCodec:
        stats_.codec = p && p->format == MPV_FORMAT_STRING ? QString::fromUtf8(*static_cast<char **>(p->data)) : QString();
        break;
    case pStatBitrate:
        stats_.bitrate = qint64(real());
        break;
    case pStatAhead:
        stats_.bufferAhead = std::chrono::milliseconds(qint64(real() * 1000));
        break;
    case pStatOutputDrops:
        outputDrops_ = whole();
        stats_.droppedFrames = outputDrops_ + decoderDrops_;
        break;
    case pStatDecoderDrops:
        decoderDrops_ = whole();
        stats_.droppedFrames = outputDrops_ + decoderDrops_;
        break;
    default:
        break;
    }
}

void MpvPlayer::setAudioEnabled(bool on)
{
    if (on == audio_)
        return;
    audio_ = on;
    if (!on) {
        // No audio track at all: nothing of it is fetched apart from the video's or decoded.
        mpv_set_property_string(mpv_, "aid", "no");
        return;
    }
    // The sound of the variant that plays, where the variants carry their own; else mpv's pick.
    QList<VideoVariant> video;
    QList<std::pair<int, qint64>> audio;
    if (currentTracks(&video, &audio)) {
        const auto playing = std::find_if(video.cbegin(), video.cend(), [](const VideoVariant &v) { return v.selected; });
        if (playing != video.cend() && video.size() > 1) {
            mpv_set_property_string(mpv_, "aid", "auto");
            selectVariant(playing->id, video, audio);
            return;
        }
    }
    mpv_set_property_string(mpv_, "aid", "auto");
}

void MpvPlayer::setBesideOthers(bool on)
{
    besideOthers_ = on;
    // Four streams decoding with frame threads each cost about an eighth more CPU than on one thread
    // each, for the same pictures (bench/player tiles).
    mpv_set_property_string(mpv_, "vd-lavc-threads", on ? "1" : "0");
}

void MpvPlayer::setVolume(int percent)
{
    double volume = std::clamp(percent, 0, 100);
    mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &volume);
}

void MpvPlayer::setMuted(bool muted)
{
    int flag = muted ? 1 : 0;
    mpv_set_property(mpv_, "mute", MPV_FORMAT_FLAG, &flag);
}

namespace {
const mpv_node *member(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}
qint64 integer(const mpv_node &map, const char *key)
{
    const mpv_node *n = member(map, key);
    return n && n->format == MPV_FORMAT_INT64 ? n->u.int64 : 0;
}
bool flag(const mpv_node &map, const char *key)
{
    const mpv_node *n = member(map, key);
    return n && n->format == MPV_FORMAT_FLAG && n->u.flag;
}
double number(const mpv_node &map, const char *key)
{
    const mpv_node *n = member(map, key);
    return n && n->format == MPV_FORMAT_DOUBLE ? n->u.double_ : n && n->format == MPV_FORMAT_INT64 ? double(n->u.int64) : 0.0;
}
} // namespace

std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> MpvPlayer::readWindow(const mpv_node &state,
                                                                                                     std::chrono::milliseconds position)
{
    const mpv_node *ranges = member(state, "seekable-ranges");
    if (!ranges || ranges->format != MPV_FORMAT_NODE_ARRAY || !ranges->u.list)
        return std::nullopt;
    // The range that holds the picture, else the newest; in whole seconds inside it (a seek to its
    // start lands in what is kept), so the value changes about once a second rather than with every
    // packet received.
    std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> chosen;
    for (int i = 0; i < ranges->u.list->num; ++i) {
        const mpv_node &range = ranges->u.list->values[i];
        const auto start = std::chrono::milliseconds(qint64(std::ceil(number(range, "start"))) * 1000);
        const auto end = std::chrono::milliseconds(qint64(std::floor(number(range, "end"))) * 1000);
        if (end <= start)
            continue;
        const bool holds = position + std::chrono::seconds(1) >= start && position <= end + std::chrono::seconds(1);
        if (!chosen || holds || end > chosen->second)
            chosen = std::pair{start, end};
        if (holds)
            break;
    }
    return chosen;
}

void MpvPlayer::keepRewindWindow()
{
    auto cache = std::make_unique<RewindCache>();
    if (!cache->isValid())
        return;
    if (const QStorageInfo disk(cache->path()); disk.isValid() && disk.bytesAvailable() < rewindRoom) {
        qCWarning(lcMpv) << "too little free space in the cache folder for a rewind window; the stream plays without one";
        return;
    }
    // Later libmpv renamed the cache folder's options; the name this one knows is the one that works.
    const auto set = [this](std::initializer_list<const char *> names, const QByteArray &value) {
        for (const char *name : names)
            if (mpv_set_property_string(mpv_, name, value.constData()) >= 0)
                return true;
        qCWarning(lcMpv) << "mpv refused the rewind option" << *names.begin();
        return false;
    };
    if (!set({"demuxer-cache-dir", "cache-dir"}, QFile::encodeName(cache->path())))
        return;
    set({"demuxer-cache-unlink-files", "cache-unlink-files"}, "whendone");
    if (!set({"cache-on-disk"}, "yes"))
        return;
    set({"cache"}, "yes");
    set({"demuxer-seekable-cache"}, "yes");
    set({"demuxer-max-back-bytes"}, rewindBytes);
    // While paused the stream goes on being received ahead of the picture, up to as much again.
    set({"demuxer-max-bytes"}, rewindBytes);
    rewind_ = std::move(cache);
}

void MpvPlayer::readTracks(const mpv_node *list, QList<VideoVariant> *video, QList<std::pair<int, qint64>> *audio) const
{
    if (!list || list->format != MPV_FORMAT_NODE_ARRAY || !list->u.list)
        return;
    for (int i = 0; i < list->u.list->num; ++i) {
        const mpv_node &track = list->u.list->values[i];
        const mpv_node *type = member(track, "type");
        if (!type || type->format != MPV_FORMAT_STRING)
            continue;
        const int id = int(integer(track, "id"));
        const qint64 bitrate = integer(track, "hls-bitrate");
        if (qstrcmp(type->u.string, "audio") == 0) {
            audio->append({id, bitrate});
        } else if (qstrcmp(type->u.string, "video") == 0 && !flag(track, "albumart") && !flag(track, "image")) {
            video->append(VideoVariant{id, int(integer(track, "demux-h")), int(integer(track, "demux-w")),
                                       bitrate ? bitrate : integer(track, "demux-bitrate"), flag(track, "selected")});
        }
    }
}

int MpvPlayer::variantFor(const QList<VideoVariant> &variants, int height)
{
    if (height <= 0 || variants.size() < 2)
        return 0;
    const VideoVariant *best = nullptr;
    const VideoVariant *lowest = nullptr;
    for (const VideoVariant &v : variants) {
        const auto better = [&v](const VideoVariant *than) {
            return !than || v.height > than->height || (v.height == than->height && v.bitrate > than->bitrate);
        };
        if (v.height <= height && better(best))
            best = &v;
        if (!lowest || v.height < lowest->height || (v.height == lowest->height && v.bitrate < lowest->bitrate))
            lowest = &v;
    }
    return best ? best->id : lowest ? lowest->id : 0;
}

bool MpvPlayer::currentTracks(QList<VideoVariant> *video, QList<std::pair<int, qint64>> *audio) const
{
    mpv_node list{};
    if (mpv_get_property(mpv_, "track-list", MPV_FORMAT_NODE, &list) < 0)
        return false;
    readTracks(&list, video, audio);
    mpv_free_node_contents(&list);
    return true;
}

void MpvPlayer::selectVariant(int id, const QList<VideoVariant> &video, const QList<std::pair<int, qint64>> &audio)
{
    int64_t track = id;
    mpv_set_property(mpv_, "vid", MPV_FORMAT_INT64, &track);
    // A variant that carries its own audio: its sound with it, so one variant is fetched, not two.
    // The audio is known by the same bitrate where the engine reports it, else by its place (each
    // variant brings one video and one audio track, in the master playlist's order).
    const auto chosen = std::find_if(video.cbegin(), video.cend(), [id](const VideoVariant &v) { return v.id == id; });
    if (chosen == video.cend() || audio.isEmpty() || !audio_)
        return;
    int audioId = 0;
    const bool audioRates = std::any_of(audio.cbegin(), audio.cend(), [](const auto &a) { return a.second > 0; });
    if (chosen->bitrate > 0 && audioRates) {
        for (const auto &[candidate, bitrate] : audio)
            if (bitrate == chosen->bitrate)
                audioId = candidate;
    } else if (audio.size() == video.size()) {
        audioId = audio[chosen - video.cbegin()].first;
    }
    if (audioId > 0) {
        int64_t a = audioId;
        mpv_set_property(mpv_, "aid", MPV_FORMAT_INT64, &a);
    }
}

void MpvPlayer::onPreloaded(uint64_t hookId)
{
    QList<VideoVariant> video;
    QList<std::pair<int, qint64>> audio;
    if (preferredHeight_ > 0 && currentTracks(&video, &audio))
        if (const int id = variantFor(video, preferredHeight_))
            selectVariant(id, video, audio);
    mpv_hook_continue(mpv_, hookId);
}

void MpvPlayer::fetchMaster()
{
    masterAsked_ = true;
    const QUrl url(address_, QUrl::StrictMode);
    if (!url.path().endsWith(QLatin1StringView(".m3u8"), Qt::CaseInsensitive)
        || (url.scheme() != QLatin1StringView("https") && url.scheme() != QLatin1StringView("http")))
        return;
    net_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(10000);
    for (const auto &[name, value] : headers_.entries())
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    QNetworkReply *reply = net_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        constexpr qint64 limit = 512 * 1024; // a master playlist is a few lines
        if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > limit)
            return;
        master_ = readHlsMaster(reply->readAll());
        VideoValue v = value_;
        applyMaster(&v.variants);
        setValue(v);
    });
}

void MpvPlayer::applyMaster(QList<VideoVariant> *video) const
{
    // The demuxer lists the variants' tracks in the playlist's order.
    if (master_.size() != video->size())
        return;
    for (qsizetype i = 0; i < video->size(); ++i) {
        VideoVariant &v = (*video)[i];
        const HlsVariant &m = master_[i];
        if (v.bitrate == 0 && (m.height == 0 || v.height == 0 || m.height == v.height))
            v.bitrate = m.bandwidth;
    }
}

QString MpvPlayer::propertyText(const char *name) const
{
    char *text = mpv_get_property_string(mpv_, name);
    const QString out = text ? QString::fromUtf8(text) : QString();
    mpv_free(text);
    return out;
}

void MpvPlayer::chooseVariant(int id)
{
    // The same player opens the stream again at the same place, the chosen variant picked as it
    // opens (Auto: mpv's own pick). A track switch in place is not used: it makes lavf's HLS demuxer
    // seek to fetch the new variant, which fails on streams mpv cannot seek in (live, servers without
    // byte ranges) and, on a busy machine, also on ones it can, leaving no picture.
    preferredHeight_ = 0;
    QList<VideoVariant> video;
    QList<std::pair<int, qint64>> audio;
    if (id > 0 && currentTracks(&video, &audio)) {
        const auto chosen = std::find_if(video.cbegin(), video.cend(), [id](const VideoVariant &v) { return v.id == id; });
        if (chosen != video.cend())
            preferredHeight_ = chosen->height;
    }
    // Named arguments: libmpv 0.38 put an index argument before loadfile's options, so options
    // given by position mean something else from one version to the next (the switch would fail
    // there); by name, 0.35 to 0.40 read the command the same. The start position is a per-file
    // option: it applies to this load only.
    const QByteArray url = address_.toUtf8();
    const QByteArray start = QByteArray::number(double(value_.position.count()) / 1000.0, 'f', 3);
    char startKey[] = "start";
    char *optionKeys[] = {startKey};
    mpv_node optionValues[] = {stringNode(start.constData())};
    mpv_node_list optionList{1, optionValues, optionKeys};
    mpv_node options{};
    options.format = MPV_FORMAT_NODE_MAP;
    options.u.list = &optionList;

    char nameKey[] = "name", urlKey[] = "url", flagsKey[] = "flags", optionsKey[] = "options";
    char *keys[] = {nameKey, urlKey, flagsKey, optionsKey};
    mpv_node values[] = {stringNode("loadfile"), stringNode(url.constData()), stringNode("replace"), options};
    // A live stream has no place to return to by time: it opens at its live edge, or as many segments
    // back as asked (the screen then finds the picture's moment in it).
    if (live_)
        applyDemuxerOptions(true);
    mpv_node_list list{seekable_ && value_.duration.count() > 0 ? 4 : 3, values, keys};
    mpv_node command{};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &list;
    switching_ = true;
    if (value_.window) {
        VideoValue v = value_;
        v.window.reset();
        setValue(v);
    }
    if (const int error = mpv_command_node_async(mpv_, switchReply, &command); error < 0)
        switchFailed(error);
}

void MpvPlayer::switchFailed(int error)
{
    // The stream is left as the viewer did not ask for it: a failure, as a failed load is, and the
    // screen's retries open it again on the chosen quality.
    switching_ = false;
    const QString reason = QString::fromUtf8(mpv_error_string(error));
    qCWarning(lcMpv).noquote() << "mpv refused the quality switch:" << reason;
    VideoValue v = value_;
    v.error = QStringLiteral("the quality switch failed: ") + reason;
    setValue(v);
}

std::unique_ptr<VideoPlayer> MpvPlayerFactory::create(const QString &address, const HeaderMap &headers)
{
    return std::make_unique<MpvPlayer>(address, headers, engineOptions_);
}

} // namespace orvane
