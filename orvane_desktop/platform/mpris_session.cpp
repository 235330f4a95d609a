/*
 * Serves the media controls over D-Bus through two adaptors, which read the session's state and
 * pass commands back to it. A claim exports the object and asks for the bus name, reports then
 * update the state and announce what differs, and a release takes both down. The name is granted
 * in a later reply, so the object can be exported for a while before the session counts as
 * claimed. The playing position is not kept up to date by a timer but worked out from the last
 * report and the time since.
 */
#include "platform/mpris_session.h"

#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace orvane::platform {

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
// The change signals are built by hand with this name, so it must match the class info of the
// player adaptor below.
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Qt exports an adaptor's properties and public slots under the interface named in its class info,
// so renaming one changes what the desktop sees. The session pointer stays valid because
// release(), which the session's destructor also calls, deletes the adaptors first.
class MprisRoot : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    MprisRoot(QObject *parent, MprisSession *session) : QDBusAbstractAdaptor(parent), session_(session) { }
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Orvane"); }
    QString desktopEntry() const { return session_->desktopEntry(); }
    QStringList none() const { return {}; }

public Q_SLOTS:
    void Raise() { session_->raise(); }
    void Quit() { session_->quit(); }

private:
    MprisSession *session_;
};

// Commands change no state here: they leave as signals of the session, and the properties follow
// once the app publishes its new state.
class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one WRITE ignoreRate)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ yes)
public:
    MprisPlayer(QObject *parent, MprisSession *session) : QDBusAbstractAdaptor(parent), session_(session) { }
    QString playbackStatus() const { return session_->playbackStatus(); }
    // Serves the rate and both its limits, which tells the desktop that the speed is fixed; a
    // written rate is dropped.
    double one() const { return 1.0; }
    void ignoreRate(double) { }
    QVariantMap metadata() const { return session_->metadata(); }
    // The app counts volume from 0 to 100 and the bus from 0 to 1, so 80 is read as 0.8.
    double volume() const { return session_->state().volume / 100.0; }
    void setVolume(double volume) { session_->requestVolume(volume); }
    qlonglong position() const { return session_->positionUs(); }
    bool no() const { return false; }
    bool yes() const { return true; }
    bool canSeek() const { return session_->seekable(); }

public Q_SLOTS:
    // Next, Previous and OpenUri are part of the interface, so they exist and do nothing, in line
    // with CanGoNext and CanGoPrevious being false.
    void Next() { }
    void Previous() { }
    void Pause() { Q_EMIT session_->pauseRequested(); }
    void PlayPause() { Q_EMIT session_->playPauseRequested(); }
    void Stop() { Q_EMIT session_->stopRequested(); }
    void Play() { Q_EMIT session_->playRequested(); }
    void Seek(qlonglong offsetUs) { session_->requestSeek(offsetUs); }
    void SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs) { session_->requestPosition(trackId.path(), positionUs); }
    void OpenUri(const QString &) { }

Q_SIGNALS:
    void Seeked(qlonglong positionUs);

private:
    MprisSession *session_;
};

} // namespace

MprisSession::MprisSession(WindowManager *window, QString busName, QString desktopEntry, QObject *parent)
    : MediaSession(parent), window_(window), busName_(std::move(busName)), desktopEntry_(std::move(desktopEntry))
{ }

MprisSession::~MprisSession() { release(); }

void MprisSession::claim(const Track &track)
{
    // The old state and announced length are cleared with the track, so the next report is
    // compared with defaults and not with the previous track's values. The new number changes the
    // track id, and a position request meant for the earlier track is then refused.
    track_ = track;
    state_ = {};
    announcedLengthMs_ = 0;
    ++trackNumber_;
    sincePublish_.start();
    // The object is already exported, so only the track is replaced. The name is kept, or its
    // pending request left to finish.
    if (root_) {
        announce(playerInterface,
                 {{QStringLiteral("Metadata"), metadata()},
                  {QStringLiteral("CanSeek"), seekable()},
                  {QStringLiteral("PlaybackStatus"), playbackStatus()}});
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus root_ stays null and claimed_ false: later reports are stored but not sent,
    // and the next claim tries again.
    if (!bus.isConnected() || !bus.interface())
        return;
    root_ = new QObject(this);
    new MprisRoot(root_, this);
    new MprisPlayer(root_, this);
    // The object is exported before the name is requested, so a client that sees the name appear
    // finds the interfaces in place.
    if (!bus.registerObject(objectPath, root_, QDBusConnection::ExportAdaptors)) {
        delete root_;
        root_ = nullptr;
        return;
    }
    requestName(busName_, true);
}

// If the plain name is refused, one more request follows with the process id, such as
// org.mpris.MediaPlayer2.orvane.instance4321. That call passes false, which ends the attempts.
void MprisSession::requestName(const QString &name, bool orInstanceName)
{
    // Asked without waiting: the GUI thread never blocks on the bus.
    constexpr uint doNotQueue = 4;
    const int generation = ++generation_;
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().interface()->asyncCall(QStringLiteral("RequestName"), name, doNotQueue), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name, orInstanceName, generation](QDBusPendingCallWatcher *w) {
        // The watcher is still emitting its signal here, so it must not be deleted at once.
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        constexpr uint primaryOwner = 1, alreadyOwner = 4;
        const bool got = reply.isValid() && (reply.value() == primaryOwner || reply.value() == alreadyOwner);
        if (generation != generation_ || !root_) {
            // Released (or claimed anew) while the answer was on its way.
            if (got)
                releaseName(name);
            return;
        }
        if (got) {
            // This may be the instance name, and release() has to give back the name that was
            // granted.
            ownedName_ = name;
            claimed_ = true;
            return;
        }
        // A second copy on the same bus (another session sharing it) gets an instance suffix.
        if (orInstanceName)
            requestName(busName_ + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid()), false);
    });
}

void MprisSession::releaseName(const QString &name)
{
    QDBusConnection::sessionBus().interface()->asyncCall(QStringLiteral("ReleaseName"), name);
}

// Stores the report, then sends the properties that changed and, after a jump, Seeked.
void MprisSession::publish(const State &state)
{
    const State before = state_;
    // Where the position would be had it run on undisturbed since the last report.
    const qint64 expected = before.positionMs + (before.playing ? sincePublish_.elapsed() : 0);
    // Restarted only after the expected position is computed, which needs the time since the
    // previous report. From 10000 ms, one second of playing gives 11000: a report of 11200 counts
    // as steady, one of 30000 as a jump.
    sincePublish_.restart();
    state_ = state;
    // The state is already stored, so the properties read correctly before the name is granted.
    // The announced length is left alone, so the first report after that still sends it.
    if (!claimed_)
        return;
    QVariantMap changed;
    if (state.playing != before.playing)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    if (state.volume != before.volume)
        changed.insert(QStringLiteral("Volume"), state.volume / 100.0);
    // A recording is always seekable, so only a live stream can change this.
    if (track_.live && state.canSeek != before.canSeek)
        changed.insert(QStringLiteral("CanSeek"), seekable());
    // A live window's length moves on every second: announced when it has moved by a few seconds.
    const qint64 lengthStep = track_.live ? 5000 : 1;
    // For a live window last announced at 60000 ms, 64000 sends nothing and 65000 does. A change
    // of canSeek also counts, because the metadata carries a length only while seekable.
    if (state.canSeek != before.canSeek || std::abs(state.lengthMs - announcedLengthMs_) >= lengthStep) {
        announcedLengthMs_ = state.lengthMs;
        changed.insert(QStringLiteral("Metadata"), metadata());
    }
    if (!changed.isEmpty())
        announce(playerInterface, changed);
    // A jump (a seek, from here or from the app) is told with Seeked; steady playback is not.
    if (seekable() && before.canSeek == state.canSeek && std::abs(state.positionMs - expected) > 1500) {
        QDBusMessage seeked = QDBusMessage::createSignal(objectPath, playerInterface, QStringLiteral("Seeked"));
        seeked << qlonglong(positionUs());
        QDBusConnection::sessionBus().send(seeked);
    }
}

void MprisSession::release()
{
    // Makes a name request still under way outdated, so its answer cannot mark the session as
    // claimed.
    ++generation_;
    if (claimed_)
        releaseName(ownedName_);
    claimed_ = false;
    ownedName_.clear();
    // Tested apart from claimed_, because the object may be exported while the name is still
    // pending or was refused. A second release finds nothing left to do.
    if (!root_)
        return;
    QDBusConnection::sessionBus().unregisterObject(objectPath);
    delete root_;
    root_ = nullptr;
}

// Sent as a D-Bus object path, so it may hold only letters, digits and underscores between the
// slashes.
QString MprisSession::trackId() const { return QStringLiteral("/com/orvane/live/track/%1").arg(trackNumber_); }

QVariantMap MprisSession::metadata() const
{
    QVariantMap m{{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId()))},
                  {QStringLiteral("xesam:title"), track_.title}};
    // MPRIS defines the artist as a list of strings, even for a single name.
    if (!track_.artist.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{track_.artist});
    // Milliseconds become microseconds: 90000 is sent as 90000000. A live stream without a window
    // gets no length.
    if (seekable() && state_.lengthMs > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(state_.lengthMs) * 1000);
    return m;
}

// Reads "Paused" from the claim until a report says that playback runs.
QString MprisSession::playbackStatus() const { return state_.playing ? QStringLiteral("Playing") : QStringLiteral("Paused"); }

qint64 MprisSession::positionUs() const
{
    // The timer is invalid until the first claim or report, and its elapsed time has no meaning
    // then.
    const qint64 ms = state_.positionMs + (state_.playing && sincePublish_.isValid() ? sincePublish_.elapsed() : 0);
    // Keeps the estimate within the track: 59500 ms plus one second stops at a length of 60000. A
    // length of zero means no limit is known.
    return (state_.lengthMs > 0 ? std::min(ms, state_.lengthMs) : ms) * 1000;
}

void MprisSession::raise()
{
    if (window_)
        window_->bringForward();
}

void MprisSession::quit() { QCoreApplication::quit(); }

void MprisSession::requestSeek(qint64 offsetUs)
{
    // The offset is relative and may be negative, which moves back; the division drops fractions
    // of a millisecond.
    if (seekable())
        Q_EMIT seekRequested(offsetUs / 1000);
}

void MprisSession::requestPosition(const QString &id, qint64 positionUs)
{
    // Only for the current track, within it.
    if (!seekable() || id != trackId() || positionUs < 0 || (state_.lengthMs > 0 && positionUs > state_.lengthMs * 1000))
        return;
    Q_EMIT positionRequested(positionUs / 1000);
}

void MprisSession::requestVolume(double volume)
{
    // Clamping would let NaN through, and rounding it gives no defined number. Finite values are
    // limited first, so 1.7 becomes 100 and 0.456 becomes 46.
    if (!std::isfinite(volume))
        return;
    Q_EMIT volumeRequested(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

void MprisSession::announce(const QString &interface, const QVariantMap &changed)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The last argument lists properties that changed without their new value; it is empty because
    // the values are sent along.
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace orvane::platform

#include "mpris_session.moc"
