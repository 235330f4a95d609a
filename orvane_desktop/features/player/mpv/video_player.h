#pragma once

#include "features/player/stream_headers.h"

#include <QCoroTask>
#include <QObject>
#include <QSize>

#include <chrono>
#include <optional>

namespace orvane {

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

    bool operator==(const VideoValue &) const = default;
};

// One player instance for one stream address with its request headers. `valueChanged` is emitted on
// the GUI thread on every change of `value()`.
class VideoPlayer : public QObject
{
    Q_OBJECT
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
    virtual const VideoValue &value() const = 0;

Q_SIGNALS:
    void valueChanged();
};

// Makes a player for an address and its headers.
class VideoPlayerFactory
{
public:
    virtual ~VideoPlayerFactory() = default;
    virtual std::unique_ptr<VideoPlayer> create(const QString &address, const HeaderMap &headers) = 0;
};

} // namespace orvane
