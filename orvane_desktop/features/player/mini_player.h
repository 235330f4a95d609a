#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("features/player/desktop_player_page.h")

class QScreen;

namespace orvane {

class PreferencesStore;
class DesktopPlayerPage;

// The small always-on-top window that keeps a player screen's stream going while the viewer uses
// the rest of the app or the desktop. One at a time: a player handed over while another plays here
// closes that one. The window itself is QML (made while `controller` is set); this keeps its player
// and its place: 480 × 270 at the bottom-right of the screen by default, then wherever the viewer
// left it, kept 16:9.
class MiniPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app root")
    Q_PROPERTY(orvane::DesktopPlayerPage *controller READ controller NOTIFY changed)
    Q_PROPERTY(QRect geometry READ geometry NOTIFY changed)
public:
    explicit MiniPlayer(PreferencesStore *prefs, QObject *parent = nullptr);

    static inline const QString geometryKey = QStringLiteral("mini_player_geometry");
    static constexpr QSize defaultSize{480, 270};
    static constexpr int margin = 24;

    // Shows `page`'s stream here, on `screen` (the main window's), closing any other player shown here.
    void show(DesktopPlayerPage *page, QScreen *screen);
    // The window goes (the page returns to the full window, or has closed).
    void clear(DesktopPlayerPage *page);
    // Closes the player playing here, if any.
    void closeCurrent();

    DesktopPlayerPage *controller() const { return controller_; }
    QRect geometry() const { return geometry_; }
    // Where the viewer moved or resized the window to (kept 16:9, at least 256 wide, on the screen).
    Q_INVOKABLE void rememberGeometry(const QRect &geometry);
    // The place for `size` on `screen`: the remembered one when it is on that screen, else the
    // bottom-right corner.
    static QRect placement(const QRect &remembered, const QRect &available);

Q_SIGNALS:
    void changed();

private:
    PreferencesStore *prefs_;
    QPointer<DesktopPlayerPage> controller_;
    QRect geometry_;
};

} // namespace orvane
