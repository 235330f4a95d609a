#pragma once

// What the window benchmarks share: waiting with the event loop running, finding items in the visual
// tree, and the process's resident memory.

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QString>
#include <QTest>

#include <functional>

namespace orvane::bench {

// Runs the event loop until `done` or `ms` have passed; whether it was done.
inline bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The item named `name` under `parent` in the visual tree (view delegates are no QObject children).
inline QQuickItem *visualChild(QQuickItem *parent, const QString &name)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = visualChild(child, name))
            return found;
    }
    return nullptr;
}

// A field given in kB in a /proc file ("VmRSS:" of /proc/self/status, "Pss:" of a smaps_rollup),
// in KiB (0 when it cannot be read).
inline long procFieldKiB(const QString &path, const QByteArray &field)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return 0;
}

// The process's resident memory in KiB (0 when it cannot be read).
inline long residentKiB() { return procFieldKiB(QStringLiteral("/proc/self/status"), "VmRSS:"); }

} // namespace orvane::bench
