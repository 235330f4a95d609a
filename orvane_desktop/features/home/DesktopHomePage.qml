pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The home screen: the app bar, the current section's body (carousel, match or channel grid, or the
// settings view with the account panel), and the bottom strip (expiry banner, else the marquee).
Rectangle {
    id: home
    objectName: "homePage"
    required property DesktopHomePageController controller
    required property SessionController session
    required property AccountPanelController accountPanel
    required property Navigator navigator
    color: AppTheme.background

    Component.onDestruction: if (controller) controller.close()
    Component.onCompleted: {
        controller.attach()
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the method it is.
        Qt.callLater(() => home.controller.load()) // qmllint disable
    }

    HomeAppBar {
        id: appBar
        width: parent.width
        controller: home.controller
        session: home.session
        accountPanel: home.accountPanel
        navigator: home.navigator
    }

    // Body: the current section.
    Item {
        id: body
        anchors.top: appBar.bottom
        anchors.bottom: strip.top
        width: parent.width
        HomeSlidesSection { anchors.fill: parent; controller: home.controller }
        // The lists and the settings are made the first time their section is shown, then kept (their
        // state survives switching back): the home screen's first frame shows the slides.
        component MadeOnceShown: BoundLoader {
            property bool shown
            anchors.fill: parent
            active: false
            onShownChanged: if (shown) active = true
            Component.onCompleted: if (shown) active = true
        }
        MadeOnceShown {
            shown: home.controller.currentSection === DesktopHomePageController.Live
                   || home.controller.currentSection === DesktopHomePageController.Highlight
                   || home.controller.currentSection === DesktopHomePageController.Channels
            sourceComponent: HomeListsSection { controller: home.controller }
        }
        MadeOnceShown {
            shown: home.controller.currentSection === DesktopHomePageController.Account
            sourceComponent: HomeSettingsView { controller: home.controller; accountPanel: home.accountPanel }
        }
    }

    // Bottom strip: the expiry banner replaces the marquee.
    Item {
        id: strip
        anchors.bottom: parent.bottom
        width: parent.width
        height: banner.visible ? banner.height : marquee.visible ? marquee.height : 0
        ExpiryBanner {
            id: banner
            width: parent.width
            text: home.accountPanel.bannerText
            expired: home.accountPanel.bannerExpired
        }
        MarqueeSlide {
            id: marquee
            visible: !banner.visible && text !== ""
            width: parent.width
            text: home.controller.marqueeText
        }
    }
}
