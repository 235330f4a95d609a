#pragma once

#include "platform/platform.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVariantMap>

namespace orvane::platform {

// The media controls over MPRIS 2 on the session bus: while claimed, the app owns
// `org.mpris.MediaPlayer2.<name>` and serves org.mpris.MediaPlayer2 (Raise brings the main window forward,
// Quit quits) and org.mpris.MediaPlayer2.Player at /org/mpris/MediaPlayer2, announcing changes with
// PropertiesChanged and jumps with Seeked. The name is requested and released without waiting on the
// bus. Without a session bus it does nothing.
class MprisSession final : public MediaSession
{
    Q_OBJECT
public:
    explicit MprisSession(WindowManager *window, QString busName = QStringLiteral("org.mpris.MediaPlayer2.orvane"),
                          QString desktopEntry = QStringLiteral(ORVANE_APP_ID), QObject *parent = nullptr);
    ~MprisSession() override;

    void claim(const Track &track) override;
    void publish(const State &state) override;
    void release() override;

    bool claimed() const { return claimed_; }
    QString busName() const { return ownedName_; }

    // What the two interfaces read.
    const Track &track() const { return track_; }
    const State &state() const { return state_; }
    // Whether the desktop may move the picture: a recording, or a live stream with a window.
    bool seekable() const { return !track_.live || state_.canSeek; }
    QString desktopEntry() const { return desktopEntry_; }
    QVariantMap metadata() const;
    QString playbackStatus() const;
    qint64 positionUs() const;
    void raise();
    void quit();
    // Commands that arrive over the bus.
    void requestSeek(qint64 offsetUs);
    void requestPosition(const QString &trackId, qint64 positionUs);
    void requestVolume(double volume);

private:
    void announce(const QString &interface, const QVariantMap &changed);
    void requestName(const QString &name, bool orInstanceName);
    void releaseName(const QString &name);
    QString trackId() const;

    QPointer<WindowManager> window_;
    QString busName_;
    QString desktopEntry_;
    QString ownedName_;
    bool claimed_ = false;
    Track track_;
    State state_;
    qint64 announcedLengthMs_ = 0; // the length the desktop was last told
    int trackNumber_ = 0;
    QElapsedTimer sincePublish_;
    QObject *root_ = nullptr; // carries the two adaptors while claimed
    int generation_ = 0; // answers to name requests older than this are stale
};

} // namespace orvane::platform
