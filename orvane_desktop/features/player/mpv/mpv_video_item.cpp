#include "features/player/mpv/mpv_video_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QtQuick/qsgtexture_platform.h>

namespace orvane {

namespace {

// The software scene graph's picture: painted straight from the memory mpv drew into, with no copy
// into a texture. It declares its rectangle and that it covers it, so a new picture repaints that
// rectangle alone and nothing beneath it.
class SoftwarePictureNode : public QSGRenderNode
{
public:
    explicit SoftwarePictureNode(QQuickWindow *window) : window_(window) { }

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
        if (!painter || image.isNull())
            return;
        const QRegion *clip = state->clipRegion();
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip); // before the transform, which it is not in
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        if (exact && copyInto(painter))
            return;
        // A picture still at an old size after a resize, a fading one, or an unusual target: drawn by
        // the painter, filtered when scaled, from a copy whose fourth byte is set.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, !exact);
        painter->drawImage(area, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    RenderingFlags flags() const override
    {
        return inheritedOpacity() < 1.0 ? BoundedRectRendering : RenderingFlags(BoundedRectRendering | OpaqueRendering);
    }
    QRectF rect() const override { return area; }

    QImage image;
    QRectF area;
    bool exact = true;

private:
    // The usual case, a picture drawn at the size it is shown: its rows are copied into the window's
    // pixels as they are, with the fourth byte (which mpv leaves undefined and Qt's RGB32 wants at
    // 0xff) set on the way. That is the copy the painter would make anyway, without a separate pass
    // over the picture. Only for an opaque picture placed on whole pixels of a 32-bit image.
    bool copyInto(QPainter *painter) const
    {
        QPaintDevice *device = painter->device();
        if (!device || device->devType() != QInternal::Image || painter->opacity() < 1.0)
            return false;
        auto *target = static_cast<QImage *>(device);
        const QImage::Format format = target->format();
        if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
            || target->devicePixelRatio() != 1.0)
            return false;
        const QTransform transform = painter->transform();
        if (transform.type() > QTransform::TxTranslate)
            return false;
        const QPointF corner = transform.map(area.topLeft());
        const QPoint origin = corner.toPoint();
        if (QPointF(origin) != corner || area.size() != QSizeF(image.size()))
            return false;
        QRegion region = QRect(origin, image.size()) & target->rect();
        if (painter->hasClipping())
            region &= painter->clipRegion().translated(QPointF(transform.dx(), transform.dy()).toPoint());
        const qsizetype from = image.bytesPerLine();
        const qsizetype to = target->bytesPerLine();
        const uchar *source = image.constBits();
        // The memory the painter draws into (it made the image its own when it began).
        auto *pixels = const_cast<uchar *>(target->constBits());
        for (const QRect &r : region) {
            const int width = r.width();
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto *in = reinterpret_cast<const quint32 *>(source + (y - origin.y()) * from) + (r.left() - origin.x());
                auto *out = reinterpret_cast<quint32 *>(pixels + y * to) + r.left();
                for (int x = 0; x < width; ++x)
                    out[x] = in[x] | 0xff000000u;
            }
        }
        return true;
    }

    QQuickWindow *window_;
};

// The item's node: holds the picture it shows until it takes the next one or goes.
class VideoNode : public QSGNode
{
public:
    explicit VideoNode(std::shared_ptr<MpvFrameExchange> frames) : frames(std::move(frames)) { }
    ~VideoNode() override
    {
        delete picture; // before the texture it draws
        delete painted; // and the picture it paints
        frames->drop(this);
    }
    std::shared_ptr<MpvFrameExchange> frames;
    quint64 serial = 0;
    std::unique_ptr<QSGTexture> texture;
    QSGSimpleTextureNode *picture = nullptr; // OpenGL path: a child once there is a picture
    SoftwarePictureNode *painted = nullptr; // software path: the same
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void MpvVideoItem::setPlayer(VideoPlayer *player)
{
    if (player_ == player)
        return;
    player_ = player;
    auto *mpv = qobject_cast<MpvPlayer *>(player);
    disconnect(frameConnection_);
    core_ = mpv ? mpv->core() : nullptr;
    MpvFrameSource *source = core_ ? core_->frames.get() : nullptr;
    frames_ = source ? source->exchange() : nullptr;
    if (source)
        frameConnection_ = connect(source, &MpvFrameSource::frameReady, this, &QQuickItem::update, Qt::QueuedConnection);
    update();
    Q_EMIT playerChanged();
}

QSGNode *MpvVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The render thread, with the GUI thread waiting: the item may be read.
    auto *node = static_cast<VideoNode *>(old);
    if (node && (node->frames != frames_ || width() <= 0 || height() <= 0)) {
        delete node;
        node = nullptr;
    }
    if (!frames_ || width() <= 0 || height() <= 0)
        return nullptr;
    if (!node)
        node = new VideoNode(frames_);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize shown = (size() * ratio).toSize();
    frames_->want(node, shown);
    const MpvFrameExchange::Frame frame = frames_->take(node, node->serial);
    if (!frame.image.isNull()) {
        if (!node->painted) {
            node->painted = new SoftwarePictureNode(window());
            node->appendChildNode(node->painted);
        }
        node->painted->image = frame.image;
        node->painted->exact = frame.size == shown;
        node->serial = frame.serial;
        node->painted->markDirty(QSGNode::DirtyMaterial);
        QMetaObject::invokeMethod(this, &MpvVideoItem::frameReady, Qt::QueuedConnection);
    } else if (frame.texture) {
        std::unique_ptr<QSGTexture> texture(QNativeInterface::QSGOpenGLTexture::fromNative(frame.texture, window(), frame.size));
        if (!node->picture) {
            node->picture = new QSGSimpleTextureNode;
            node->appendChildNode(node->picture);
        }
        node->picture->setTexture(texture.get());
        // Drawn at the size it is shown (the usual case) each pixel is copied as it is, which on a
        // software renderer costs noticeably less than filtering; a picture still at an old size
        // after a resize is filtered.
        node->picture->setFiltering(frame.size == shown ? QSGTexture::Nearest : QSGTexture::Linear);
        node->texture = std::move(texture);
        node->serial = frame.serial;
        QMetaObject::invokeMethod(this, &MpvVideoItem::frameReady, Qt::QueuedConnection);
    }
    if (node->picture)
        node->picture->setRect(boundingRect());
    if (node->painted && node->painted->area != boundingRect()) {
        node->painted->area = boundingRect();
        node->painted->markDirty(QSGNode::DirtyGeometry);
    }
    return node;
}

} // namespace orvane
