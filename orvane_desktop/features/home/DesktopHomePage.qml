import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvane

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
        Qt.callLater(() => home.controller.load())
    }

    component NavPill: Rectangle {
        id: pill
        property string icon
        property string image
        property string label
        property bool selected: false
        signal clicked()
        height: 36
        width: pillRow.implicitWidth + 28
        radius: 18
        color: selected ? "white" : "transparent"
        readonly property color ink: selected ? "black" : pillMouse.containsMouse ? "white" : AppTheme.secondaryText
        Behavior on color { ColorAnimation { duration: 140 } }
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 8
            Text { textFormat: Text.PlainText; visible: pill.image === ""; text: pill.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: pill.ink; anchors.verticalCenter: parent.verticalCenter }
            // The section's own picture, drawn white and tinted like the label.
            Item {
                visible: pill.image !== ""
                width: 18; height: 18
                anchors.verticalCenter: parent.verticalCenter
                Image { id: pillImage; anchors.fill: parent; source: pill.image; sourceSize: Qt.size(36, 36); visible: false }
                ColorOverlay { anchors.fill: parent; source: pillImage; color: pill.ink }
            }
            Text { textFormat: Text.PlainText; text: pill.label; font.pixelSize: 14; font.bold: pill.selected; color: pill.ink; anchors.verticalCenter: parent.verticalCenter }
        }
        MouseArea { id: pillMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: pill.clicked() }
    }

    // App bar.
    Rectangle {
        id: appBar
        objectName: "homeAppBar"
        width: parent.width
        height: 64
        color: AppTheme.background
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#1AFFFFFF" }
        Row {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            RoundedImage { objectName: "brandIcon"; source: "qrc:/Orvane/assets/images/icon_app.png"; width: 30; height: 30; radius: 7; sourceSize: Qt.size(60, 60); anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: "Orvane"; color: "white"; font.pixelSize: 20; font.weight: Font.Black; anchors.verticalCenter: parent.verticalCenter }
            Item { width: 18; height: 1 }
            NavPill { objectName: "pillHome"; icon: "home"; label: "Home"; selected: home.controller.currentSection === DesktopHomePageController.Home; onClicked: home.controller.show(DesktopHomePageController.Home) }
            NavPill { objectName: "pillLive"; image: "qrc:/Orvane/assets/images/icon_match.png"; label: "Match"; selected: home.controller.currentSection === DesktopHomePageController.Live; onClicked: home.controller.show(DesktopHomePageController.Live) }
            NavPill { objectName: "pillHighlight"; image: "qrc:/Orvane/assets/images/icon_highlight.png"; label: "Highlight"; selected: home.controller.currentSection === DesktopHomePageController.Highlight; onClicked: home.controller.show(DesktopHomePageController.Highlight) }
            NavPill { objectName: "pillChannels"; visible: home.controller.hasChannelTabs; image: "qrc:/Orvane/assets/images/icon_channels.png"; label: "Channels"; selected: home.controller.currentSection === DesktopHomePageController.Channels; onClicked: home.controller.show(DesktopHomePageController.Channels) }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Rectangle {
                objectName: "supportButton"
                visible: home.controller.contactLinks.length > 0
                height: 38
                width: supportRow.implicitWidth + 24
                radius: 19
                color: supportMouse.containsMouse ? "#14FFFFFF" : "transparent"
                Row {
                    id: supportRow
                    anchors.centerIn: parent
                    spacing: 6
                    Text { textFormat: Text.PlainText; text: "support_agent"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "အကူအညီ"; color: "white"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { id: supportMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: supportMenu.open() }
                ToolTip.visible: supportMouse.containsMouse && !supportMenu.visible
                ToolTip.delay: 500
                ToolTip.text: "Support"
                Popup {
                    id: supportMenu
                    objectName: "supportMenu"
                    y: parent.height + 8
                    x: parent.width - width
                    width: 260
                    padding: 8
                    background: Rectangle { radius: 14; color: AppTheme.surface; border.color: "#22FFFFFF" }
                    contentItem: Column {
                        objectName: "supportMenuContent"
                        spacing: 4
                        Text { textFormat: Text.PlainText; padding: 8; text: "Contact support"; color: AppTheme.secondaryText; font.pixelSize: 12; font.bold: true }
                        Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                        Repeater {
                            model: home.controller.contactLinks
                            delegate: Rectangle {
                                id: contactEntry
                                required property var modelData
                                width: parent.width
                                height: 40
                                radius: 8
                                color: contactMouse.containsMouse ? "#14FFFFFF" : "transparent"
                                Row {
                                    x: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 10
                                    Text { textFormat: Text.PlainText; text: contactEntry.modelData.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                                    Text { textFormat: Text.PlainText; text: contactEntry.modelData.label; color: "white"; font.pixelSize: 14; width: 190; elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
                                }
                                MouseArea { id: contactMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: { supportMenu.close(); home.controller.openContact(contactEntry.modelData.url) } }
                            }
                        }
                    }
                }
            }
            Rectangle {
                objectName: "signInButton"
                visible: !home.session.signedIn
                height: 38
                width: signRow.implicitWidth + 28
                radius: 19
                color: signMouse.containsMouse ? "#1A5EA2FF" : "transparent"
                border.color: signMouse.containsMouse ? AppTheme.accent : "#40FFFFFF"
                Behavior on color { ColorAnimation { duration: 140 } }
                Row {
                    id: signRow
                    anchors.centerIn: parent
                    spacing: 6
                    Text { textFormat: Text.PlainText; text: "login"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: signMouse.containsMouse ? AppTheme.accent : "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "Sign in"; font.pixelSize: 14; color: signMouse.containsMouse ? AppTheme.accent : "white"; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { id: signMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: home.controller.showLoginGate() }
            }
            Rectangle {
                objectName: "accountButton"
                visible: home.session.signedIn
                height: 38
                width: accountRow.implicitWidth + 24
                radius: 19
                color: accountMouse.containsMouse ? "#14FFFFFF" : "transparent"
                border.color: "#26FFFFFF"
                Row {
                    id: accountRow
                    anchors.centerIn: parent
                    spacing: 8
                    Rectangle {
                        width: 26; height: 26; radius: 13
                        color: AppTheme.accent
                        anchors.verticalCenter: parent.verticalCenter
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: home.app.accountPanel.initial; color: "white"; font.pixelSize: 13; font.bold: true }
                    }
                    Text { textFormat: Text.PlainText; objectName: "accountButtonName"; text: home.controller.accountName; color: "white"; font.pixelSize: 14; width: Math.min(implicitWidth, 120); elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "expand_more"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { id: accountMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: { home.controller.refreshAccountStatus(); accountMenu.open() } }
                Popup {
                    id: accountMenu
                    objectName: "accountMenu"
                    y: parent.height + 8
                    x: parent.width - width
                    width: 260
                    padding: 8
                    background: Rectangle { radius: 14; color: AppTheme.surface; border.color: "#22FFFFFF" }
                    component MenuEntry: Rectangle {
                        id: entry
                        property string icon
                        property string label
                        property color tint: "white"
                        signal picked()
                        width: parent.width
                        height: 40
                        radius: 8
                        color: entryMouse.containsMouse ? "#14FFFFFF" : "transparent"
                        Row {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Text { textFormat: Text.PlainText; text: entry.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: entry.tint; anchors.verticalCenter: parent.verticalCenter }
                            Text { textFormat: Text.PlainText; text: entry.label; color: entry.tint; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                        }
                        MouseArea { id: entryMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: { accountMenu.close(); entry.picked() } }
                    }
                    contentItem: Column {
                        objectName: "accountMenuContent"
                        spacing: 4
                        Row {
                            spacing: 12
                            padding: 8
                            Rectangle {
                                width: 40; height: 40; radius: 20
                                color: AppTheme.accent
                                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: home.app.accountPanel.initial; color: "white"; font.pixelSize: 18; font.bold: true }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                Text { textFormat: Text.PlainText; text: home.controller.accountName; color: "white"; font.pixelSize: 15; font.bold: true; width: 170; elide: Text.ElideRight }
                                Text { textFormat: Text.PlainText; objectName: "accountStatus"; text: home.controller.accountStatus; color: AppTheme.secondaryText; font.pixelSize: 12 }
                            }
                        }
                        Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                        MenuEntry { objectName: "menuSettings"; icon: "settings"; label: "Settings"; onPicked: home.controller.show(DesktopHomePageController.Account) }
                        MenuEntry { objectName: "menuRestart"; icon: "restart_alt"; label: "Restart app"; onPicked: home.controller.restartApp() }
                        Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                        Row {
                            padding: 10
                            spacing: 10
                            Text { textFormat: Text.PlainText; text: "info"; font.family: AppTheme.iconFontFamily; font.pixelSize: 16; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                            Text { textFormat: Text.PlainText; text: home.controller.versionText !== "" ? "Orvane  " + home.controller.versionText : "App version"; color: AppTheme.secondaryText; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                        MenuEntry { objectName: "menuLogout"; icon: "logout"; label: "Logout"; tint: "#FF4D43"; onPicked: home.app.accountPanel.logout() }
                    }
                }
            }
        }
    }

    // Body.
    Item {
        id: body
        anchors.top: appBar.bottom
        anchors.bottom: strip.top
        width: parent.width

        // Home: the featured slides.
        Item {
            objectName: "homeSection"
            anchors.fill: parent
            visible: home.controller.currentSection === DesktopHomePageController.Home
            Spinner { anchors.centerIn: parent; visible: home.controller.loading }
            ErrorState {
                anchors.centerIn: parent
                visible: !home.controller.loading && home.controller.hasError
                text: home.controller.errorText
                onRetry: home.controller.load()
            }
            ErrorState {
                objectName: "homeUnreachable"
                anchors.centerIn: parent
                visible: home.controller.serviceUnreachable
                text: home.controller.unreachableText
                onRetry: home.controller.load()
            }
            EmptyState {
                anchors.centerIn: parent
                visible: !home.controller.loading && !home.controller.hasError && !home.controller.serviceUnreachable
                         && home.controller.slides.length === 0
                icon: "movie"
                text: "No featured slides"
            }
            // The carousel exists only while it is on screen: leaving takes its paging state and
            // timer with it, and coming back starts again at the first slide.
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                y: 4
                height: Math.min(parent.height - 8, (width - 40) * 9 / 21 + 40)
                active: home.controller.currentSection === DesktopHomePageController.Home && !home.controller.loading && !home.controller.hasError
                        && home.controller.slides.length > 0
                sourceComponent: PromoCarousel {
                    slides: home.controller.slides
                    onOpenLink: (url) => home.controller.openExternalUrl(url)
                }
            }
        }

        // Lists: live, highlight, channels.
        Column {
            anchors.fill: parent
            visible: home.controller.currentSection === DesktopHomePageController.Live
                     || home.controller.currentSection === DesktopHomePageController.Highlight
                     || home.controller.currentSection === DesktopHomePageController.Channels
            Flickable {
                id: subTabs
                objectName: "subTabBar"
                visible: home.controller.tabNames.length >= 2
                width: parent.width
                height: visible ? 44 : 0
                contentWidth: tabRow.implicitWidth + 64
                clip: true
                // The bar's bottom line spans the bar (not its scrolling row).
                Rectangle { parent: subTabs; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#1AFFFFFF" }
                Row {
                    id: tabRow
                    x: 32
                    height: parent.height
                    spacing: 24
                    Repeater {
                        model: home.controller.tabNames
                        delegate: Item {
                            id: subTab
                            required property string modelData
                            required property int index
                            readonly property bool selected: index === home.controller.selectedTab
                            width: tabLabel.implicitWidth
                            height: parent.height
                            Text { textFormat: Text.PlainText; id: tabLabel; anchors.centerIn: parent; text: subTab.modelData; color: subTab.selected ? AppTheme.accent : AppTheme.secondaryText; font.pixelSize: 14; font.bold: subTab.selected }
                            Rectangle { visible: subTab.selected; anchors.bottom: parent.bottom; width: parent.width; height: 2; color: AppTheme.accent }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: home.controller.chooseTab(subTab.index) }
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: 60
                Row {
                    x: 32
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Text { textFormat: Text.PlainText; objectName: "sectionTitle"; text: home.controller.title; color: "white"; font.pixelSize: 20; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        objectName: "listRefresh"
                        width: 32; height: 32; radius: 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: refreshMouse.containsMouse ? "#22FFFFFF" : "transparent"
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "refresh"; font.family: AppTheme.iconFontFamily; font.pixelSize: 20; color: "white" }
                        MouseArea { id: refreshMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: home.controller.load() }
                        ToolTip.visible: refreshMouse.containsMouse
                        ToolTip.delay: 500
                        ToolTip.text: "Refresh"
                    }
                    BusyIndicator { visible: home.controller.loading; running: visible; width: 22; height: 22; anchors.verticalCenter: parent.verticalCenter }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.rightMargin: 32
                    anchors.verticalCenter: parent.verticalCenter
                    text: home.controller.countText
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                }
            }
            Item {
                width: parent.width
                height: parent.height - y
                // While loading, every list section shows skeleton cards in the match grid's geometry.
                CardGrid {
                    objectName: "skeletonGrid"
                    anchors.fill: parent
                    anchors.leftMargin: 32
                    anchors.rightMargin: 32 - gap
                    visible: home.controller.loading
                    interactive: false
                    model: visible ? 12 : 0
                    delegate: Item {
                        width: GridView.view.cellWidth
                        height: GridView.view.cellHeight
                        CardSkeleton { width: parent.width - 16; height: 180 }
                    }
                }
                ErrorState {
                    objectName: "listError"
                    anchors.centerIn: parent
                    visible: !home.controller.loading && home.controller.hasError
                    text: home.controller.errorText
                    onRetry: home.controller.load()
                }
                ErrorState {
                    objectName: "listUnreachable"
                    anchors.centerIn: parent
                    visible: home.controller.serviceUnreachable
                    text: home.controller.unreachableText
                    onRetry: home.controller.load()
                }
                MatchGrid {
                    anchors.fill: parent
                    visible: !home.controller.loading && !home.controller.hasError && !home.controller.serviceUnreachable
                             && home.controller.currentSection !== DesktopHomePageController.Channels
                    matches: visible ? home.controller.matches : []
                    onOpen: (index) => home.controller.openMatch(index)
                }
                ChannelGrid {
                    anchors.fill: parent
                    visible: !home.controller.loading && !home.controller.hasError && home.controller.currentSection === DesktopHomePageController.Channels
                    channels: visible ? home.controller.channels : []
                    onOpen: (index) => home.controller.openChannel(index)
                }
            }
        }

        // Settings.
        Flickable {
            objectName: "settingsView"
            anchors.fill: parent
            visible: home.controller.currentSection === DesktopHomePageController.Account
            contentHeight: settings.height + 64
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: settings
                width: Math.min(920, parent.width - 64)
                x: (parent.width - width) / 2
                y: 32
                spacing: 18
                Row {
                    spacing: 10
                    Text { textFormat: Text.PlainText; text: "settings"; font.family: AppTheme.iconFontFamily; font.pixelSize: 26; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "Settings"; color: "white"; font.pixelSize: 24; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                }
                Text { textFormat: Text.PlainText; text: "Manage your account, devices and player preferences."; color: AppTheme.secondaryText; font.pixelSize: 14 }
                AccountPanelView { width: parent.width; controller: home.app.accountPanel }
            }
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
