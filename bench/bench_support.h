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

// The process's resident memory in KiB (0 when it cannot be read).
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace orvane::bench
