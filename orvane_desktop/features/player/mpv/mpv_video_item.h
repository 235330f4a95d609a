#pragma once

#include "features/player/mpv/mpv_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// Renders an MpvPlayer's picture through mpv's OpenGL render API into the scene graph. The item's
// size is the picture's size; the page scales it to fit or fill.
class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *player READ player WRITE setPlayer NOTIFY playerChanged)
public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    Renderer *createRenderer() const override;

    QObject *player() const { return player_; }
    void setPlayer(QObject *player);
    std::shared_ptr<MpvCore> core() const { return core_; }
    // The renderer made its render context for `core`.
    Q_INVOKABLE void onRendererReady(void *core);

Q_SIGNALS:
    void playerChanged();
    void frameReady();

private:
    QPointer<QObject> player_;
    std::shared_ptr<MpvCore> core_;
};

} // namespace orvane
