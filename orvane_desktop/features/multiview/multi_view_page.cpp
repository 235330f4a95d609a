#include "features/multiview/multi_view_page.h"

#include <QJSEngine>

namespace orvane {

MultiViewPage::MultiViewPage(MultiViewList *list, VideoPlayerFactory *players, platform::Platform *platform, QObject *parent)
    : QObject(parent), list_(list), players_(players), platform_(platform)
{
    // The tiles' players come and go with their attempts: whether any plays is looked at once a second.
    screenSaverCheck_.setInterval(1000);
    connect(&screenSaverCheck_, &QTimer::timeout, this, &MultiViewPage::holdScreenSaver);
}

MultiViewPage::~MultiViewPage() { close(); }

void MultiViewPage::start()
{
    if (started_ || closed_)
        return;
    started_ = true;
    if (list_)
        for (const MultiViewStream &stream : list_->streams())
            makeTile(stream);
    sound_ = tiles_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        DesktopPlayerPage *page = tiles_[i].get();
        page->setAudible(int(i) == sound_);
        if (int(i) == sound_ && platform_)
            page->setMediaSession(platform_->mediaSession.get());
        page->start();
    }
    screenSaverCheck_.start();
    Q_EMIT tilesChanged();
    Q_EMIT soundChanged();
}

void MultiViewPage::makeTile(const MultiViewStream &stream)
{
    if (stream.sources.isEmpty() || !players_)
        return;
    const int chosen = std::clamp(stream.chosen, 0, int(stream.sources.size()) - 1);
    // No preferences (a tile's quality and volume are not the viewer's remembered ones) and no screen
    // saver of its own: the grid holds it for all.
    auto page = std::make_unique<DesktopPlayerPage>(stream.sources[chosen].link, stream.title, true, players_,
                                                    platform_ ? platform_->windowManager.get() : nullptr, nullptr, nullptr);
    page->setAlternatives(stream.sources, chosen);
    page->publishTo(nullptr, stream.artist); // the media panel is handed to the tile with the sound
    page->setInMultiView(true);
    if (tileHeight_ > 0)
        page->setTileHeight(tileHeight_);
    QJSEngine::setObjectOwnership(page.get(), QJSEngine::CppOwnership);
    // A tile's own way out (its error card's Close, the media panel's Stop on the tile with the
    // sound) removes that tile, never the others; shown alone, its screen goes back to the grid.
    DesktopPlayerPage *raw = page.get();
    connect(raw, &DesktopPlayerPage::leaveRequested, this, [this, raw] {
        if (alone_ >= 0 && tile(alone_) == raw)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, gone = QPointer<DesktopPlayerPage>(raw)] {
                for (std::size_t i = 0; gone && i < tiles_.size(); ++i)
                    if (tiles_[i].get() == gone) {
                        remove(int(i));
                        return;
                    }
            },
            Qt::QueuedConnection);
    });
    tiles_.push_back(std::move(page));
    addresses_ << stream.address();
}

DesktopPlayerPage *MultiViewPage::tile(int index) const
{
    return index >= 0 && index < int(tiles_.size()) ? tiles_[std::size_t(index)].get() : nullptr;
}

void MultiViewPage::chooseSound(int index)
{
    if (closed_ || !tile(index) || index == sound_)
        return;
    if (DesktopPlayerPage *before = tile(sound_)) {
        before->setAudible(false);
        before->setMediaSession(nullptr);
    }
    sound_ = index;
    DesktopPlayerPage *now = tile(index);
    now->setAudible(true);
    if (platform_)
        now->setMediaSession(platform_->mediaSession.get());
    Q_EMIT soundChanged();
}

void MultiViewPage::remove(int index)
{
    if (closed_ || !tile(index) || alone_ >= 0)
        return;
    const bool hadSound = index == sound_;
    std::unique_ptr<DesktopPlayerPage> gone = std::move(tiles_[std::size_t(index)]);
    tiles_.erase(tiles_.begin() + index);
    // The gathered stream goes by its address: the list need not hold the tiles' order.
    if (list_)
        list_->remove(list_->indexOf(addresses_.takeAt(index)));
    if (sound_ > index)
        --sound_;
    else if (hadSound)
        sound_ = -1;
    Q_EMIT tilesChanged();
    gone->close();
    gone.release()->deleteLater(); // the view may still hold it until its delegate goes
    if (hadSound && !tiles_.empty())
        chooseSound(0);
    else
        Q_EMIT soundChanged();
    if (tiles_.empty())
        Q_EMIT leaveRequested();
}

void MultiViewPage::openAlone(int index, int fullHeight)
{
    if (closed_ || !tile(index) || alone_ >= 0)
        return;
    chooseSound(index);
    alone_ = index;
    // The full window, not the tile, is what the variant fits now.
    if (fullHeight > 0)
        tile(index)->setTileHeight(fullHeight);
    Q_EMIT openAloneRequested(tile(index));
}

void MultiViewPage::aloneClosed()
{
    if (alone_ < 0)
        return;
    // The tile's screen has closed: the window returns from fullscreen, as after any player screen.
    leaveFullScreen();
    if (DesktopPlayerPage *page = tile(alone_)) {
        if (tileHeight_ > 0)
            page->setTileHeight(tileHeight_);
        // The grid has no pause: a tile paused while shown alone plays again in it.
        if (page->player() && !page->player()->value().playing && !page->isClosed())
            page->togglePlay();
    }
    alone_ = -1;
}

void MultiViewPage::setTileSize(int width, int height)
{
    Q_UNUSED(width);
    if (height <= 0 || height == tileHeight_)
        return;
    tileHeight_ = height;
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (int(i) != alone_)
            tiles_[i]->setTileHeight(height);
}

bool MultiViewPage::handleKey(int key)
{
    if (key == Qt::Key_Escape) {
        leave();
        return true;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && tile(key - Qt::Key_1)) {
        chooseSound(key - Qt::Key_1);
        return true;
    }
    return false;
}

void MultiViewPage::holdScreenSaver()
{
    bool playing = false;
    for (const auto &t : tiles_)
        playing = playing || (t->player() && t->player()->value().playing);
    if (playing == inhibiting_ || !platform_ || !platform_->screenSaver)
        return;
    inhibiting_ = playing;
    platform_->screenSaver->setInhibited(playing, QStringLiteral("Playing streams"));
}

void MultiViewPage::close()
{
    if (closed_)
        return;
    closed_ = true;
    screenSaverCheck_.stop();
    for (const auto &t : tiles_)
        t->close();
    if (inhibiting_ && platform_ && platform_->screenSaver)
        platform_->screenSaver->setInhibited(false, QStringLiteral("Playing streams"));
    inhibiting_ = false;
    leaveFullScreen();
    Q_EMIT closed();
}

void MultiViewPage::leaveFullScreen()
{
    if (platform_ && platform_->windowManager && platform_->windowManager->isFullScreen())
        platform_->windowManager->setFullScreen(false);
}

} // namespace orvane
