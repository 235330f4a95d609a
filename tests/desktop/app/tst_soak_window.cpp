// A short day with the app open under network faults, each kind once: the real app in a window,
// against the reference service as a process of its own, whose faults on a timeline hit the home
// screen, a live match's player (its first server, then for good, so that the second takes over), the
// mini-player and a channel (whose only server goes away for longer than its retries). What is
// checked is behaviour, not timing; bench/soak runs the same day for an hour and measures it.

#include "drawing.h"
#include "soak_day.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace orvane;
using namespace orvane::test;

class TestSoakWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dayUnderFaults();
};

void TestSoakWindow::dayUnderFaults()
{
    QTemporaryDir media, scratch;
    QVERIFY(media.isValid() && scratch.isValid());
    QCOMPARE(QProcess::execute(QStringLiteral(ORVANE_PREPARE_MEDIA), {media.path()}), 0);
    // The app's temporary files land in a folder of this run's, looked at when the app has closed.
    const QString temp = scratch.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    qputenv("TMPDIR", temp.toLocal8Bit());

    SoakOptions options;
    options.plan = SoakPlan::forMinutes(3);
    options.serverBinary = QStringLiteral(ORVANE_REFERENCE_SERVER);
    options.mediaDir = media.path();
    options.scratchDir = scratch.filePath(QStringLiteral("day"));
    options.log = stdout;
    const SoakReport report = runSoakDay(options);

    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(QStringLiteral("; "))));
    QVERIFY(report.completed);
    // Every fault that hit a player was watched to its end.
    const qsizetype playerFaults = std::count_if(options.plan.faults.cbegin(), options.plan.faults.cend(), [&](const SoakFault &f) {
        const SoakPhase *phase = options.plan.phaseAt(f.atMs);
        return phase && phase->kind != SoakPhase::Kind::home;
    });
    QCOMPARE(report.outcomes.size(), playerFaults);
    bool handedOver = false;
    for (const SoakFaultOutcome &o : report.outcomes) {
        const QByteArray what = o.fault.describe().toUtf8();
        // The picture comes back after each fault: on its server, or on the next while it is away.
        QVERIFY2(o.backAfterMs.has_value(), what.constData());
        // The error card only when no server answers (and surely when none does for longer than the
        // retries take).
        if (!o.fault.stopsEveryServer())
            QVERIFY2(!o.errorCard, what.constData());
        if (o.fault.outlastsRetries())
            QVERIFY2(o.errorCard, what.constData());
        handedOver = handedOver || o.handedOver;
    }
    QVERIFY2(handedOver, "the second server never took over");
    QCOMPARE(report.errorCardsWhileAnswering, 0);
    // Nothing left behind once the app has closed: no player or web process, no temporary or cache
    // file (header files, the rewind window's).
    QVERIFY2(report.leftProcesses.isEmpty(), qPrintable(report.leftProcesses.join(QStringLiteral(", "))));
    QVERIFY2(report.leftFiles.isEmpty(), qPrintable(report.leftFiles.join(QStringLiteral(", "))));
    for (const QString &line : soakVerdicts(report, 0))
        std::printf("  %s\n", qPrintable(line));
}

QTEST_MAIN(TestSoakWindow)
#include "tst_soak_window.moc"
