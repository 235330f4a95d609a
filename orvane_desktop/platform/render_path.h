#pragma once

#include <QByteArray>
#include <QString>

// How the app draws: through OpenGL where the machine has a graphics driver, or in software (Qt
// Quick's software scene graph, Qt WebEngine's software compositing, libmpv's software render API)
// where it has none. On such a machine OpenGL would be Mesa's llvmpipe, which compiles shaders with
// LLVM and runs them on the CPU: the slowest way to draw there, and ~100 MiB of memory with it.
//
// The choice is made once, before the application object, and is remembered nowhere:
//   1. `--renderer=software|opengl` on the command line, else
//   2. the ORVANE_RENDERER environment variable (same values), else
//   3. automatic: software when the machine has no DRI render node (/dev/dri/renderD*, what every
//      Mesa hardware driver opens) or when Mesa is told to rasterize in software (LIBGL_ALWAYS_SOFTWARE,
//      GALLIUM_DRIVER=llvmpipe|softpipe); OpenGL otherwise. Checking costs a directory listing and
//      needs no OpenGL context.
// If the OpenGL path was chosen but no OpenGL context can be made, the app falls back to software
// rather than failing to start.
namespace orvane::platform {

enum class RenderPath { software, opengl };

struct RenderChoice
{
    RenderPath path = RenderPath::opengl;
    QString reason; // for the log: why this path
};

// What the machine offers, as far as the automatic choice looks.
struct RenderMachine
{
    bool renderNode = true; // a DRI render node exists
    QByteArray alwaysSoftware; // LIBGL_ALWAYS_SOFTWARE
    QByteArray galliumDriver; // GALLIUM_DRIVER
};

// The decision alone. `option` is the value of --renderer (empty: not given), `variable` that of
// ORVANE_RENDERER; an unknown value of either is reported in the reason and ignored.
RenderChoice decideRenderPath(const QByteArray &option, const QByteArray &variable, const RenderMachine &machine);

// The decision for this process: reads the command line, the environment and /dev/dri.
RenderChoice chooseRenderPath(int argc, char **argv);

// Before the application object: sets Qt up for the path (the scene graph's backend; on the software
// path, no OpenGL integration with the display, so that no GL library is loaded; on the OpenGL path,
// contexts that share, which the video's pictures need). Logs the choice.
void prepareRenderPath(const RenderChoice &choice);

// After the application object, before the first window: on the OpenGL path, makes sure an OpenGL
// context can be made and falls back to software if not. Returns the path in force.
RenderChoice confirmRenderPath(const RenderChoice &choice);

} // namespace orvane::platform
