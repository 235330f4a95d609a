#include "features/player/mpv/mpv_video_item.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>

#include <mpv/render_gl.h>

namespace orvane {

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the render thread; owns the render context of the instance it draws.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(const MpvVideoItem *item) : item_(const_cast<MpvVideoItem *>(item)) {}
    ~MpvRenderer() override { release(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        // The GUI thread is blocked here: safe to read the item and to swap instances.
        auto *video = static_cast<MpvVideoItem *>(item);
        std::shared_ptr<MpvCore> wanted = video->core();
        if (wanted == core_)
            return;
        release();
        core_ = std::move(wanted);
        if (!core_)
            return;
        mpv_opengl_init_params gl{procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&context_, core_->handle, params) < 0) {
            context_ = nullptr;
            return;
        }
        QPointer<MpvVideoItem> target(item_);
        mpv_render_context_set_update_callback(
            context_,
            [](void *ctx) {
                auto *t = static_cast<QPointer<MpvVideoItem> *>(ctx);
                QMetaObject::invokeMethod(t->data(), "update", Qt::QueuedConnection);
            },
            &target_);
        target_ = target;
        QMetaObject::invokeMethod(item_.data(), "onRendererReady", Qt::QueuedConnection,
                                  Q_ARG(void *, static_cast<void *>(core_.get())));
    }

    void render() override
    {
        if (!context_)
            return;
        QOpenGLFramebufferObject *fbo = framebufferObject();
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flip = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(context_, params);
        if (item_)
            QMetaObject::invokeMethod(item_, "frameReady", Qt::QueuedConnection);
    }

private:
    void release()
    {
        if (context_) {
            mpv_render_context_set_update_callback(context_, nullptr, nullptr);
            mpv_render_context_free(context_); // before the instance may go
            context_ = nullptr;
        }
        core_.reset();
    }

    QPointer<MpvVideoItem> item_;
    QPointer<MpvVideoItem> target_;
    std::shared_ptr<MpvCore> core_;
    mpv_render_context *context_ = nullptr;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem *parent) : QQuickFramebufferObject(parent)
{
    // mpv draws top-down into the framebuffer (no flip requested), as the scene graph shows it.
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const { return new MpvRenderer(this); }

void MpvVideoItem::onRendererReady(void *core)
{
    auto *mpv = qobject_cast<MpvPlayer *>(player_);
    if (mpv && core_ && core_.get() == core)
        mpv->setViewReady();
}

void MpvVideoItem::setPlayer(QObject *player)
{
    if (player_ == player)
        return;
    player_ = player;
    auto *mpv = qobject_cast<MpvPlayer *>(player);
    core_ = mpv ? mpv->core() : nullptr;
    update();
    Q_EMIT playerChanged();
}

} // namespace orvane
