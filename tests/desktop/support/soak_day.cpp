/*
 * Runs the desktop app through a timed day against a reference service started as a child process,
 * breaks the network on a schedule, and measures how picture, GUI thread and memory bear it. A
 * SoakPlan supplies the parts of the day and the faults; SoakDay posts the faults to the service,
 * sets its own timers for the same moments, then plays the parts in order. All of it shares the
 * GUI thread: the phase methods wait by running the event loop, and the sampling timers fire
 * inside those waits. The samplers leave their findings in members that the phases read, and in
 * the report. The free functions at the end turn a finished report into lines of verdict.
 */
#include "soak_day.h"

#include "app/app_entry.h"
#include "app/orvane_desktop_app.h"
#include "core/navigator.h"
#include "core/session_controller.h"
#include "fakes.h"
#include "features/home/desktop_home_page.h"
#include "features/match/desktop_match_detail_page.h"
#include "features/player/desktop_player_page.h"
#include "features/player/mpv/rewind_cache.h"
#include "features/player/mpv/video_player.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <functional>

namespace orvane::test {

namespace {

// Times inside a plan are int milliseconds; the schedule's JSON and the arguments of fault() are
// in seconds, so each crossing converts.
constexpr int second = 1000;
constexpr int minute = 60 * second;
// The GUI thread's pulse: a timer this often, whose lateness is a stall.
constexpr int pulseMs = 10;
// How long after a fault's end its outcome waits for the picture before calling it lost.
constexpr int recoveryWaitMs = 60 * second;
// The live match with a stream on each server, and the channel watched.
const QString liveMatchId = QStringLiteral("m-live-1");
// Both are looked for in the lists the home screen loads. If either is missing, its part reports a
// problem and the day stops there.
const QString channelName = QStringLiteral("Orvane News");

// Runs the event loop for `ms` (QTest::qWait sleeps between its rounds, which would read as stalls).
void pump(int ms)
{
    // Callers pass what is left of a part, which may already be negative: that counts as 0, and
    // the loop still gets one short turn.
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    // This loop is nested in its caller, so objects whose deleteLater() was called outside it
    // could stay alive. Delivering the deletions here keeps them out of the memory and descriptor
    // readings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// True as soon as `done` holds, false once `ms` has passed. The condition is tested before the
// clock, so one that already holds returns without running the loop, and the last round's result
// still counts. Looks are about 50 ms apart, so a wait may overrun by that much.
bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        pump(50);
    }
    return true;
}

// The number after a field of the process's status file, 0 if the file or the field can't be read.
// Pass the name with its colon: "VmRSS:" on a line "VmRSS:  204800 kB" gives 204800, which callers
// divide by 1024 for 200 MiB.
long statusField(const QByteArray &field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return 0;
}

// A count means something only against another taken the same way: the verdicts compare each
// checkpoint's with the first checkpoint's.
int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

// Qt's thread pools' workers: started as work comes (up to one per core) and ended after 30 s idle,
// so how many there are at a given moment says how busy the pools were in the last half minute.
int poolWorkers()
{
    // Qt names its pool threads "Thread (pooled)", which at 15 characters just fits the kernel's
    // limit for a thread name, so the text can be compared whole. A thread that ends between the
    // listing and the open is passed over.
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++n;
    }
    return n;
}

// What the program holds from malloc: blocks in use in the arenas plus those mapped on their own.
// Freed memory that the allocator keeps is left out, so this shows growth that resident memory
// would blur.
double heapInUseMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The processes whose parent is this one, as "pid name".
QStringList childProcesses()
{
    QStringList children;
    const QString me = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open; it is then no longer a child to
        // report.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // A stat line reads "1234 (some name) S 1000 ...". The name may itself hold spaces and
        // brackets, so the fields are counted from the last bracket: rest[0] is the state "S",
        // rest[1] the parent's id "1000".
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[1] == me.toLatin1())
            children << pid + QLatin1Char(' ') + QString::fromLatin1(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
    }
    return children;
}

// Hidden and system entries are asked for too, so dot files and sockets left behind are found as
// well as plain files.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Listening on port 0 lets the system pick an unused port. The probe closes on return, which frees
// the port for the service to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Minutes and seconds, cut down to the whole second: 301000 gives "05:01". There is no hours
// field, so two hours read "120:00".
QString clock(int ms)
{
    const int s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Takes seconds and stores milliseconds. The fields it doesn't set keep SoakFault's defaults; the
// helpers below each take a fault by value and return it changed, so that they can be nested
// around this one.
SoakFault fault(int atS, int forS, const QString &kind, const QString &path = {})
{
    SoakFault f;
    f.atMs = atS * second;
    f.forMs = forS * second;
    f.kind = kind;
    f.path = path;
    return f;
}

SoakFault withStatus(SoakFault f, int status)
{
    f.status = status;
    return f;
}

SoakFault withStall(SoakFault f, int stallS)
{
    f.stallMs = stallS * second;
    return f;
}

// `rate` is in bytes per second, unlike the seconds the other helpers take: describe() shows 45000
// as 45 kB/s.
SoakFault withRate(SoakFault f, qint64 rate)
{
    f.rate = rate;
    return f;
}

SoakFault onServer(SoakFault f, const QString &server)
{
    f.server = server;
    return f;
}

// The media's bitrate is about 3.5 Mb/s at 720p: a tenth of a second's worth each second starves it.
constexpr qint64 starvingRate = 45'000;

// What hits a player, round after round, in the long day: each kind of network fault on every
// server's media, for a span it should ride out on the same server.
QList<SoakFault> playerRound()
{
    // The start times are 0 because forMinutes() sets atMs when it places a fault. It takes the
    // entries in this order and starts again after the last.
    return {withStatus(fault(0, 14, QStringLiteral("status"), QStringLiteral("/media/")), 503),
            fault(0, 16, QStringLiteral("reset"), QStringLiteral("/media/")),
            withStall(fault(0, 12, QStringLiteral("stall"), QStringLiteral("/media/")), 8),
            fault(0, 25, QStringLiteral("frozen-playlist")),
            withRate(fault(0, 20, QStringLiteral("slow"), QStringLiteral("/media/")), starvingRate),
            fault(0, 14, QStringLiteral("gone")),
            withStatus(fault(0, 12, QStringLiteral("status"), QStringLiteral("/media/")), 404)};
}

// What hits the home screen: its lists, its pictures, both servers.
QList<SoakFault> homeRound()
{
    return {withStatus(fault(0, 20, QStringLiteral("status"), QStringLiteral("/v1/")), 503), fault(0, 15, QStringLiteral("gone")),
            withRate(fault(0, 30, QStringLiteral("slow"), QStringLiteral("/images/")), 2000),
            fault(0, 15, QStringLiteral("reset"), QStringLiteral("/v1/")),
            onServer(fault(0, 10, QStringLiteral("gone")), QStringLiteral("account"))};
}

} // namespace

// Whether the fault leaves the player no server to turn to, in which case samplePicture() accepts
// an error card. A status fault on "/media/live/" alone is not one: it spares the second server.
bool SoakFault::stopsEveryServer() const
{
    return (kind == QLatin1StringView("status") && (path == QLatin1StringView("/") || path == QLatin1StringView("/media/")))
        || (kind == QLatin1StringView("gone") && server == QLatin1StringView("content"));
}

// One line for the log, such as "00:30 status 503 on /media/live/ for 12 s". Each kind adds just
// the value that matters to it.
QString SoakFault::describe() const
{
    QString what = kind;
    if (kind == QLatin1StringView("status"))
        what += QLatin1Char(' ') + QString::number(status);
    if (kind == QLatin1StringView("stall"))
        what += QStringLiteral(" %1 s").arg(stallMs / 1000.0);
    if (kind == QLatin1StringView("slow"))
        what += QStringLiteral(" %1 kB/s").arg(rate / 1000.0);
    if (!path.isEmpty())
        what += QStringLiteral(" on ") + path;
    if (kind == QLatin1StringView("gone"))
        what += QLatin1Char(' ') + server + QStringLiteral(" server");
    return QStringLiteral("%1 %2 for %3 s").arg(clock(atMs), what).arg(forMs / 1000.0);
}

// The form the service is sent and withScheduleFile() reads: times in seconds, and a value such as
// the status or rate written only for the kind that uses it.
QJsonObject SoakFault::toJson() const
{
    QJsonObject o{{QStringLiteral("at"), atMs / 1000.0}, {QStringLiteral("for"), forMs / 1000.0}, {QStringLiteral("kind"), kind}};
    if (!path.isEmpty())
        o.insert(QStringLiteral("path"), path);
    if (kind == QLatin1StringView("status"))
        o.insert(QStringLiteral("status"), status);
    if (kind == QLatin1StringView("stall"))
        o.insert(QStringLiteral("stall"), stallMs / 1000.0);
    if (kind == QLatin1StringView("slow"))
        o.insert(QStringLiteral("rate"), double(rate));
    if (kind == QLatin1StringView("gone"))
        o.insert(QStringLiteral("server"), server);
    return o;
}

// Builds the parts and faults of a day. The parts must join end to end and keep this order,
// because miniPhase() carries on with the player matchPhase() opened and the code below finds two
// parts by index.
SoakPlan SoakPlan::forMinutes(double minutes)
{
    SoakPlan plan;
    using K = SoakPhase::Kind;
    // Below ten minutes the number only selects this fixed day: 3 and 9 both give the same 301
    // seconds.
    if (minutes < 10) {
        // Each fault once, long enough to outlast what the player holds ahead, in about four minutes.
        // The mini-player's part runs on for half a minute after its fault: the page closing ends
        // the watch, and a picture coming back from every server gone at once may take the
        // player's stream reader several reloads.
        plan.phases = {{K::home, QStringLiteral("home"), 0, 20 * second},
                       {K::match, QStringLiteral("match"), 20 * second, 185 * second},
                       {K::mini, QStringLiteral("mini-player"), 185 * second, 236 * second},
                       {K::channel, QStringLiteral("channel"), 236 * second, 296 * second},
                       {K::home, QStringLiteral("home"), 296 * second, 301 * second}};
        // Start times count from the start of the day, not of the part, and a fault may run on
        // into the next part: the one at 150 s lasts until 200 s, 15 s into the mini-player's.
        plan.faults = {withStatus(fault(3, 6, QStringLiteral("status"), QStringLiteral("/v1/")), 503), fault(10, 4, QStringLiteral("gone")),
                       // The match's first server: each fault once, ridden out on it.
                       withStatus(fault(30, 12, QStringLiteral("status"), QStringLiteral("/media/live/")), 503),
                       fault(50, 12, QStringLiteral("reset"), QStringLiteral("/media/live/")),
                       withStall(fault(70, 10, QStringLiteral("stall"), QStringLiteral("/media/live/")), 8),
                       fault(92, 20, QStringLiteral("frozen-playlist")),
                       withRate(fault(116, 12, QStringLiteral("slow"), QStringLiteral("/media/live/")), starvingRate),
                       fault(134, 12, QStringLiteral("gone")),
                       // Then it stops answering for good: the second server takes over.
                       withStatus(fault(150, 50, QStringLiteral("status"), QStringLiteral("/media/live/")), 503),
                       fault(200, 6, QStringLiteral("reset"), QStringLiteral("/media/")),
                       // The channel's only server gone for longer than its retries: the error card,
                       // then, the server back, its retry plays.
                       fault(253, 32, QStringLiteral("gone"))};
        plan.lengthMs = 301 * second;
        return plan;
    }

    const int length = int(minutes * minute);
    // A share of the day cut down to a whole second: 0.53 of 3750 s is 1987.5 s, so the part
    // begins at 1987 s. Neighbouring parts use the same share for end and start, which leaves no
    // gap between them.
    const auto at = [length](double share) { return int(length * share) / second * second; };
    plan.phases = {{K::home, QStringLiteral("home"), 0, at(1.0 / 6)},
                   {K::match, QStringLiteral("match"), at(1.0 / 6), at(0.53)},
                   {K::mini, QStringLiteral("mini-player"), at(0.53), at(0.63)},
                   {K::channel, QStringLiteral("channel"), at(0.63), at(0.83)},
                   {K::home, QStringLiteral("home"), at(0.83), length}};
    plan.lengthMs = length;
    // Faults that mark a part of the day: the match's first server gone for good two thirds in (the
    // second takes over), the channel's only server gone for longer than its retries (the error card).
    const SoakPhase &match = plan.phases[1];
    // Indices 1 and 3 stand for the match and the channel in the list above; a part added before
    // them must move these too.
    const SoakPhase &channel = plan.phases[3];
    // Two thirds of the way in: a match part from 600 s to 1800 s gets its fault at 1400 s.
    QList<SoakFault> special{withStatus(fault((match.startMs + (match.endMs - match.startMs) * 2 / 3) / second, 90,
                                              QStringLiteral("status"), QStringLiteral("/media/live/")),
                                        503),
                             fault((channel.startMs + (channel.endMs - channel.startMs) * 2 / 3) / second, 45, QStringLiteral("gone"))};
    plan.faults = special;
    // The turns carry on from one part to the next. The match, mini-player and channel share one,
    // so a part too short for the whole round leaves the remaining kinds to the part after it.
    int homeTurn = 0, playerTurn = 0;
    for (const SoakPhase &phase : std::as_const(plan.phases)) {
        const bool home = phase.kind == K::home;
        const QList<SoakFault> round = home ? homeRound() : playerRound();
        // One every 90 s, from 40 s into the part to 50 s before its end, clear of the marking ones.
        for (int t = phase.startMs + 40 * second; t + 50 * second <= phase.endMs; t += 90 * second) {
            // For a part from 0 to 600 s the slots are 40, 130, 220, 310, 400 and 490 s; the next,
            // 580 s, would leave less than 50 s before the end.
            SoakFault f = round[(home ? homeTurn : playerTurn) % round.size()];
            f.atMs = t;
            // Keeps 40 s free on both sides of a marking fault, so that one recovery is not
            // measured during another fault. With one at 1400 s, a 14 s fault at 1350 s clashes
            // (1350 + 14 + 40 is past 1400) and one at 1340 s does not.
            const bool clashes = std::any_of(special.cbegin(), special.cend(), [&f](const SoakFault &s) {
                return f.atMs + f.forMs + 40 * second > s.atMs && f.atMs < s.atMs + s.forMs + 40 * second;
            });
            // Only the slot is dropped. The turn has not moved yet, so the same fault is tried
            // again in the next slot.
            if (clashes)
                continue;
            ++(home ? homeTurn : playerTurn);
            plan.faults.append(f);
        }
    }
    // The marking faults went in first, so sorting puts the schedule in the order of the day.
    std::sort(plan.faults.begin(), plan.faults.end(), [](const SoakFault &a, const SoakFault &b) { return a.atMs < b.atMs; });
    return plan;
}

// The day's parts still come from forMinutes(); just the faults are replaced by the file's.
// `error` must point to a string, and is written only when nothing is returned.
std::optional<SoakPlan> SoakPlan::withScheduleFile(double minutes, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parsed);
    // Either a bare array or an object with a "faults" array will do. Anything else comes out as
    // an empty list and is refused below, and so is a schedule without faults.
    const QJsonArray list = doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("faults")).toArray();
    if (parsed.error != QJsonParseError::NoError || list.isEmpty()) {
        *error = QStringLiteral("%1 holds no schedule ({\"faults\": [...]})").arg(path);
        return std::nullopt;
    }
    SoakPlan plan = forMinutes(minutes);
    plan.faults.clear();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        SoakFault x;
        // Rounded, not cut: 1.005 s times 1000 comes out just under 1005 in a double, and a cast
        // alone would make it 1004. A missing time reads as 0.
        x.atMs = int(std::lround(o.value(QStringLiteral("at")).toDouble() * 1000));
        x.forMs = int(std::lround(o.value(QStringLiteral("for")).toDouble() * 1000));
        x.kind = o.value(QStringLiteral("kind")).toString();
        x.path = o.value(QStringLiteral("path")).toString();
        // A fault that names no status gets 503, and one that names no server (below) gets the
        // content server.
        x.status = o.value(QStringLiteral("status")).toInt(503);
        x.stallMs = int(std::lround(o.value(QStringLiteral("stall")).toDouble() * 1000));
        x.rate = qint64(o.value(QStringLiteral("rate")).toDouble());
        x.server = o.value(QStringLiteral("server")).toString(QStringLiteral("content"));
        plan.faults.append(x);
    }
    return plan;
}

// The body run() posts to the service. It has the shape withScheduleFile() accepts, so a saved
// schedule can be played again.
QJsonObject SoakPlan::schedule() const
{
    QJsonArray list;
    for (const SoakFault &f : faults)
        list.append(f.toJson());
    return {{QStringLiteral("faults"), list}};
}

// A part includes its start and not its end: in the short day 20 s is already the match. A time
// outside all parts, such as the last sample's just after the end, counts as the last part. Null
// only for a plan without parts; the pointer is into the plan itself.
const SoakPhase *SoakPlan::phaseAt(int ms) const
{
    for (const SoakPhase &p : phases)
        if (ms >= p.startMs && ms < p.endMs)
            return &p;
    return phases.isEmpty() ? nullptr : &phases.last();
}

// The slope of the least-squares line through (minutes, value) points, per hour. For (20, 100),
// (40, 101), (60, 102) the means are 40 and 101, num is 40 and den 800, so 0.05 a minute and 3 an
// hour.
double slopePerHour(const QList<std::pair<double, double>> &points)
{
    if (points.size() < 2)
        return 0;
    double sx = 0, sy = 0;
    for (const auto &[x, y] : points) {
        sx += x;
        sy += y;
    }
    const double mx = sx / double(points.size()), my = sy / double(points.size());
    double num = 0, den = 0;
    for (const auto &[x, y] : points) {
        num += (x - mx) * (y - my);
        den += (x - mx) * (x - mx);
    }
    // den is 0 when all points share one time; no slope can be told then, and 0 is returned as for
    // fewer than two points.
    return den > 0 ? num / den * 60.0 : 0; // x in minutes
}

namespace {

// The day itself: drives the app through its parts and watches it.
class SoakDay : public QObject
{
    // A fault that hit a player, watched until the picture moves again.
    struct Watch
    {
        SoakFaultOutcome outcome;
        // The server playing when the fault began; a moving picture from another index is how a
        // handover is told.
        int source = 0;
        bool movingAtStart = false;
        // Has a meaning only once outcome.pictureStopped is set.
        int stoppedAt = 0;
        bool retried = false;
        // Set by conclude(), so that each outcome goes into the report once.
        bool done = false;
    };

public:
    explicit SoakDay(const SoakOptions &options) : options_(options) { }

    // The service starts first because the app is given its ports. Whatever fails, finish() still
    // runs, so the caller gets a report with the problems noted so far.
    SoakReport run()
    {
        if (!startServer() || !startApp()) {
            finish();
            return report_;
        }
        // The day's clock starts only now, with the app signed in, and the schedule goes out right
        // after it: the service's fault times and the ones reckoned here have to run from nearly
        // the same moment.
        day_.start();
        if (!post(QStringLiteral("/__admin/schedule"), QJsonDocument(options_.plan.schedule()).toJson(QJsonDocument::Compact)))
            problem(QStringLiteral("the reference service did not take the schedule"));
        startWatching();
        for (const SoakPhase &phase : options_.plan.phases) {
            // A part that fails ends the day, since later ones may build on the state it leaves.
            if (!runPhase(phase))
                break;
        }
        // Any problem noted makes the day incomplete, even one after which it ran on to its end.
        report_.completed = report_.problems.isEmpty();
        finish();
        return report_;
    }

private:
    int now() const { return int(day_.elapsed()); }

    void problem(const QString &what)
    {
        // Before the day starts its timer is not valid, and problems are stamped 00:00.
        report_.problems << QStringLiteral("%1 %2").arg(clock(day_.isValid() ? now() : 0), what);
        print(QStringLiteral("  problem: ") + what);
    }

    void print(const QString &line)
    {
        if (options_.log) {
            // Flushed line by line, so the log is up to date if the run is cut short.
            std::fprintf(options_.log, "%s\n", qPrintable(line));
            std::fflush(options_.log);
        }
    }

    bool startServer()
    {
        const QString scratch = options_.scratchDir;
        QDir().mkpath(scratch + QStringLiteral("/data"));
        QFile token(scratch + QStringLiteral("/admin-token"));
        if (!token.open(QIODevice::WriteOnly) || token.write(adminToken_ + '\n') < 0) {
            problem(QStringLiteral("cannot write the admin token"));
            return false;
        }
        // Closing writes out the buffered token; the service, started below, must find it in the
        // file.
        token.close();
        accountPort_ = freePort();
        contentPort_ = freePort();
        server_.setProgram(options_.serverBinary);
        server_.setArguments({QStringLiteral("--data-dir"), scratch + QStringLiteral("/data"), QStringLiteral("--media-dir"),
                              options_.mediaDir, QStringLiteral("--admin-token-file"), token.fileName(), QStringLiteral("--account-port"),
                              QString::number(accountPort_), QStringLiteral("--content-port"), QString::number(contentPort_),
                              QStringLiteral("--second-live-server")});
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Gone with this process even when it ends without closing the service (a crash, a test's
        // time-out), which would otherwise hold the output the test runner reads.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.start();
        // The awaited text may arrive in pieces, so the output is gathered over the rounds and
        // searched as a whole.
        QByteArray out;
        const bool up = pumpUntil(
            [&] {
                out += server_.readAllStandardOutput();
                return out.contains("content server:");
            },
            10000);
        if (!up) {
            problem(QStringLiteral("the reference service did not start"));
            return false;
        }
        return true;
    }

    QString accountBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(accountPort_); }
    QString contentBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(contentPort_); }

    // An admin request to the account server (it stays up when the content server goes away).
    bool post(const QString &path, const QByteArray &body)
    {
        // Waits for the answer inside the event loop, up to 10 s, and returns true only for status
        // 200. A reply still open by then is deleted, which ends the request.
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(accountBase() + path));
        request.setRawHeader("x-admin-token", adminToken_);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = nam.post(request, body);
        pumpUntil([reply] { return reply->isFinished(); }, 10000);
        const bool ok = reply->isFinished() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        delete reply;
        return ok;
    }

    bool startApp()
    {
        window_.resize(1280, 800);
        window_.show();
        platform_ = std::make_unique<TestPlatform>(&window_);
        root_ = orvane::startApp(platform_->platform, window_, OrvaneEndpoints{accountBase(), contentBase()}, contentBase());
        if (!pumpUntil([&] { return root_->home() && shows(QStringLiteral("homePage")); }, 20000)) {
            problem(QStringLiteral("the home screen did not show"));
            return false;
        }
        bool signedIn = false;
        // The answer arrives through this callback while pumpUntil() runs the loop. A refused
        // login leaves the flag false, so it is reported when the 20 s are over, just like no
        // answer.
        QCoro::connect(root_->session()->login(QStringLiteral("demo"), QStringLiteral("demo1234")), &window_,
                       [&signedIn](bool ok) { signedIn = ok; });
        if (!pumpUntil([&] { return signedIn; }, 20000)) {
            problem(QStringLiteral("could not sign in"));
            return false;
        }
        // The wait's result is not looked at: without an update the day goes on after 5 s.
        pumpUntil([&] { return !root_->updateVersion().isEmpty(); }, 5000);
        root_->dismissUpdate();
        home_ = root_->home();
        // The service's start-up message, closed as a viewer would.
        if (pumpUntil([&] { return shows(QStringLiteral("appMessageCross")); }, 8000)) {
            pump(500);
            click(item(QStringLiteral("appMessageCross")));
            // Waits for the dialog to be gone from the tree, not merely hidden.
            if (!pumpUntil([&] { return !item(QStringLiteral("appMessageDialog")); }, 5000))
                problem(QStringLiteral("the start-up message did not close"));
        }
        pump(3000);
        rewindRoot_ = RewindCache::defaultRoot();
        return true;
    }

    // Finds an item by its objectName, the first match whether visible or not; null while no root
    // is loaded or nothing matches.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *top = window_.rootObject();
        if (!top)
            return nullptr;
        if (top->objectName() == name)
            return top;
        if (auto *found = top->findChild<QQuickItem *>(name))
            return found;
        // The search above follows QObject parents. Items made by repeaters and views hang in the
        // visual tree without being QObject descendants of the root, so childItems() is walked as
        // well.
        std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *parent) -> QQuickItem * {
            for (QQuickItem *child : parent->childItems()) {
                if (child->objectName() == name)
                    return child;
                if (QQuickItem *f = search(child))
                    return f;
            }
            return nullptr;
        };
        return search(top);
    }

    // Sends real mouse events to the middle of the item, so whatever lies on top there gets them.
    // A null target is ignored: the caller's wait for the effect then runs out and reports it.
    void click(QQuickItem *target)
    {
        if (!target)
            return;
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(&window_, centre);
        QTest::mouseClick(&window_, Qt::LeftButton, {}, centre);
    }

    bool shows(const QString &name) const
    {
        // isVisible() takes the parents into account, so an item on a hidden screen does not count
        // as shown.
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }

    // --- watching -----------------------------------------------------------------------------

    void startWatching()
    {
        pulse_.setTimerType(Qt::PreciseTimer);
        pulse_.setInterval(pulseMs);
        lastPulse_.start();
        connect(&pulse_, &QTimer::timeout, this, [this] {
            // The time beyond the interval is the stall: 64 ms between two pulses is one of 54. A
            // pulse that comes early counts as 0.
            const int stall = std::max<int>(0, int(lastPulse_.restart()) - pulseMs);
            minuteStall_ = std::max(minuteStall_, stall);
            const int t = now();
            // A stall is charged to each watched fault whose span, with 5 s added, holds the
            // present moment. Once conclude() has copied an outcome to the report, later stalls no
            // longer reach that copy.
            for (Watch &w : watches_)
                if (t >= w.outcome.fault.atMs && t <= w.outcome.fault.atMs + w.outcome.fault.forMs + 5 * second)
                    w.outcome.longestStallMs = std::max(w.outcome.longestStallMs, stall);
        });
        pulse_.start();

        // Five looks a second, so the times in an outcome are good to about 200 ms.
        sampler_.setInterval(200);
        connect(&sampler_, &QTimer::timeout, this, &SoakDay::samplePicture);
        sampler_.start();

        minuteTimer_.setInterval(minute);
        connect(&minuteTimer_, &QTimer::timeout, this, &SoakDay::sampleMinute);
        minuteTimer_.start();

        // faultStarts() and the outcomes reckon with the plan's atMs, not with the moment the
        // timer fires.
        for (const SoakFault &f : options_.plan.faults)
            QTimer::singleShot(f.atMs, this, [this, f] { faultStarts(f); });
    }

    void faultStarts(const SoakFault &f)
    {
        const SoakPhase *phase = options_.plan.phaseAt(f.atMs);
        print(QStringLiteral("  fault %1 (%2)").arg(f.describe(), phase ? phase->name : QString()));
        // Each fault is logged, but a watch needs a player to look at: none is kept in the home
        // parts or while no player page is held.
        if (!page_ || !phase || phase->kind == SoakPhase::Kind::home)
            return;
        Watch w;
        w.outcome.fault = f;
        w.outcome.phase = phase->name;
        w.source = page_->sourceIndex();
        w.movingAtStart = moving_;
        watches_.append(w);
    }

    // Judges from the player's reported position whether the picture moves, then brings each open
    // watch up to date. It sets moving_ and failed_, which other methods and the next look rely
    // on.
    void samplePicture()
    {
        const int t = now();
        DesktopPlayerPage *page = page_.data();
        VideoPlayer *player = page ? page->player() : nullptr;
        // A new player, or none: positions and drop counts of the old one must not be compared
        // with the new one's.
        if (player != player_) {
            player_ = player;
            lastPosition_.reset();
            droppedBase_ = 0;
            if (player)
                player->followStats(true);
        }
        bool moving = false;
        if (player) {
            const VideoValue &v = player->value();
            // Moving means further on than at the last look: 12.0 s then 12.2 s is, 12.2 s twice
            // is not. The first look at a player has nothing to compare with and never counts as
            // moving.
            if (v.playing && !v.buffering && lastPosition_ && v.position > *lastPosition_)
                moving = true;
            lastPosition_ = v.position;
            if (t - lastStats_ >= second) {
                lastStats_ = t;
                const qint64 dropped = player->stats().droppedFrames;
                // The player's count is a running total, so just the rise is added: from 12 to 15
                // adds 3. If the total falls, to 2 say, nothing is added and counting goes on from
                // there.
                if (dropped > droppedBase_)
                    minuteDropped_ += dropped - droppedBase_;
                droppedBase_ = dropped;
            }
        }
        moving_ = moving;
        const bool failed = page && page->failed();
        // Counted when the card appears, not at each look while it stays.
        if (failed && !failed_) {
            // A card is expected during a fault that stops every server and for 10 s after it.
            const bool expected = std::any_of(options_.plan.faults.cbegin(), options_.plan.faults.cend(), [t](const SoakFault &f) {
                return f.stopsEveryServer() && t >= f.atMs && t <= f.atMs + f.forMs + 10 * second;
            });
            if (!expected) {
                ++report_.errorCardsWhileAnswering;
                print(QStringLiteral("  %1 the error card showed while a server answered").arg(clock(t)));
            }
        }
        failed_ = failed;

        for (Watch &w : watches_) {
            if (w.done)
                continue;
            SoakFaultOutcome &o = w.outcome;
            const int end = o.fault.answersAgainMs();
            o.errorCard = o.errorCard || failed;
            // Only the first stop is kept, and one still look is enough. A picture that was
            // already still when the fault began counts as stopped too.
            if (!moving && !o.pictureStopped && t <= end + recoveryWaitMs) {
                o.pictureStopped = true;
                w.stoppedAt = t;
            }
            // Every server stopped and the card shows: once the server answers again, its retry.
            if (failed && t >= end + second && !w.retried && page) {
                // Set before the call, so one fault gets one retry even if the card still shows at
                // the next look.
                w.retried = true;
                page->manualRetry();
            }
            // The picture moves again during the fault, from another server. The time runs from
            // the stop, not from the fault's end: stopped at 152 s and moving at 163 s gives
            // 11000.
            if (moving && t < end && o.pictureStopped && page && page->sourceIndex() != w.source && !o.handedOver) {
                o.handedOver = true;
                o.backAfterMs = t - w.stoppedAt;
            }
            // For a fault ridden out on its server the time runs from the fault's end: answering
            // from 42 s and moving at 44.2 s gives 2200. A handover has set its time already and
            // keeps it.
            if (t >= end && (moving || o.handedOver)) {
                if (!o.backAfterMs)
                    o.backAfterMs = o.pictureStopped ? std::max(0, t - end) : 0;
                conclude(w);
            } else if (t > end + recoveryWaitMs || (!page && t >= end)) {
                // No time is set here, so the outcome counts as not back. A closed page ends the
                // watch as soon as the fault is over, without the rest of the wait.
                conclude(w);
            }
        }
    }

    void conclude(Watch &w)
    {
        w.done = true;
        const SoakFaultOutcome &o = w.outcome;
        QString what;
        // A handover also sets backAfterMs, so it has to be asked about before the plain recovery.
        if (!o.pictureStopped)
            what = QStringLiteral("the picture kept moving");
        else if (o.handedOver)
            what = QStringLiteral("handed over: the next server's picture %1 s after the picture stopped")
                       .arg(*o.backAfterMs / 1000.0, 0, 'f', 1);
        else if (o.backAfterMs)
            what = QStringLiteral("picture back %1 s after the server answered again").arg(*o.backAfterMs / 1000.0, 0, 'f', 1);
        else
            what = QStringLiteral("the picture did not come back");
        if (o.errorCard)
            what += QStringLiteral(", error card shown");
        print(QStringLiteral("  outcome %1 (%2): %3; GUI thread's longest stall %4 ms")
                  .arg(o.fault.describe(), o.phase, what)
                  .arg(o.longestStallMs));
        report_.outcomes.append(o);
    }

    void sampleMinute()
    {
        SoakSample s;
        s.atMs = now();
        const SoakPhase *phase = options_.plan.phaseAt(s.atMs);
        s.phase = phase ? phase->name : QString();
        s.residentMiB = statusField("VmRSS:") / 1024.0;
        s.heapMiB = heapInUseMiB();
        s.descriptors = openDescriptors();
        s.threads = int(statusField("Threads:"));
        // Read and set back to 0 in one step, so each sample covers just the time since the one
        // before.
        s.longestStallMs = std::exchange(minuteStall_, 0);
        s.droppedFrames = std::exchange(minuteDropped_, 0);
        report_.samples.append(s);
        print(QStringLiteral("%1  %2  resident %3 MiB  heap %4 MiB  descriptors %5  threads %6  longest stall %7 ms  dropped %8")
                  .arg(clock(s.atMs))
                  .arg(s.phase, -11)
                  .arg(s.residentMiB, 0, 'f', 1)
                  .arg(s.heapMiB, 0, 'f', 1)
                  .arg(s.descriptors)
                  .arg(s.threads)
                  .arg(s.longestStallMs)
                  .arg(s.droppedFrames));
    }

    // A reading on the home screen with the players closed. The first one taken is the baseline
    // the verdicts hold the later ones against, so each has to be taken on the same screen after
    // the same wait.
    void checkpoint(const QString &after)
    {
        pump(5000); // the app's reclaim after a closed screen
        SoakCheckpoint c{after, openDescriptors(), int(statusField("Threads:")), poolWorkers(), statusField("VmRSS:") / 1024.0};
        report_.checkpoints.append(c);
        print(QStringLiteral("  on the home screen after %1: descriptors %2  threads %3 (%4 of them pool workers)  resident %5 MiB")
                  .arg(after)
                  .arg(c.descriptors)
                  .arg(c.threads)
                  .arg(c.poolWorkers)
                  .arg(c.residentMiB, 0, 'f', 1));
    }

    // --- the parts of the day -----------------------------------------------------------------

    bool runPhase(const SoakPhase &phase)
    {
        print(QStringLiteral("%1  %2 begins").arg(clock(now()), phase.name));
        switch (phase.kind) {
        case SoakPhase::Kind::home:
            return homePhase(phase);
        case SoakPhase::Kind::match:
            return matchPhase(phase);
        case SoakPhase::Kind::mini:
            return miniPhase(phase);
        case SoakPhase::Kind::channel:
            return channelPhase(phase);
        }
        // Reached only by a kind the switch doesn't name; the day then ends.
        return false;
    }

    bool homePhase(const SoakPhase &phase)
    {
        // Only on the first visit: the home part at the end of the day finds checkpoints already
        // taken.
        if (report_.checkpoints.isEmpty())
            checkpoint(QStringLiteral("signing in (the start)"));
        // The lists refreshed every minute (every 10 s in a short day), going round the sections,
        // with the carousel and the marquee running.
        const int every = options_.plan.lengthMs < 10 * minute ? 10 * second : minute;
        static const QStringList sections{QStringLiteral("home"), QStringLiteral("live"), QStringLiteral("highlight"),
                                          QStringLiteral("channels")};
        while (now() < phase.endMs) {
            // section_ is a member, so the later home part goes on round the sections where the
            // first stopped.
            home_->setSection(sections[section_++ % sections.size()]);
            home_->load();
            pump(std::min(every, phase.endMs - now()));
        }
        // The lists back once the faults are over: one more load, answered.
        home_->setSection(QStringLiteral("live"));
        home_->load();
        // This may run past the part's end. Lists that stay away are noted as a problem, but the
        // day goes on.
        if (!pumpUntil([&] { return !home_->loading() && !home_->matches().isEmpty(); }, 10000))
            problem(QStringLiteral("the home screen's lists did not come back (%1, %2 matches, error: %3)")
                        .arg(home_->loading() ? QStringLiteral("loading") : QStringLiteral("loaded"))
                        .arg(home_->matches().size())
                        .arg(home_->property("errorText").toString()));
        return true;
    }

    // Runs `open`, then waits for the page and for a moving picture, and keeps the page in page_.
    // moving_ is set by samplePicture(), so this works only after startWatching().
    bool openPlayer(const std::function<void()> &open, const QString &what)
    {
        open();
        if (!pumpUntil([&] { return shows(QStringLiteral("playerPage")); }, 15000)) {
            problem(QStringLiteral("the player did not open for ") + what);
            return false;
        }
        QQuickItem *screen = item(QStringLiteral("playerPage"));
        page_ = qobject_cast<DesktopPlayerPage *>(screen->property("controller").value<QObject *>());
        if (!page_ || !pumpUntil([&] { return moving_; }, 20000)) {
            problem(QStringLiteral("no moving picture from ") + what);
            return false;
        }
        return true;
    }

    bool matchPhase(const SoakPhase &phase)
    {
        home_->setSection(QStringLiteral("live"));
        MatchModel match;
        pumpUntil(
            [&] {
                // The list may still be loading, so it is searched afresh each round; the match is
                // copied, as a reload may replace the list.
                for (const MatchModel &m : home_->matches())
                    if (m.id == liveMatchId)
                        match = m;
                return match.id.has_value();
            },
            20000);
        if (!match.id) {
            problem(QStringLiteral("the live match is not in the list"));
            return false;
        }
        // As the home screen opens a match: libmpv starts loading while the match screen shows.
        root_->dispatcher()->prepareBuiltInPlayer();
        detail_ = new DesktopMatchDetailPage(match, root_->services(), root_->dispatcher(), root_.get());
        // root_ is the page's parent and deletes it; marking it as C++-owned keeps the QML engine
        // from doing so as well.
        QJSEngine::setObjectOwnership(detail_, QJSEngine::CppOwnership);
        // The app and the page are parameters, not captures: a coroutine keeps its parameters in
        // its own frame, while captures would live in a lambda object that may be gone when it
        // resumes.
        auto open = [](OrvaneDesktopApp *app, DesktopMatchDetailPage *page) -> QCoro::Task<> {
            co_await app->navigator()->push(Screen::matchDetail,
                                            {{QStringLiteral("controller"), QVariant::fromValue(page)},
                                             {QStringLiteral("navigator"), QVariant::fromValue(app->navigator())}});
        };
        QCoro::connect(open(root_.get(), detail_.data()), detail_.data(), [] {});
        // Two streams at least, because the day's lasting fault on the first server needs a second
        // one to hand over to.
        if (!pumpUntil([&] { return detail_ && detail_->streams().size() >= 2 && shows(QStringLiteral("streamGrid")); }, 15000)) {
            problem(QStringLiteral("the match screen did not show its streams"));
            return false;
        }
        pump(800);
        if (!openPlayer([&] { detail_->openLink(0); }, QStringLiteral("the live match")))
            return false;
        // The player stays open at the end: miniPhase() takes it over through page_.
        pump(phase.endMs - now());
        return true;
    }

    bool miniPhase(const SoakPhase &phase)
    {
        // page_ is set by the match part and turns null if the app closes the page, so it is asked
        // about again after each wait.
        if (!page_) {
            problem(QStringLiteral("no player to move to the mini-player"));
            return false;
        }
        page_->toggleMiniPlayer();
        if (!pumpUntil([&] { return page_ && page_->miniPlayer(); }, 10000))
            problem(QStringLiteral("the mini-player did not open"));
        pump(phase.endMs - now());
        if (page_)
            page_->toggleMiniPlayer();
        pumpUntil([&] { return !page_ || !page_->miniPlayer(); }, 10000);
        pump(1000);
        // The player was opened from the match screen, so it closes first; the checkpoint waits
        // until both are gone.
        closePlayer();
        if (detail_)
            detail_->leave();
        pumpUntil([&] { return shows(QStringLiteral("homePage")) && !shows(QStringLiteral("streamGrid")); }, 10000);
        checkpoint(QStringLiteral("the match and the mini-player closed"));
        return true;
    }

    bool channelPhase(const SoakPhase &phase)
    {
        home_->setSection(QStringLiteral("channels"));
        int index = -1;
        pumpUntil(
            [&] {
                // Finds the channel's place in the list, which openChannel() takes. The search is
                // repeated until the list has loaded.
                const QList<ChannelModel> &channels = home_->channels();
                for (qsizetype i = 0; i < channels.size(); ++i)
                    if (channels[i].name == channelName)
                        index = int(i);
                return index >= 0;
            },
            20000);
        if (index < 0) {
            problem(QStringLiteral("the channel is not in the list"));
            return false;
        }
        // A channel's sources come in a picker, even one alone: its first is chosen.
        const auto chooseFirst = [&] {
            home_->openChannel(index);
            // Returning without a click is enough: openPlayer() then waits in vain for the page
            // and reports it.
            if (!pumpUntil([&] { return shows(QStringLiteral("sourceTile0")); }, 10000))
                return;
            pump(500); // the picker's rows settle where they are drawn
            click(item(QStringLiteral("sourceTile0")));
        };
        if (!openPlayer(chooseFirst, QStringLiteral("the channel")))
            return false;
        pump(phase.endMs - now());
        closePlayer();
        // Back to the section the app opens on, so that the checkpoint is not taken with the
        // channel list showing.
        home_->setSection(QStringLiteral("home"));
        checkpoint(QStringLiteral("the channel closed"));
        return true;
    }

    void closePlayer()
    {
        if (page_)
            page_->leave();
        if (!pumpUntil([&] { return !shows(QStringLiteral("playerPage")); }, 10000))
            problem(QStringLiteral("the player did not close"));
        // Drops the page even if it is deleted only later. The next look then sees no player, and
        // watches whose fault is over are concluded.
        page_.clear();
        pump(200);
    }

    // Also runs when the service or the app did not start, so each step has to put up with things
    // that were never set up.
    void finish()
    {
        pulse_.stop();
        sampler_.stop();
        minuteTimer_.stop();
        // Watches still open are concluded as they stand; without a recovery time they count as
        // not back.
        for (Watch &w : watches_)
            if (!w.done)
                conclude(w);
        // A last sample while the app is still up, since the verdicts compare the end of the day
        // with its start. A day too short for a minute's sample gets none.
        if (day_.isValid() && !report_.samples.isEmpty())
            sampleMinute();
        // The QML screens go before root_, whose objects they use.
        window_.setSource(QUrl());
        root_.reset();
        window_.close();
        pump(3000); // web and player processes wind down
        report_.leftProcesses = childProcesses();
        // The service is still running and is no leftover. The space after the id keeps 123 from
        // also matching "1234 name".
        report_.leftProcesses.removeIf(
            [this](const QString &p) { return p.startsWith(QString::number(server_.processId()) + QLatin1Char(' ')); });
        const QString temp = QDir::tempPath();
        // Every file found there counts as left over, so a run needs a temporary directory of its
        // own; on Unix tempPath() follows TMPDIR.
        for (const QString &file : filesUnder(temp))
            report_.leftFiles << file;
        if (!rewindRoot_.isEmpty())
            for (const QString &file : filesUnder(rewindRoot_))
                report_.leftFiles << file;
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
    }

    SoakOptions options_;
    SoakReport report_;
    QByteArray adminToken_ = "soak-admin";
    quint16 accountPort_ = 0;
    quint16 contentPort_ = 0;
    QProcess server_;
    // Members are destroyed in reverse order: root_, then platform_, then the window both were
    // given. Keep them declared this way round.
    QQuickView window_;
    std::unique_ptr<TestPlatform> platform_;
    std::unique_ptr<OrvaneDesktopApp> root_;
    // Taken from root_ and not deleted here; it must not be used after finish() has reset root_.
    DesktopHomePage *home_ = nullptr;
    // The app may delete a screen while the loop runs; these two pointers then become null instead
    // of dangling.
    QPointer<DesktopMatchDetailPage> detail_;
    QPointer<DesktopPlayerPage> page_;
    // Empty until the app has started, and finish() then skips it.
    QString rewindRoot_;
    QElapsedTimer day_;
    int section_ = 0;

    QTimer pulse_;
    QElapsedTimer lastPulse_;
    int minuteStall_ = 0;
    QTimer sampler_;
    QTimer minuteTimer_;
    // Kept only to notice a change of player. It is compared and never followed, as the player may
    // be gone.
    VideoPlayer *player_ = nullptr;
    std::optional<std::chrono::milliseconds> lastPosition_;
    int lastStats_ = 0;
    qint64 droppedBase_ = 0;
    qint64 minuteDropped_ = 0;
    // The latest look's result, which openPlayer() waits on.
    bool moving_ = false;
    bool failed_ = false;
    QList<Watch> watches_;
};

} // namespace

// Blocks for the whole day while running the event loop, so call it on the GUI thread with the
// application object already made.
SoakReport runSoakDay(const SoakOptions &options)
{
    SoakDay day(options);
    return day.run();
}

QStringList soakVerdicts(const SoakReport &report, int warmupMinutes)
{
    QStringList lines;
    const auto verdict = [](bool met) { return met ? QStringLiteral("met") : QStringLiteral("not met"); };
    QList<std::pair<double, double>> heap, resident;
    for (const SoakSample &s : report.samples) {
        const double minutes = s.atMs / 60000.0;
        // With a warm-up of 20 a sample at 19.9 minutes is left out and one at 20.0 is kept.
        if (minutes < warmupMinutes)
            continue;
        heap.append({minutes, s.heapMiB});
        resident.append({minutes, s.residentMiB});
    }
    // The slope is 0 for fewer than two samples, which would pass the goal, so the verdict below
    // also asks for two. A falling heap meets it.
    const double heapSlope = slopePerHour(heap);
    lines << QStringLiteral("heap in use after the warm-up: %1 MiB per hour (goal ≤ 1): %2")
                 .arg(heapSlope, 0, 'f', 2)
                 .arg(verdict(heap.size() >= 2 && heapSlope <= 1.0));
    lines << QStringLiteral("resident memory after the warm-up: %1 MiB per hour (no goal)").arg(slopePerHour(resident), 0, 'f', 1);

    if (!report.checkpoints.isEmpty()) {
        const SoakCheckpoint &start = report.checkpoints.first();
        QStringList fds, threads;
        bool fdsBack = true, threadsBack = true;
        // Starts after the baseline. With no later checkpoint both flags stay true, which is why
        // the verdicts also ask for more than one.
        for (qsizetype i = 1; i < report.checkpoints.size(); ++i) {
            const SoakCheckpoint &c = report.checkpoints[i];
            fds << QStringLiteral("%1 after %2").arg(c.descriptors).arg(c.after);
            threads << QStringLiteral("%1 after %2").arg(c.threads - c.poolWorkers).arg(c.after);
            fdsBack = fdsBack && c.descriptors <= start.descriptors;
            // Pool workers come and go with the load, so they are taken off both sides: 40 threads
            // with 6 workers at the start and 44 with 10 later are both 34, and that is met.
            threadsBack = threadsBack && c.threads - c.poolWorkers <= start.threads - start.poolWorkers;
        }
        lines << QStringLiteral("descriptors back to the start's %1 after each screen closed (%2): %3")
                     .arg(start.descriptors)
                     .arg(fds.join(QStringLiteral(", ")))
                     .arg(verdict(fdsBack && report.checkpoints.size() > 1));
        lines << QStringLiteral("threads besides the pools' workers back to the start's %1 after each screen closed (%2): %3")
                     .arg(start.threads - start.poolWorkers)
                     .arg(threads.join(QStringLiteral(", ")))
                     .arg(verdict(threadsBack && report.checkpoints.size() > 1));
    }

    // The home screen's first reading against the day's last (both on the home screen).
    const SoakSample *first = nullptr;
    for (const SoakSample &s : report.samples)
        if (s.phase == QLatin1StringView("home") && !first)
            first = &s;
    if (first && !report.samples.isEmpty()) {
        const SoakSample &last = report.samples.last();
        // From 400 MiB to 430 MiB is 7.5 %, which is met; a fall gives a negative number and is
        // met too.
        const double change = (last.residentMiB - first->residentMiB) / first->residentMiB * 100.0;
        lines << QStringLiteral(
                     "resident memory at the end %1 MiB against %2 MiB at the home screen's first reading: %3 % (goal ≤ 10 %): %4")
                     .arg(last.residentMiB, 0, 'f', 1)
                     .arg(first->residentMiB, 0, 'f', 1)
                     .arg(change, 0, 'f', 1)
                     .arg(verdict(change <= 10.0));
        // The same against the first reading of the part the day ends in (the libraries and caches
        // the players brought are in both).
        const SoakSample *lastPartFirst = &last;
        // Walks back from the last sample while the part's name stays the same. The day begins and
        // ends at home, and stopping at the first other name keeps the morning's samples out.
        for (qsizetype i = report.samples.size() - 1; i >= 0 && report.samples[i].phase == last.phase; --i)
            lastPartFirst = &report.samples[i];
        lines << QStringLiteral("  (against the last part's first reading, %1 MiB: %2 %)")
                     .arg(lastPartFirst->residentMiB, 0, 'f', 1)
                     .arg((last.residentMiB - lastPartFirst->residentMiB) / lastPartFirst->residentMiB * 100.0, 0, 'f', 1);
    }

    int late = 0, lost = 0, worst = 0, handed = 0, handOver = 0;
    int stall = 0;
    for (const SoakFaultOutcome &o : report.outcomes) {
        // Taken before any fault is skipped: the stall goal holds for every outcome, even one that
        // outlasts the retries.
        stall = std::max(stall, o.longestStallMs);
        if (o.fault.outlastsRetries())
            continue; // the error card is expected; its retry brings the picture back
        if (!o.backAfterMs) {
            ++lost;
            continue;
        }
        // Kept out of `worst` and `late`, because a handover's time runs from the stop and not
        // from the server's return.
        if (o.handedOver) {
            // Set by the retries the chosen server gets before the next one is tried.
            ++handed;
            handOver = std::max(handOver, *o.backAfterMs);
            continue;
        }
        worst = std::max(worst, *o.backAfterMs);
        // A stall shorter than the network time-out: within 2 s plus one 2-second segment.
        const int goal = o.fault.shortStall() ? 4000 : 5000;
        if (*o.backAfterMs > goal)
            ++late;
    }
    // With 10 counted, 1 handed over, 1 late and 1 lost, the line reads 7 of 9 and is not met. It
    // also needs at least one fault that was not handed over, so a day without any can't pass.
    const int counted = int(std::count_if(report.outcomes.cbegin(), report.outcomes.cend(),
                                          [](const SoakFaultOutcome &o) { return !o.fault.outlastsRetries(); }));
    lines << QStringLiteral("picture back within 5 s of the server answering again (a stall shorter than the network time-out: 4 s): "
                            "%1 of %2 faults, worst %3 s, %4 not back: %5")
                 .arg(counted - handed - late - lost)
                 .arg(counted - handed)
                 .arg(worst / 1000.0, 0, 'f', 1)
                 .arg(lost)
                 .arg(verdict(late == 0 && lost == 0 && counted > handed));
    lines << QStringLiteral("handed over to the next server: %1, its picture at most %2 s after the first server's stopped (after the "
                            "chosen server's retries; no goal)")
                 .arg(handed)
                 .arg(handOver / 1000.0, 0, 'f', 1);
    lines << QStringLiteral("no error card while some server of the stream answered (%1 shown): %2")
                 .arg(report.errorCardsWhileAnswering)
                 .arg(verdict(report.errorCardsWhileAnswering == 0));
    lines << QStringLiteral("the GUI thread's longest stall during a fault: %1 ms (goal ≤ 50): %2").arg(stall).arg(verdict(stall <= 50));
    return lines;
}

} // namespace orvane::test
