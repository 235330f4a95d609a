import QtQuick
import Orvane

// No `pragma ComponentBehavior: Bound` here: Qt 6.4's Loader makes its item in a context of
// its own, which a bound file's inline component refuses ("Cannot instantiate bound component
// outside its creation context"). The inline components below read this file's ids, which the
// linter cannot check without the pragma; put it back once Qt 6.5 is the oldest Qt supported.

// The home screen: the app bar, the current section's body (carousel, match or channel grid, or the
// settings view with the account panel), and the bottom strip (expiry banner, else the marquee).
Rectangle {
    id: home
    objectName: "homePage"
    required property OrvaneDesktopApp app
    readonly property DesktopHomePageController controller: app.home
    readonly property SessionController session: app.session
    color: AppTheme.background

    Component.onDestruction: if (controller) controller.close()
    Component.onCompleted: {
        controller.attach()
        app.startUpdateCheck()
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the method it is.
        Qt.callLater(() => home.controller.load()) // qmllint disable
    }

    HomeAppBar {
        id: appBar
        width: parent.width
        app: home.app
    }

    // Body: the current section.
    Item {
        id: body
        anchors.top: appBar.bottom
        anchors.bottom: strip.top
        width: parent.width
        HomeSlidesSection { anchors.fill: parent; app: home.app }
        // The lists and the settings are made the first time their section is shown, then kept (their
        // state survives switching back): the home screen's first frame shows the slides.
        component MadeOnceShown: Loader {
            property bool shown
            anchors.fill: parent
            active: false
            onShownChanged: if (shown) active = true
            Component.onCompleted: if (shown) active = true
        }
        MadeOnceShown {
            shown: home.app.home.currentSection === DesktopHomePageController.Live
                   || home.app.home.currentSection === DesktopHomePageController.Highlight
                   || home.app.home.currentSection === DesktopHomePageController.Channels
            sourceComponent: HomeListsSection { app: home.app } // qmllint disable unqualified
        }
        MadeOnceShown {
            shown: home.app.home.currentSection === DesktopHomePageController.Account
            sourceComponent: HomeSettingsView { app: home.app } // qmllint disable unqualified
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
            text: home.app.accountPanel.bannerText
            expired: home.app.accountPanel.bannerExpired
        }
        MarqueeSlide {
            id: marquee
            visible: !banner.visible && text !== ""
            width: parent.width
            text: home.controller.marqueeText
        }
    }
}
