#pragma once

#include <QHash>
#include <QUrl>

namespace orvane {

// Every screen and dialog the app opens, by name. Controllers ask for these; only the catalog knows
// which QML component shows each.
enum class Screen {
    login,
    matchDetail,
    player,
    multiView,
    embed,
    youtube,
    sourcePicker,
    premiumContact,
    appMessage,
    confirm,
    notInstalled,
};

// Which component shows each screen. The app uses the standard catalog; a test may put a stand-in
// component in place of any screen.
class ScreenCatalog
{
public:
    ScreenCatalog();
    QUrl url(Screen screen) const { return urls_.value(screen); }
    void replace(Screen screen, const QUrl &component) { urls_.insert(screen, component); }

    // The root component of the app window.
    static QUrl appRoot();

private:
    QHash<Screen, QUrl> urls_;
};

} // namespace orvane
