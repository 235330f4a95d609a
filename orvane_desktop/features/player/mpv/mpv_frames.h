#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QThread;
struct mpv_handle;
struct mpv_render_context;

namespace orvane {

// The hand-over point between the thread that draws an mpv instance's pictures and the windows that
// show them. On the OpenGL path pictures are textures in OpenGL's shared group; on the software path
// they are images in memory the drawing side owns. Either way any window of the app can draw them:
// the same instance plays on whichever window shows it (the full player or the mini-player) without
// its render context — which mpv allows only one of — ever moving. A picture a window holds is
// never drawn over; the drawing side takes a free buffer or skips the frame.
class MpvFrameExchange
{
public:
    struct Frame
    {
        unsigned texture = 0; // OpenGL path
        // Software path: over the drawing side's buffer, valid while held. Its fourth byte is left as
        // mpv leaves it (undefined): whoever copies the picture sets it (see MpvVideoItem).
        QImage image;
        QSize size;
        quint64 serial = 0;
        bool isNull() const { return !texture && image.isNull(); }
    };

    // Viewer side (any window's render thread). The newest picture when it is newer than `seen`, held
    // for `viewer` until its next take or drop; an empty frame otherwise.
    Frame take(const void *viewer, quint64 seen);
    // The viewer is gone: lets go of its picture and its size.
    void drop(const void *viewer);
    // The size `viewer` shows pictures at (device pixels); pictures are drawn at the largest shown.
    void want(const void *viewer, QSize size);

    // Drawing side.
    QSize target() const;
    // A buffer nobody holds or shows, its index, or -1.
    int freeSlot();
    void publish(int slot, unsigned texture, QSize size);
    void publish(int slot, const QImage &image);
    // Called when a new picture is wanted (a size changed); set once by the drawing side.
    void setRedraw(std::function<void()> redraw);

    static constexpr int maxSlots = 6;

private:
    struct Slot
    {
        unsigned texture = 0;
        QImage image;
        QSize size;
        int holders = 0;
    };
    mutable QMutex mutex_;
    QList<Slot> slots_;
    int front_ = -1;
    quint64 serial_ = 0;
    QHash<const void *, int> held_;
    QHash<const void *, QSize> wanted_;
    std::function<void()> redraw_;
};

// Draws one mpv instance's pictures on a thread of its own. On the OpenGL path it uses an OpenGL
// context of its own in the app's shared group (Qt::AA_ShareOpenGLContexts must be set before the
// application is made) and mpv's OpenGL render API; on the software path (the scene graph draws in
// software) mpv's software render API, into 64-byte aligned buffers this object owns. The render
// context is made there once, when the instance is, and freed there before the instance goes.
class MpvFrameSource : public QObject
{
    Q_OBJECT
public:
    explicit MpvFrameSource(mpv_handle *mpv, QObject *parent = nullptr);
    ~MpvFrameSource() override; // frees the render context unless retired; the instance must still be alive

    // Lets go of `source` and of the instance it draws without waiting for either: on the source's
    // drawing thread mpv's render context goes, then the instance (mpv waits for its own threads as
    // they end, which took up to a third of a second), and what is left of the source goes back on
    // the GUI thread. From the GUI thread. The application waits for those still going as it ends,
    // while its display and OpenGL contexts are still there; without an application, or without a
    // drawing thread, both go at once.
    static void retire(std::unique_ptr<MpvFrameSource> source, mpv_handle *instance);
    // Waits until every source let go of so far has gone (GUI thread).
    static void waitForRetired();
    // Tests: runs on the drawing thread as a retired source begins to go.
    static void setBeforeRetiring(std::function<void()> hook);

    std::shared_ptr<MpvFrameExchange> exchange() const { return exchange_; }
    bool isReady() const { return ready_; }
    // Whether the windows draw with the software scene graph (decided before the first window).
    static bool drawsInSoftware();

Q_SIGNALS:
    // The render context exists: a stream may start.
    void ready();
    // A new picture is on offer (emitted on the drawing thread).
    void frameReady();

private:
    void startThread();
    void start();
    void draw();
    void drawSoftware(QSize size, int slot, bool shown);
    void stop();
    void requestDraw();

    mpv_handle *mpv_;
    std::shared_ptr<MpvFrameExchange> exchange_;
    QThread *thread_ = nullptr;
    QObject *worker_ = nullptr; // lives on thread_
    QOffscreenSurface *surface_ = nullptr;
    QOpenGLContext *context_ = nullptr; // moved to thread_
    mpv_render_context *render_ = nullptr;
    QList<QOpenGLFramebufferObject *> buffers_; // by slot; drawing thread only
    // By slot, software path; drawing thread only. Each owns its memory jointly with the copies
    // windows hold, so a picture being shown outlives this object.
    QList<QImage> memory_;
    bool software_ = false;
    bool retired_ = false; // its render context goes (went) on its drawing thread, with the instance
    std::atomic<bool> pending_{false};
    std::atomic<bool> ready_{false};
};

} // namespace orvane
