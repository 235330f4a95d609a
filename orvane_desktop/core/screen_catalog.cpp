/*
 * Fills the hash from screen to QML address that `url` reads and `replace` overwrites.
 */
#include "core/screen_catalog.h"

namespace orvane {

namespace {
// Paths are relative to the module's resource root: "ui/ConfirmDialog.qml" becomes
// "qrc:/Orvane/ui/ConfirmDialog.qml".
QUrl component(const char *path) { return QUrl(QStringLiteral("qrc:/Orvane/") + QLatin1StringView(path)); }
} // namespace

ScreenCatalog::ScreenCatalog()
{
    // A new `Screen` value needs an entry here, or `url` returns an empty QUrl for it.
    urls_ = {
        {Screen::login, component("features/login/DesktopLoginPage.qml")},
        {Screen::matchDetail, component("features/match/DesktopMatchDetailPage.qml")},
        {Screen::player, component("features/player/DesktopPlayerPage.qml")},
        {Screen::multiView, component("features/multiview/MultiViewPage.qml")},
        {Screen::embed, component("features/web/DesktopEmbedPage.qml")},
        {Screen::youtube, component("features/web/DesktopYouTubePage.qml")},
        {Screen::sourcePicker, component("features/dispatch/SourcePicker.qml")},
        {Screen::premiumContact, component("features/home/PremiumContactDialog.qml")},
        {Screen::appMessage, component("features/home/InAppMessageDialog.qml")},
        {Screen::confirm, component("ui/ConfirmDialog.qml")},
        {Screen::notInstalled, component("features/account/NotInstalledDialog.qml")},
    };
}

// Kept out of the hash, so `replace` cannot change it.
QUrl ScreenCatalog::appRoot() { return component("app/AppFrame.qml"); }

} // namespace orvane
