// The app's day under network faults for MINUTES (60 by default): run by bench/soak in a real window
// under Xvfb, against the reference service as a process of its own with its prepared media. Prints a
// line a minute (resident memory, heap in use, descriptors, threads, the GUI thread's longest stall,
// frames dropped), one for each fault as it ends (the time to a moving picture), then the verdicts.
// Usage: bench_soak MEDIA_DIR SCRATCH_DIR [MINUTES] [SCHEDULE_FILE]

#include "app/app_entry.h"
#include "platform/qt_platform.h"
#include "platform/render_path.h"
#include "soak_day.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>

using namespace orvane;

int main(int argc, char **argv)
{
    platform::tuneProcessHeap(); // as the app does
    platform::cacheLocalTimeZone();
    const platform::RenderChoice drawing = platform::chooseRenderPath(0, nullptr);
    platform::prepareRenderPath(drawing);
    QGuiApplication app(argc, argv);
    platform::confirmRenderPath(drawing);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_soak MEDIA_DIR SCRATCH_DIR [MINUTES] [SCHEDULE_FILE]\n");
        return 2;
    }
    const double minutes = argc > 3 ? QString::fromLocal8Bit(argv[3]).toDouble() : 60.0;
    test::SoakOptions options;
    options.mediaDir = QString::fromLocal8Bit(argv[1]);
    options.scratchDir = QString::fromLocal8Bit(argv[2]);
    options.serverBinary = QStringLiteral(ORVANE_REFERENCE_SERVER);
    options.log = stdout;
    options.warmupMinutes = minutes >= 30 ? 5 : 1;
    if (argc > 4) {
        QString error;
        const auto plan = test::SoakPlan::withScheduleFile(minutes, QString::fromLocal8Bit(argv[4]), &error);
        if (!plan) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        options.plan = *plan;
    } else {
        options.plan = test::SoakPlan::forMinutes(minutes);
    }
    // The schedule as run, to run it again.
    QDir().mkpath(options.scratchDir);
    QFile schedule(QDir(options.scratchDir).filePath(QStringLiteral("schedule.json")));
    if (schedule.open(QIODevice::WriteOnly))
        schedule.write(QJsonDocument(options.plan.schedule()).toJson());
    std::printf("a day of %.0f minutes, %lld faults (schedule: %s)\n", options.plan.lengthMs / 60000.0,
                static_cast<long long>(options.plan.faults.size()), qPrintable(schedule.fileName()));
    for (const test::SoakPhase &p : options.plan.phases)
        std::printf("  %5.1f–%5.1f min  %s\n", p.startMs / 60000.0, p.endMs / 60000.0, qPrintable(p.name));
    std::fflush(stdout);

    const test::SoakReport report = test::runSoakDay(options);
    std::printf("verdicts:\n");
    for (const QString &line : test::soakVerdicts(report, options.warmupMinutes))
        std::printf("  %s\n", qPrintable(line));
    for (const QString &p : report.problems)
        std::printf("  problem: %s\n", qPrintable(p));
    if (!report.leftProcesses.isEmpty())
        std::printf("  processes left: %s\n", qPrintable(report.leftProcesses.join(QStringLiteral(", "))));
    if (!report.leftFiles.isEmpty())
        std::printf("  files left: %s\n", qPrintable(report.leftFiles.join(QStringLiteral(", "))));
    return report.completed ? 0 : 1;
}
