/*
 * Keeps at most one player page in the mini window, along with the rectangle that window occupies.
 * show() closes a different page first, reads the stored rectangle, runs it through placement()
 * and announces the result; clear() and closeCurrent() empty the place again. rememberGeometry()
 * reaches later show() calls through the preferences.
 */
#include "features/player/mini_player.h"

#include "features/player/desktop_player_page.h"
#include "session/preferences_store.h"

#include <QScreen>

namespace orvane {

MiniPlayer::MiniPlayer(PreferencesStore *prefs, QObject *parent) : QObject(parent), prefs_(prefs) { }

QRect MiniPlayer::placement(const QRect &remembered, const QRect &available)
{
    if (remembered.isValid() && available.contains(remembered))
        return remembered;
    QSize size = remembered.isValid() ? remembered.size() : defaultSize;
    if (size.width() > available.width() - 2 * margin)
        size = defaultSize;
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. With 1280 × 800 at
    // the origin and the default size, x = 1279 + 1 - 24 - 480 = 776 and y = 799 + 1 - 24 - 270 =
    // 506.
    return QRect(QPoint(available.right() + 1 - margin - size.width(), available.bottom() + 1 - margin - size.height()), size);
}

void MiniPlayer::show(DesktopPlayerPage *page, QScreen *screen)
{
    if (controller_ && controller_ != page)
        closeCurrent();
    QRect remembered;
    if (prefs_) {
        const QStringList parts = prefs_->getString(geometryKey).value_or(QString()).split(QLatin1Char(','));
        if (parts.size() == 4)
            remembered = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    geometry_ = placement(remembered, available);
    controller_ = page;
    Q_EMIT changed();
}

void MiniPlayer::clear(DesktopPlayerPage *page)
{
    if (controller_ != page)
        return;
    controller_ = nullptr;
    Q_EMIT changed();
}

void MiniPlayer::closeCurrent()
{
    if (QPointer<DesktopPlayerPage> page = controller_) {
        // Emptied before close(), so a clear() for this page during the closing returns early. The
        // QPointer is tested again because a changed() handler may delete the page.
        controller_ = nullptr;
        Q_EMIT changed();
        if (page)
            page->close();
    }
}

void MiniPlayer::rememberGeometry(const QRect &geometry)
{
    if (!geometry.isValid() || geometry.width() < 256)
        return;
    geometry_ = QRect(geometry.topLeft(), QSize(geometry.width(), qRound(geometry.width() * 9.0 / 16.0)));
    if (prefs_)
        prefs_->setString(
            geometryKey,
            QStringLiteral("%1,%2,%3,%4").arg(geometry_.x()).arg(geometry_.y()).arg(geometry_.width()).arg(geometry_.height()));
}

} // namespace orvane
