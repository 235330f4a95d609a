// libmpv is loaded when the first built-in player is made, not at start: the app does not link it.
// It pulls in ffmpeg and about a hundred libraries (codecs, speech voices, SVG, …) — over 20 MiB of
// resident memory on a home screen that plays nothing. These definitions stand in for the libmpv
// functions the app calls, with the same signatures, and forward to the library, opened by its
// SONAME the first time one is called. Without the library every call fails as mpv itself fails
// (no instance, an error code), which the player shows as its error.

#include "features/player/mpv/mpv_player.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QThreadPool>

#include <mpv/client.h>
#include <mpv/render.h>

#include <dlfcn.h>

namespace {

Q_LOGGING_CATEGORY(lcMpvLibrary, "orvane.player.mpv", QtWarningMsg)

void *library()
{
    static void *const handle = [] {
        // The major version of the client API the app was built against is the library's SONAME.
        const QByteArray name = "libmpv.so." + QByteArray::number(MPV_CLIENT_API_VERSION >> 16);
        void *h = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            qCWarning(lcMpvLibrary) << "libmpv could not be loaded:" << dlerror();
        return h;
    }();
    return handle;
}

template <typename Function>
Function symbol(const char *name)
{
    void *h = library();
    return h ? reinterpret_cast<Function>(dlsym(h, name)) : nullptr;
}

} // namespace

void orvane::openMpvLibraryInBackground()
{
    // Loading takes a few hundred milliseconds on a slow machine; a call that comes meanwhile waits
    // for it (the handle is made once, whichever thread gets there first).
    static const bool started = [] {
        QThreadPool::globalInstance()->start([] { library(); });
        return true;
    }();
    Q_UNUSED(started);
}

#define ORVANE_MPV_FORWARD(Result, name, params, args, fallback)                                                                           \
    extern "C" Result name params                                                                                                          \
    {                                                                                                                                      \
        static const auto forward = symbol<Result(*) params>(#name);                                                                       \
        return forward ? forward args : fallback;                                                                                          \
    }
#define ORVANE_MPV_FORWARD_VOID(name, params, args)                                                                                        \
    extern "C" void name params                                                                                                            \
    {                                                                                                                                      \
        static const auto forward = symbol<void(*) params>(#name);                                                                         \
        if (forward)                                                                                                                       \
            forward args;                                                                                                                  \
    }

ORVANE_MPV_FORWARD(mpv_handle *, mpv_create, (void), (), nullptr)
ORVANE_MPV_FORWARD(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD_VOID(mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
ORVANE_MPV_FORWARD(const char *, mpv_error_string, (int error), (error), "libmpv is not available")
ORVANE_MPV_FORWARD_VOID(mpv_free, (void *data), (data))
ORVANE_MPV_FORWARD_VOID(mpv_free_node_contents, (mpv_node * node), (node))
ORVANE_MPV_FORWARD(int, mpv_set_option, (mpv_handle * ctx, const char *name, mpv_format format, void *data), (ctx, name, format, data),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_set_option_string, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_command, (mpv_handle * ctx, const char **args), (ctx, args), MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply_userdata, const char **args), (ctx, reply_userdata, args),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_command_node_async, (mpv_handle * ctx, uint64_t reply_userdata, mpv_node *args), (ctx, reply_userdata, args),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_set_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data), (ctx, name, format, data),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_set_property_string, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_get_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data), (ctx, name, format, data),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(char *, mpv_get_property_string, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)
ORVANE_MPV_FORWARD(int, mpv_observe_property, (mpv_handle * mpv, uint64_t reply_userdata, const char *name, mpv_format format),
                   (mpv, reply_userdata, name, format), MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_get_property_async, (mpv_handle * ctx, uint64_t reply_userdata, const char *name, mpv_format format),
                   (ctx, reply_userdata, name, format), MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(mpv_event *, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout), nullptr)
ORVANE_MPV_FORWARD_VOID(mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void *d), void *d), (ctx, cb, d))
// A second client of a player's core (the benchmarks watch its events through one).
ORVANE_MPV_FORWARD(mpv_handle *, mpv_create_client, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)
ORVANE_MPV_FORWARD_VOID(mpv_wakeup, (mpv_handle * ctx), (ctx))
ORVANE_MPV_FORWARD_VOID(mpv_destroy, (mpv_handle * ctx), (ctx))
ORVANE_MPV_FORWARD(int, mpv_hook_add, (mpv_handle * ctx, uint64_t reply_userdata, const char *name, int priority),
                   (ctx, reply_userdata, name, priority), MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id), MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD(int, mpv_render_context_create, (mpv_render_context * *res, mpv_handle *mpv, mpv_render_param *params),
                   (res, mpv, params), MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD_VOID(mpv_render_context_set_update_callback,
                        (mpv_render_context * ctx, mpv_render_update_fn callback, void *callback_ctx), (ctx, callback, callback_ctx))
ORVANE_MPV_FORWARD(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param *params), (ctx, params),
                   MPV_ERROR_UNINITIALIZED)
ORVANE_MPV_FORWARD_VOID(mpv_render_context_free, (mpv_render_context * ctx), (ctx))
