/*
 * Picks software or OpenGL drawing and applies the pick to Qt in steps that must keep their order.
 * chooseRenderPath gathers the inputs and decideRenderPath judges them without touching the system
 * itself, so made-up machines can be passed to it. prepareRenderPath then acts before the
 * application object exists, and confirmRenderPath tries OpenGL once it does. The caller hands the
 * choice from step to step and should keep the last one, which may have changed to software.
 */
#include "platform/render_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>

#include <cstring>
#include <optional>

namespace orvane::platform {

Q_LOGGING_CATEGORY(lcRender, "orvane.render", QtInfoMsg)

namespace {

// Case and outer spaces don't matter, so " OpenGL " is accepted. An unknown word gives nothing,
// which lets the caller report it and go on to the next source.
std::optional<RenderPath> parsePath(const QByteArray &value)
{
    const QByteArray v = value.trimmed().toLower();
    if (v == "software")
        return RenderPath::software;
    if (v == "opengl")
        return RenderPath::opengl;
    return std::nullopt;
}

// An unset variable arrives here empty and counts as off.
bool truthy(const QByteArray &value)
{
    const QByteArray v = value.trimmed().toLower();
    return !v.isEmpty() && v != "0" && v != "false" && v != "no";
}

bool hasRenderNode()
{
#ifdef Q_OS_LINUX
    // Device nodes are neither plain files nor directories, and QDir lists them only with the
    // System filter. Without it the list would be empty and the automatic choice would be software
    // everywhere on Linux.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
#else
    return true; // macOS and Windows always have an OpenGL driver of the system's own
#endif
}

} // namespace

RenderChoice decideRenderPath(const QByteArray &option, const QByteArray &variable, const RenderMachine &machine)
{
    // Gathers a note for each rejected value and is put before the final reason. With option
    // "vulkan" and variable "software", the reason starts with the complaint about
    // --renderer=vulkan and ends in "asked for with ORVANE_RENDERER".
    QString ignored;
    // Null means not given. A bare "--renderer=" is empty but not null, so it is reported as
    // unknown.
    if (!option.isNull()) {
        if (const auto path = parsePath(option))
            return {*path, QStringLiteral("asked for with --renderer")};
        ignored = QStringLiteral("--renderer=%1 is not software or opengl; ").arg(QString::fromUtf8(option));
    }
    if (!variable.isEmpty()) {
        if (const auto path = parsePath(variable))
            return {*path, ignored + QStringLiteral("asked for with ORVANE_RENDERER")};
        ignored += QStringLiteral("ORVANE_RENDERER=%1 is not software or opengl; ").arg(QString::fromUtf8(variable));
    }
    if (!machine.renderNode)
        return {RenderPath::software, ignored + QStringLiteral("no DRI render node: OpenGL would be emulated on the CPU")};
    if (truthy(machine.alwaysSoftware))
        return {RenderPath::software, ignored + QStringLiteral("LIBGL_ALWAYS_SOFTWARE asks for a software rasterizer")};
    const QByteArray gallium = machine.galliumDriver.trimmed().toLower();
    if (gallium == "llvmpipe" || gallium == "softpipe")
        return {RenderPath::software, ignored + QStringLiteral("GALLIUM_DRIVER asks for a software rasterizer")};
    return {RenderPath::opengl, ignored + QStringLiteral("a DRI render node is present")};
}

RenderChoice chooseRenderPath(int argc, char **argv)
{
    QByteArray option; // null: not given
    constexpr const char prefix[] = "--renderer=";
    for (int i = 1; i < argc; ++i) {
        // sizeof counts the closing zero, so 11 of the 12 bytes are compared and skipped. There is
        // no break: the last option given wins.
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            option = QByteArray(argv[i] + sizeof prefix - 1);
        else if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc)
            option = QByteArray(argv[++i]);
    }
    const RenderMachine machine{hasRenderNode(), qgetenv("LIBGL_ALWAYS_SOFTWARE"), qgetenv("GALLIUM_DRIVER")};
    return decideRenderPath(option, qgetenv("ORVANE_RENDERER"), machine);
}

void prepareRenderPath(const RenderChoice &choice)
{
    if (choice.path == RenderPath::software) {
        // Without this, the X11 integration loads the display's GL (and with Mesa, LLVM) as soon as
        // the application is made, whatever the windows then use. A value the user set is kept.
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        // The video's pictures are drawn in a context of their own and shown by every window's.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    qCInfo(lcRender).noquote() << "drawing with" << (choice.path == RenderPath::software ? "software" : "opengl") << "-" << choice.reason;
}

RenderChoice confirmRenderPath(const RenderChoice &choice)
{
    if (choice.path != RenderPath::opengl)
        return choice;
    // The contexts share, so the application made the shared one already: it tells at no cost.
    if (QOpenGLContext *shared = QOpenGLContext::globalShareContext(); shared && shared->isValid())
        return choice;
    QOpenGLContext probe;
    QOffscreenSurface surface;
    surface.create();
    // Creating a context is not proof enough; it must also become current on a surface.
    if (probe.create() && probe.makeCurrent(&surface)) {
        // The surface is destroyed before the probe, so the context lets go of it first.
        probe.doneCurrent();
        return choice;
    }
    const RenderChoice fallback{RenderPath::software, QStringLiteral("no OpenGL context could be made (%1)").arg(choice.reason)};
    qCWarning(lcRender).noquote() << "drawing with software -" << fallback.reason;
    // Replaces the OpenGL setting made by prepareRenderPath, which works only while no Qt Quick
    // window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return fallback;
}

} // namespace orvane::platform
