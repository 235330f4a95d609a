#pragma once

// Window suites draw as the app does on the machine they run on: the path is chosen before the
// application object is made (software where there is no GPU driver, as on CI), and ORVANE_RENDERER
// picks one for a run (the player and web page suites run on both).

#include "platform/render_path.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvane::test {

inline const platform::RenderChoice drawing = [] {
    const platform::RenderChoice choice = platform::chooseRenderPath(0, nullptr);
    platform::prepareRenderPath(choice);
    return choice;
}();

// The graphics driver's libraries mapped into a process (this one by default): Mesa's drivers and
// the LLVM they compile shaders with, or any vendor's GLX/EGL driver. The dispatch libraries Qt links
// against (libGLX.so.0, libEGL.so.1, libGLdispatch) load no driver and are not listed.
inline QStringList graphicsDriverLibraries(qint64 pid = 0)
{
    QFile maps(pid ? QStringLiteral("/proc/%1/maps").arg(pid) : QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    QSet<QString> found;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash < 0)
            continue;
        const QString name = QString::fromUtf8(line.mid(slash + 1));
        if (name.startsWith(QLatin1StringView("libLLVM")) || name.contains(QLatin1StringView("_dri.so"))
            || name.startsWith(QLatin1StringView("libgallium")) || name.startsWith(QLatin1StringView("libGLX_"))
            || name.startsWith(QLatin1StringView("libEGL_")))
            found.insert(name);
    }
    QStringList out = found.values();
    out.sort();
    return out;
}

} // namespace orvane::test
