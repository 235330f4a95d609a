#pragma once

// A viewer's day with the app open, under network faults: the real app in a real window, signed in
// against the reference service running as a process of its own (so that what is measured is the
// app's alone), while the service's faults on a timeline hit every part of the day. Run for an hour
// by bench/soak, and for a few minutes, each fault once, by a window suite.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdio>
#include <optional>

namespace orvane::test {

// One part of the day, from `startMs` to `endMs` after the day began.
struct SoakPhase
{
    enum class Kind { home, match, mini, channel };
    Kind kind = Kind::home;
    QString name;
    int startMs = 0;
    int endMs = 0;
};

// One fault of the day's schedule, as the reference service reads it (times from the day's start).
struct SoakFault
{
    int atMs = 0;
    int forMs = 0;
    QString kind; // "status", "reset", "stall", "slow", "frozen-playlist", "gone"
    QString path;
    int status = 503;
    int stallMs = 0;
    qint64 rate = 0;
    QString server = QStringLiteral("content");

    // Whether the fault stops every server of a stream (all the media, or the whole content server):
    // a player that runs out of retries meanwhile may show its error card.
    bool stopsEveryServer() const;
    // Whether it stops every server for longer than the chosen server's ten retries take: the error
    // card is sure to show.
    bool outlastsRetries() const { return stopsEveryServer() && forMs >= 30'000; }
    // Whether the picture's server answers again in less than a connection's time-out (a stall):
    // the picture is expected back sooner.
    bool shortStall() const { return kind == QLatin1StringView("stall") && stallMs < 10'000; }
    // When the server answers again, from the day's start: a stall's last request gets its bytes a
    // stall after the fault's end.
    int answersAgainMs() const { return atMs + forMs + (kind == QLatin1StringView("stall") ? stallMs : 0); }
    QString describe() const;
    QJsonObject toJson() const;
};

struct SoakPlan
{
    QList<SoakPhase> phases;
    QList<SoakFault> faults;
    int lengthMs = 0;

    // The day in `minutes`: home, a live match in the full player, the mini-player, a channel, home
    // again. Under ten minutes each kind of fault comes once; longer, they come round in every part.
    static SoakPlan forMinutes(double minutes);
    // The same day with the faults of a schedule file instead ({"faults": [...]}); nothing, with
    // `error`, when it cannot be read.
    static std::optional<SoakPlan> withScheduleFile(double minutes, const QString &path, QString *error);
    QJsonObject schedule() const;
    const SoakPhase *phaseAt(int ms) const;
};

// One minute's readings.
struct SoakSample
{
    int atMs = 0;
    QString phase;
    double residentMiB = 0;
    double heapMiB = 0;
    int descriptors = 0;
    int threads = 0;
    int longestStallMs = 0; // the GUI thread's, over the minute
    qint64 droppedFrames = 0; // over the minute, by every player that played in it
};

// What came of one fault that hit a player.
struct SoakFaultOutcome
{
    SoakFault fault;
    QString phase;
    bool pictureStopped = false; // the picture stood still at some point of the fault
    bool handedOver = false; // it came back on another server while the fault still held
    std::optional<int> backAfterMs; // from the server answering again (or, handed over, from the
        // picture stopping) to a moving picture; none when it did not come back
    bool errorCard = false; // the error card showed during the fault or after it
    int longestStallMs = 0; // the GUI thread's, from the fault's start to 5 s after its end
};

// A home-screen reading after a screen closed, against the one at the day's start.
struct SoakCheckpoint
{
    QString after;
    int descriptors = 0;
    int threads = 0;
    int poolWorkers = 0; // of the threads, Qt's thread pools' workers (they come and go with the work)
    double residentMiB = 0;
};

struct SoakReport
{
    QList<SoakSample> samples;
    QList<SoakFaultOutcome> outcomes;
    QList<SoakCheckpoint> checkpoints; // the first: the home screen at the start of the day
    QStringList problems; // what went wrong with the day itself (a screen that did not open, say)
    QStringList leftProcesses; // processes of the app still running after it closed
    QStringList leftFiles; // temporary and cache files left after it closed
    int errorCardsWhileAnswering = 0; // error cards while some server of the stream answered
    bool completed = false;
};

struct SoakOptions
{
    SoakPlan plan;
    QString serverBinary; // orvane-reference-server
    QString mediaDir; // its prepared media
    QString scratchDir; // data, schedule, the app's temporary files
    std::FILE *log = nullptr; // where the minute lines and each fault's outcome are printed
    int warmupMinutes = 5; // readings before this are left out of the slopes
};

// Runs the day and reports; `log` gets a line a minute and one for each fault as it ends.
SoakReport runSoakDay(const SoakOptions &options);

// The slope of a series of (minute, value) readings, per hour (least squares); 0 with under 2 points.
double slopePerHour(const QList<std::pair<double, double>> &points);

// The verdict lines of a report (each ending in "met" or "not met").
QStringList soakVerdicts(const SoakReport &report, int warmupMinutes);

} // namespace orvane::test
