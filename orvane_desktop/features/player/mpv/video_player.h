#pragma once

#include "features/player/stream_headers.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QSize>

#include <chrono>
#include <optional>

namespace orvane {

// One video variant of a stream (an HLS master playlist's renditions, or any stream's video tracks).
struct VideoVariant
{
    int id = 0; // the player's track id
    int height = 0;
    int width = 0;
    qint64 bitrate = 0; // bits per second, 0 when unknown
    bool selected = false;

    bool operator==(const VideoVariant &) const = default;
};

// What a player reports about its stream.
struct VideoValue
{
    bool initialized = false;
    QSize size;
    std::chrono::milliseconds duration{0}; // zero when unknown, as for live streams
    std::chrono::milliseconds position{0};
    QList<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> buffered;
    bool playing = false;
    bool buffering = false;
    std::optional<QString> error;
    QList<VideoVariant> variants;
    // What a live stream's player keeps of what it received and can go back to (its rewind
    // window), from its oldest moment to the newest, in whole seconds of the stream's clock; none
    // while nothing is kept.
    std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> window;

    bool operator==(const VideoValue &) const = default;
};

// What the stream information panel shows of a playing stream, read from the engine.
struct StreamStats
{
    QString codec; // the video's codec, as the engine names it ("h264")
    qint64 bitrate = 0; // the video's bitrate as received, bits per second; 0 when unknown
    std::chrono::milliseconds bufferAhead{0}; // received and not yet played
    qint64 droppedFrames = 0; // by the decoder and by the output together
    QString drawing; // how the picture reaches the window ("OpenGL", "software")
};

// One player instance for one stream address with its request headers. `valueChanged` is emitted on
// the GUI thread on every change of `value()`.
class VideoPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player screen")
    Q_PROPERTY(bool initialized READ initialized NOTIFY valueChanged)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY valueChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY valueChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY valueChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY valueChanged)
public:
    using QObject::QObject;
    bool initialized() const { return value().initialized; }
    int videoWidth() const { return value().size.width(); }
    int videoHeight() const { return value().size.height(); }
    bool playing() const { return value().playing; }
    bool buffering() const { return value().buffering; }

    // Opens the stream; throws std::runtime_error when it cannot be opened.
    virtual QCoro::Task<> initialize() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekTo(std::chrono::milliseconds position) = 0;
    // Volume 0 to 100, and mute.
    virtual void setVolume(int percent) = 0;
    virtual void setMuted(bool muted) = 0;
    // The variant to play, by track id; 0 lets the player pick.
    virtual void chooseVariant(int id) { Q_UNUSED(id); }
    // Before `initialize`: the tallest variant not above this height is picked as the stream opens
    // (the lowest when all are taller); 0 lets the player pick.
    virtual void setPreferredHeight(int height) { Q_UNUSED(height); }
    // Whether the stream is live (the default): the end of a live stream means its server stopped,
    // the end of a recording is just its end.
    virtual void setLive(bool live) { Q_UNUSED(live); }
    // Before `initialize` or a variant switch: a live stream starts this many segments before the
    // newest its playlist lists, or at its oldest where it lists fewer; 0 leaves the choice to the
    // player (a few segments back).
    virtual void setLiveStart(int segmentsBack) { Q_UNUSED(segmentsBack); }
    // Whether the sound is decoded at all (on at first); off, the stream plays without its audio.
    virtual void setAudioEnabled(bool on) { Q_UNUSED(on); }
    // Playing beside other streams (the multi-view), before it opens: the streams together keep the
    // cores busy, so each decodes on one thread rather than paying for threads of its own; and a live
    // stream keeps no rewind window.
    virtual void setBesideOthers(bool on) { Q_UNUSED(on); }
    virtual const VideoValue &value() const = 0;
    // Starts or stops following what `stats` reports; the figures cost a little to follow, so only
    // while someone reads them. They change without `valueChanged`: read them when needed.
    virtual void followStats(bool on) { Q_UNUSED(on); }
    virtual StreamStats stats() const { return {}; }

Q_SIGNALS:
    void valueChanged();
};

// Makes a player for an address and its headers.
class VideoPlayerFactory
{
public:
    virtual ~VideoPlayerFactory() = default;
    virtual std::unique_ptr<VideoPlayer> create(const QString &address, const HeaderMap &headers) = 0;
    // The viewer is on the way to a stream (a match's or a channel's sources are on screen): what the
    // first player needs and costs time to get ready can start now, in the background.
    virtual void prepare() { }
};

} // namespace orvane
