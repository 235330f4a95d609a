#include "features/player/mpv/mpv_frames.h"

#include "platform/qt_platform.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QThread>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace orvane {

Q_LOGGING_CATEGORY(lcFrames, "orvane.player.frames", QtWarningMsg)

namespace {

// mpv resolves OpenGL functions through this while its render context is created, so start() makes
// the context current first; with none current the lookup yields null.
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

// Drawn when nobody shows the pictures (between windows): mpv still hands each frame over.
constexpr QSize idleSize{16, 16};

// The sources being let go of, each going on its own drawing thread, only while an application
// exists: it waits for them first thing as it goes (a post routine), while its display and OpenGL
// contexts are still there. What is left of each when its thread is done (the thread object, the
// offscreen surface) belongs to the GUI thread and is deleted there.
class Retirements
{
public:
    // Never destroyed: nothing is left going at the process's end for it to wait for.
    static Retirements &instance()
    {
        static auto *r = new Retirements;
        return *r;
    }

    // GUI thread: one more is going, with the tests' hook in `hook`. False without an application,
    // whose end would not wait: the caller lets go there and then.
    bool begin(std::function<void()> *hook)
    {
        std::lock_guard lock(mutex_);
        if (!QCoreApplication::instance())
            return false;
        *hook = hook_;
        if (!registered_) {
            registered_ = true;
            qAddPostRoutine([] {
                Retirements &r = Retirements::instance();
                {
                    // Qt forgets its routines once run: the next application gets its own.
                    std::lock_guard lock(r.mutex_);
                    r.registered_ = false;
                }
                r.waitAll();
            });
        }
        ++running_;
        return true;
    }

    // The drawing thread's last act for `source` (its queue may still hold draws, which find no
    // render context). The application cannot go meanwhile: its end waits for this count.
    void finished(MpvFrameSource *source)
    {
        std::lock_guard lock(mutex_);
        gone_.append(source);
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { Retirements::instance().sweep(); }, Qt::QueuedConnection);
        --running_;
        idle_.notify_all();
    }

    // GUI thread.
    void sweep()
    {
        QList<MpvFrameSource *> gone;
        {
            std::lock_guard lock(mutex_);
            gone.swap(gone_);
        }
        qDeleteAll(gone); // each thread has done its work: its end is quick
    }

    // GUI thread.
    void waitAll()
    {
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return running_ == 0; });
        }
        sweep();
    }

    void setHook(std::function<void()> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
    QList<MpvFrameSource *> gone_;
    bool registered_ = false;
    std::function<void()> hook_;
};

} // namespace

MpvFrameExchange::Frame MpvFrameExchange::take(const void *viewer, quint64 seen)
{
    QMutexLocker lock(&mutex_);
    // Serials start at 0 and the first publish makes it 1, so a viewer passing 0 gets any
    // published picture. When nothing is newer, the viewer's existing hold stays in place.
    if (front_ < 0 || serial_ == seen)
        return {};
    const auto held = held_.constFind(viewer);
    if (held != held_.cend())
        --slots_[*held].holders;
    ++slots_[front_].holders;
    held_.insert(viewer, front_);
    return {slots_[front_].texture, slots_[front_].image, slots_[front_].size, serial_};
}

void MpvFrameExchange::drop(const void *viewer)
{
    QMutexLocker lock(&mutex_);
    const auto held = held_.constFind(viewer);
    if (held != held_.cend()) {
        --slots_[*held].holders;
        held_.erase(held);
    }
    wanted_.remove(viewer);
}

void MpvFrameExchange::want(const void *viewer, QSize size)
{
    QMutexLocker lock(&mutex_);
    auto it = wanted_.find(viewer);
    if (it != wanted_.end() && *it == size)
        return;
    // The redraw callback runs with the mutex held, and the mutex is not recursive: a callback
    // that used the exchange directly would deadlock.
    wanted_.insert(viewer, size);
    if (redraw_)
        redraw_(); // only posts the request
}

QSize MpvFrameExchange::target() const
{
    QMutexLocker lock(&mutex_);
    QSize out;
    for (const QSize &s : wanted_)
        out = out.expandedTo(s);
    return out;
}

int MpvFrameExchange::freeSlot()
{
    // The slot is not reserved here. That works because viewers can take only the front and a
    // single thread draws, so nobody can acquire this index before it is published.
    QMutexLocker lock(&mutex_);
    for (qsizetype i = 0; i < slots_.size(); ++i)
        if (i != front_ && slots_[i].holders == 0)
            return int(i);
    if (slots_.size() < maxSlots) {
        slots_.append(Slot{});
        return int(slots_.size() - 1);
    }
    return -1;
}

void MpvFrameExchange::publish(int slot, unsigned texture, QSize size)
{
    QMutexLocker lock(&mutex_);
    slots_[slot].texture = texture;
    slots_[slot].size = size;
    front_ = slot;
    ++serial_;
}

void MpvFrameExchange::publish(int slot, const QImage &image)
{
    QMutexLocker lock(&mutex_);
    // The slot shares the pixels with the drawing side's image; nothing is copied. The previous
    // front becomes free once its holders have let go.
    slots_[slot].image = image;
    slots_[slot].size = image.size();
    front_ = slot;
    ++serial_;
}

bool MpvFrameSource::drawsInSoftware()
{
    // Asking for the software "graphics API" only names the scene graph's backend.
    return QQuickWindow::sceneGraphBackend() == QLatin1StringView("software")
        || qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1StringView("software");
}

void MpvFrameExchange::setRedraw(std::function<void()> redraw)
{
    QMutexLocker lock(&mutex_);
    redraw_ = std::move(redraw);
}

MpvFrameSource::MpvFrameSource(mpv_handle *mpv, QObject *parent)
    : QObject(parent), mpv_(mpv), exchange_(std::make_shared<MpvFrameExchange>())
{
    // The windows draw in software: so does mpv, into memory, and no OpenGL is touched at all.
    software_ = drawsInSoftware();
    if (software_) {
        startThread();
        return;
    }
    QOpenGLContext *share = QOpenGLContext::globalShareContext();
    if (!share) {
        qCWarning(lcFrames) << "no shared OpenGL context: the video cannot be shown";
        return;
    }
    surface_ = new QOffscreenSurface;
    surface_->setFormat(share->format());
    surface_->create();
    context_ = new QOpenGLContext;
    context_->setShareContext(share);
    context_->setFormat(share->format());
    if (!context_->create()) {
        qCWarning(lcFrames) << "the video's OpenGL context could not be made";
        delete context_;
        context_ = nullptr;
        return;
    }
    startThread();
}

void MpvFrameSource::startThread()
{
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("mpv-frames"));
    worker_ = new QObject;
    worker_->moveToThread(thread_);
    if (context_)
        context_->moveToThread(thread_);
    // Set before the thread runs, but any draw it posts finds no render context until start() has
    // made one, and returns.
    exchange_->setRedraw([this] { requestDraw(); });
    thread_->start();
    QMetaObject::invokeMethod(
        worker_, [this] { start(); }, Qt::QueuedConnection);
}

MpvFrameSource::~MpvFrameSource()
{
    exchange_->setRedraw({});
    if (thread_) {
        if (!retired_)
            QMetaObject::invokeMethod(
                worker_, [this] { stop(); }, Qt::BlockingQueuedConnection);
        thread_->quit();
        thread_->wait();
        delete worker_;
        delete thread_;
    }
    delete surface_;
}

void MpvFrameSource::retire(std::unique_ptr<MpvFrameSource> owned, mpv_handle *instance)
{
    MpvFrameSource *source = owned.release();
    source->disconnect(); // no picture is announced any more
    source->exchange_->setRedraw({});
    std::function<void()> hook;
    if (!source->thread_ || !Retirements::instance().begin(&hook)) {
        // No drawing thread (no OpenGL context was to be had), or no application whose end would
        // wait for one: both go here and now.
        delete source;
        if (instance)
            mpv_terminate_destroy(instance);
        return;
    }
    source->retired_ = true;
    // Queued behind any picture it is drawing; the draws asked for after it find no render context.
    QMetaObject::invokeMethod(
        source->worker_,
        [source, instance, hook = std::move(hook)] {
            if (hook)
                hook();
            source->stop(); // mpv's render context goes before the instance
            if (instance)
                mpv_terminate_destroy(instance);
            // What the instance freed (its caches, decoders, threads' memory) goes back to the
            // system now rather than at the next screen's close: the reclaim after this player's
            // screen went may have run before the instance had gone.
            platform::trimProcessHeap();
            // Its members stay until the GUI thread deletes it, which first waits for this thread.
            Retirements::instance().finished(source);
        },
        Qt::QueuedConnection);
}

void MpvFrameSource::waitForRetired() { Retirements::instance().waitAll(); }

void MpvFrameSource::setBeforeRetiring(std::function<void()> hook) { Retirements::instance().setHook(std::move(hook)); }

void MpvFrameSource::requestDraw()
{
    // Requests arriving before the draw starts collapse into one queued call. This may run on any
    // thread, including mpv's, so it only posts.
    if (!pending_.exchange(true))
        QMetaObject::invokeMethod(
            worker_, [this] { draw(); }, Qt::QueuedConnection);
}

void MpvFrameSource::start()
{
    // The software render API needs nothing but the instance; the OpenGL one this thread's context.
    if (!software_ && !context_->makeCurrent(surface_)) {
        qCWarning(lcFrames) << "the video's OpenGL context could not be used";
        return;
    }
    // On the software path the third entry's type becomes the list terminator, so mpv never looks
    // at these OpenGL parameters.
    mpv_opengl_init_params gl{procAddress, nullptr};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(software_ ? MPV_RENDER_API_TYPE_SW : MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {software_ ? MPV_RENDER_PARAM_INVALID : MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&render_, mpv_, params) < 0) {
        qCWarning(lcFrames) << "mpv's render context could not be made";
        render_ = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(
        render_, [](void *self) { static_cast<MpvFrameSource *>(self)->requestDraw(); }, this);
    // Told on the GUI thread, where the player asks.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ready_ = true;
            Q_EMIT ready();
        },
        Qt::QueuedConnection);
}

void MpvFrameSource::draw()
{
    // Cleared before the drawing, so a request that comes in midway queues another draw instead of
    // being lost.
    pending_ = false;
    if (!render_)
        return;
    QSize size = exchange_->target();
    if (size.isEmpty())
        size = idleSize;
    int slot = exchange_->freeSlot();
    // Every buffer held by a window (which should not happen): the frame still goes through mpv,
    // into a spare buffer nobody is shown.
    const bool shown = slot >= 0;
    // Exchange slots are numbered 0 to 5, so index 6 is a buffer that exists only in this object's
    // own lists.
    if (!shown)
        slot = MpvFrameExchange::maxSlots;
    if (software_) {
        drawSoftware(size, slot, shown);
        return;
    }
    if (!context_->makeCurrent(surface_))
        return;
    while (buffers_.size() <= slot)
        buffers_.append(nullptr);
    QOpenGLFramebufferObject *&fbo = buffers_[slot];
    // A new size replaces the framebuffer and its texture. This is allowed because the slot is
    // free: no viewer holds that texture.
    if (!fbo || fbo->size() != size) {
        delete fbo;
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        fbo = new QOpenGLFramebufferObject(size, format);
    }
    mpv_opengl_fbo target{int(fbo->handle()), size.width(), size.height(), 0};
    int flip = 0; // top row first, as the scene graph samples a texture
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target}, {MPV_RENDER_PARAM_FLIP_Y, &flip}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render_, params);
    // The windows draw it from their own contexts: it must be complete before it is offered.
    context_->functions()->glFinish();
    if (!shown)
        return;
    exchange_->publish(slot, fbo->texture(), size);
    Q_EMIT frameReady();
}

void MpvFrameSource::drawSoftware(QSize size, int slot, bool shown)
{
    while (memory_.size() <= slot)
        memory_.append(QImage());
    QImage &buffer = memory_[slot];
    if (buffer.size() != size) {
        // mpv's fast paths want the start and every row on 64 bytes.
        const qsizetype stride = (qsizetype(size.width()) * 4 + 63) & ~qsizetype(63);
        void *bits = std::aligned_alloc(64, size_t(stride) * size_t(size.height()));
        if (!bits) {
            qCWarning(lcFrames) << "no memory for a picture of" << size;
            buffer = QImage();
            return;
        }
        // The image frees the memory through its cleanup function when the last copy goes, so
        // replacing a buffer after a size change leaves older copies intact.
        buffer = QImage(
            static_cast<uchar *>(bits), size.width(), size.height(), stride, QImage::Format_RGB32, [](void *p) { std::free(p); }, bits);
    }
    // Written through the constant pointer: the copies windows hold share it and must not detach.
    auto *bits = const_cast<uchar *>(buffer.constBits());
    int extent[2] = {size.width(), size.height()};
    size_t stride = size_t(buffer.bytesPerLine());
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, extent},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("bgr0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, bits},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // A failed render is not offered; viewers keep the picture they have.
    if (mpv_render_context_render(render_, params) < 0 || !shown)
        return;
    exchange_->publish(slot, buffer);
    Q_EMIT frameReady();
}

void MpvFrameSource::stop()
{
    if (!software_ && !context_)
        return;
    // Freeing mpv's render context and the framebuffers releases OpenGL objects, which needs this
    // context current. The context itself therefore goes last, on the thread it was moved to.
    if (context_)
        context_->makeCurrent(surface_);
    if (render_) {
        mpv_render_context_set_update_callback(render_, nullptr, nullptr);
        mpv_render_context_free(render_);
        render_ = nullptr;
    }
    memory_.clear();
    qDeleteAll(buffers_);
    buffers_.clear();
    if (context_) {
        context_->doneCurrent();
        delete context_;
        context_ = nullptr;
    }
}

} // namespace orvane
