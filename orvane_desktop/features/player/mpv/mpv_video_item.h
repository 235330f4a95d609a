#pragma once

#include "features/player/mpv/mpv_player.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// Shows an MpvPlayer's pictures. mpv draws them on its own thread (MpvFrameSource) at the size the
// item is shown; the item only puts the newest one on screen, so any number of items in any window
// can show the same player — the full player and the mini-player hand it over without mpv noticing.
// The item's size is the picture's size; the page scales it to fit or fill.
class MpvVideoItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvane::VideoPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);

    VideoPlayer *player() const { return player_; }
    void setPlayer(VideoPlayer *player);

Q_SIGNALS:
    void playerChanged();
    // A new picture went on screen.
    void frameReady();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QPointer<VideoPlayer> player_;
    std::shared_ptr<MpvCore> core_; // keeps the instance (and its pictures) while shown
    std::shared_ptr<MpvFrameExchange> frames_;
    QMetaObject::Connection frameConnection_;
};

} // namespace orvane
