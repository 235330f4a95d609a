#pragma once

#include "core/multi_view_list.h"
#include "features/player/desktop_player_page.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace orvane {

// The multi-view screen's controller: up to four live streams at once, each a built-in player of its
// own (its own retries, hand-overs and error card, never touching the others). One tile has the sound
// (the first at first): the others decode no audio. Each tile plays the tallest variant not taller
// than the tile. The desktop's media controls describe the tile with the sound; the screen saver is
// held while any tile plays. Leaving stops every player; the list of streams stays for next time.
class MultiViewPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MultiViewPageController)
    QML_UNCREATABLE("made by the stream dispatch")
    Q_PROPERTY(int count READ count NOTIFY tilesChanged)
    Q_PROPERTY(int soundIndex READ soundIndex NOTIFY soundChanged)
public:
    MultiViewPage(MultiViewList *list, VideoPlayerFactory *players, platform::Platform *platform, QObject *parent = nullptr);
    ~MultiViewPage() override;

    // Opening: a player for each stream of the list.
    Q_INVOKABLE void start();
    // Closing: every player stops (the screen has gone).
    Q_INVOKABLE void close();
    bool isClosed() const { return closed_; }

    int count() const { return int(tiles_.size()); }
    // The tile's player page, or nullptr.
    Q_INVOKABLE orvane::DesktopPlayerPage *tile(int index) const;
    int soundIndex() const { return sound_; }

    // A click on a tile, or keys 1–4: that tile has the sound.
    Q_INVOKABLE void chooseSound(int index);
    // The tile's remove control: its player stops, and the stream leaves the list.
    Q_INVOKABLE void remove(int index);
    // A double-click: the tile alone in the full player (with the sound, on the variant that fits
    // `fullHeight` device pixels); back with Esc.
    Q_INVOKABLE void openAlone(int index, int fullHeight = 0);
    // The tiles' size in device pixels, as laid out: each plays the variant that fits it.
    Q_INVOKABLE void setTileSize(int width, int height);
    // Esc.
    Q_INVOKABLE void leave() { Q_EMIT leaveRequested(); }
    // A key press; returns whether the screen used it.
    Q_INVOKABLE bool handleKey(int key);

    // The tile shown alone in the full player, or -1.
    int aloneIndex() const { return alone_; }
    // The full player shown for the tile has gone: back to the grid.
    void aloneClosed();

Q_SIGNALS:
    void tilesChanged();
    void soundChanged();
    void leaveRequested();
    // A tile is to be shown alone in the full player.
    void openAloneRequested(orvane::DesktopPlayerPage *page);
    void closed();

private:
    void makeTile(const MultiViewStream &stream);
    void holdScreenSaver();
    void leaveFullScreen();

    QPointer<MultiViewList> list_;
    VideoPlayerFactory *players_;
    platform::Platform *platform_;
    std::vector<std::unique_ptr<DesktopPlayerPage>> tiles_;
    QStringList addresses_; // each tile's stream in the list, by its chosen address
    int sound_ = 0;
    int alone_ = -1;
    int tileHeight_ = 0;
    bool started_ = false;
    bool closed_ = false;
    bool inhibiting_ = false;
    QTimer screenSaverCheck_;
};

} // namespace orvane
