import QtQuick
import QtQuick.Controls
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

    Component.onCompleted: {
        app.startUpdateCheck()
        Qt.callLater(() => home.controller.load())
    }

    component NavPill: Rectangle {
        id: pill
        property string icon
        property string label
        property bool selected: false
        signal clicked()
        height: 36
        width: pillRow.implicitWidth + 28
        radius: 18
        color: selected ? "white" : pillMouse.containsMouse ? "#14FFFFFF" : "transparent"
        Behavior on color { ColorAnimation { duration: 140 } }
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 8
            Text { text: pill.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: pill.selected ? "black" : AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Text { text: pill.label; font.pixelSize: 14; font.bold: pill.selected; color: pill.selected ? "black" : AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        MouseArea { id: pillMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: pill.clicked() }
    }

    component TeamCell: Column {
        id: cell
        property string name
        property string logo
        spacing: 8
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 40
            Image { id: img; anchors.fill: parent; source: cell.logo; fillMode: Image.PreserveAspectFit; asynchronous: true; sourceSize: Qt.size(80, 80); visible: status === Image.Ready }
            BusyIndicator { anchors.centerIn: parent; width: 16; height: 16; running: img.status === Image.Loading; visible: running }
            Rectangle {
                anchors.fill: parent
                visible: cell.logo === "" || img.status === Image.Error
                radius: 8
                color: "#14FFFFFF"
                Text { anchors.centerIn: parent; text: "sports_soccer"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: AppTheme.secondaryText }
            }
        }
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: cell.name; color: "white"; font.pixelSize: 13; font.weight: Font.DemiBold; elide: Text.ElideRight }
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
            Image { source: "qrc:/Orvane/assets/images/icon_app.png"; width: 30; height: 30; sourceSize: Qt.size(60, 60); anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Orvane"; color: "white"; font.pixelSize: 20; font.weight: Font.Black; anchors.verticalCenter: parent.verticalCenter }
            Item { width: 18; height: 1 }
            NavPill { objectName: "pillHome"; icon: "home"; label: "Home"; selected: home.controller.section === "home"; onClicked: home.controller.setSection("home") }
            NavPill { objectName: "pillLive"; icon: "sports_soccer"; label: "Match"; selected: home.controller.section === "live"; onClicked: home.controller.setSection("live") }
            NavPill { objectName: "pillHighlight"; icon: "ondemand_video"; label: "Highlight"; selected: home.controller.section === "highlight"; onClicked: home.controller.setSection("highlight") }
            NavPill { objectName: "pillChannels"; visible: home.controller.hasChannelTabs; icon: "live_tv"; label: "Channels"; selected: home.controller.section === "channels"; onClicked: home.controller.setSection("channels") }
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
                    Text { text: "support_agent"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "အကူအညီ"; color: "white"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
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
                        Text { padding: 8; text: "Contact support"; color: AppTheme.secondaryText; font.pixelSize: 12; font.bold: true }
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
                                    Text { text: contactEntry.modelData.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                                    Text { text: contactEntry.modelData.label; color: "white"; font.pixelSize: 14; width: 190; elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
                                }
                                MouseArea { id: contactMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: { supportMenu.close(); home.controller.openContact(contactEntry.modelData.url) } }
                            }
                        }
                    }
                }
            }
            Rectangle {
                objectName: "signInButton"
                visible: home.session.stateName !== "authenticated"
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
                    Text { text: "login"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: signMouse.containsMouse ? AppTheme.accent : "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "Sign in"; font.pixelSize: 14; color: signMouse.containsMouse ? AppTheme.accent : "white"; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { id: signMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: home.controller.showLoginGate() }
            }
            Rectangle {
                objectName: "accountButton"
                visible: home.session.stateName === "authenticated"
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
                        Text { anchors.centerIn: parent; text: home.app.accountPanel.initial; color: "white"; font.pixelSize: 13; font.bold: true }
                    }
                    Text { text: home.session.account.name || "Account"; color: "white"; font.pixelSize: 14; width: Math.min(implicitWidth, 120); elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "expand_more"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { id: accountMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: accountMenu.open() }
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
                            Text { text: entry.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: entry.tint; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: entry.label; color: entry.tint; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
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
                                Text { anchors.centerIn: parent; text: home.app.accountPanel.initial; color: "white"; font.pixelSize: 18; font.bold: true }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                Text { text: home.controller.accountName; color: "white"; font.pixelSize: 15; font.bold: true; width: 170; elide: Text.ElideRight }
                                Text { objectName: "accountStatus"; text: home.controller.accountStatus; color: AppTheme.secondaryText; font.pixelSize: 12 }
                            }
                        }
                        Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                        MenuEntry { objectName: "menuSettings"; icon: "settings"; label: "Settings"; onPicked: home.controller.setSection("account") }
                        MenuEntry { objectName: "menuRestart"; icon: "restart_alt"; label: "Restart app"; onPicked: home.controller.restartApp() }
                        Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                        Row {
                            padding: 10
                            spacing: 10
                            Text { text: "info"; font.family: AppTheme.iconFontFamily; font.pixelSize: 16; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: home.controller.versionText !== "" ? "Orvane  " + home.controller.versionText : "App version"; color: AppTheme.secondaryText; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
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
            visible: home.controller.section === "home"
            Spinner { anchors.centerIn: parent; visible: home.controller.loading }
            Column {
                anchors.centerIn: parent
                visible: !home.controller.loading && home.controller.slides.length === 0
                spacing: 14
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: home.controller.hasError ? "signal_wifi_off" : "movie"; font.family: AppTheme.iconFontFamily; font.pixelSize: 44; color: AppTheme.secondaryText }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: home.controller.hasError ? home.controller.errorText : "No featured slides"; color: AppTheme.secondaryText; font.pixelSize: 14 }
            }
            PromoCarousel {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                y: 4
                height: Math.min(parent.height - 8, (width - 40) * 9 / 21 + 40)
                visible: !home.controller.loading && count > 0
                slides: home.controller.slides
                onOpenLink: (url) => home.controller.openExternalUrl(url)
            }
        }

        // Lists: live, highlight, channels.
        Column {
            anchors.fill: parent
            visible: ["live", "highlight", "channels"].indexOf(home.controller.section) >= 0
            Flickable {
                objectName: "subTabBar"
                visible: home.controller.tabNames.length >= 2
                width: parent.width
                height: visible ? 44 : 0
                contentWidth: tabRow.implicitWidth + 64
                clip: true
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#1AFFFFFF" }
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
                            Text { id: tabLabel; anchors.centerIn: parent; text: subTab.modelData; color: subTab.selected ? AppTheme.accent : AppTheme.secondaryText; font.pixelSize: 14; font.bold: subTab.selected }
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
                    Text { objectName: "sectionTitle"; text: home.controller.title; color: "white"; font.pixelSize: 20; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        objectName: "listRefresh"
                        width: 32; height: 32; radius: 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: refreshMouse.containsMouse ? "#22FFFFFF" : "transparent"
                        Text { anchors.centerIn: parent; text: "refresh"; font.family: AppTheme.iconFontFamily; font.pixelSize: 20; color: "white" }
                        MouseArea { id: refreshMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: home.controller.load() }
                        ToolTip.visible: refreshMouse.containsMouse
                        ToolTip.delay: 500
                        ToolTip.text: "Refresh"
                    }
                    BusyIndicator { visible: home.controller.loading; running: visible; width: 22; height: 22; anchors.verticalCenter: parent.verticalCenter }
                }
                Text {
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
                Column {
                    anchors.centerIn: parent
                    visible: !home.controller.loading && home.controller.hasError
                    spacing: 14
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: "signal_wifi_off"; font.family: AppTheme.iconFontFamily; font.pixelSize: 44; color: AppTheme.secondaryText }
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: home.controller.errorText; color: AppTheme.secondaryText; font.pixelSize: 14 }
                    PlayerPillButton { anchors.horizontalCenter: parent.horizontalCenter; icon: "refresh"; label: "Retry"; onClicked: home.controller.load() }
                }
                Column {
                    anchors.centerIn: parent
                    visible: !home.controller.loading && !home.controller.hasError
                             && (home.controller.section === "channels" ? home.controller.channels.length === 0 : home.controller.matches.length === 0)
                    spacing: 14
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: home.controller.section === "channels" ? "tv" : "sports_soccer"; font.family: AppTheme.iconFontFamily; font.pixelSize: 44; color: AppTheme.secondaryText }
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: home.controller.section === "channels" ? "No channels" : "No matches"; color: AppTheme.secondaryText; font.pixelSize: 14 }
                }
                GridView {
                    id: matchGrid
                    objectName: "matchGrid"
                    anchors.fill: parent
                    anchors.leftMargin: 32
                    anchors.rightMargin: 32
                    // While loading, every list section shows the skeleton grid with the match grid's geometry.
                    visible: home.controller.loading || (home.controller.section !== "channels" && !home.controller.hasError && home.controller.matches.length > 0)
                    readonly property int columns: Math.max(1, Math.ceil(width / (400 + 16)))
                    cellWidth: width / columns
                    cellHeight: 180 + 16
                    bottomMargin: 40
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: home.controller.loading ? 12 : home.controller.matches
                    delegate: Item {
                        id: cardCell
                        required property int index
                        required property var modelData
                        width: matchGrid.cellWidth
                        height: matchGrid.cellHeight
                        readonly property var match: home.controller.loading ? null : modelData
                        Rectangle {
                            objectName: "matchCard" + cardCell.index
                            width: parent.width - 16
                            height: 180
                            radius: 16
                            color: cardMouse.containsMouse ? "#F2101B2B" : AppTheme.surface
                            border.width: cardMouse.containsMouse ? 1.5 : 1
                            border.color: cardCell.match && cardCell.match.live ? (cardMouse.containsMouse ? "#FF4D43" : "#99FF4D43")
                                                                               : (cardMouse.containsMouse ? "#5EA2FF" : "#1AFFFFFF")
                            Behavior on border.color { ColorAnimation { duration: 150 } }
                            Rectangle {
                                width: parent.width
                                height: 44
                                radius: 16
                                color: cardCell.match && cardCell.match.live ? "#14FF4D43" : "#08FFFFFF"
                                Text {
                                    x: 16
                                    width: parent.width - 120
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: cardCell.match ? cardCell.match.league : ""
                                    color: AppTheme.secondaryText
                                    font.pixelSize: 12
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    visible: cardCell.match && cardCell.match.live
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: liveRow.implicitWidth + 12; height: 20; radius: 4
                                    color: "#1AFF4D43"
                                    border.color: "#FF4D43"
                                    Row { id: liveRow; anchors.centerIn: parent; spacing: 4
                                        Rectangle { width: 5; height: 5; radius: 2.5; color: "#FF4D43"; anchors.verticalCenter: parent.verticalCenter }
                                        Text { text: "LIVE"; color: "#FF4D43"; font.pixelSize: 10; font.bold: true }
                                    }
                                }
                                Text {
                                    visible: cardCell.match && !cardCell.match.live
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: cardCell.match ? cardCell.match.timeLabel : ""
                                    color: AppTheme.accent
                                    font.pixelSize: 11
                                }
                            }
                            Rectangle { y: 44; width: parent.width; height: 1; color: "#14FFFFFF" }
                            // The skeleton while loading: shimmer bars and blocks in the card's shape.
                            Item {
                                objectName: "cardSkeleton"
                                visible: cardCell.match === null
                                anchors.fill: parent
                                Rectangle { x: 16; y: 16; width: 100; height: 12; radius: 4; color: "#12FFFFFF" }
                                Rectangle { anchors.right: parent.right; anchors.rightMargin: 16; y: 16; width: 40; height: 12; radius: 4; color: "#12FFFFFF" }
                                Row {
                                    y: 44
                                    height: parent.height - 44
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    spacing: 36
                                    Repeater {
                                        model: 3
                                        delegate: Item {
                                            required property int index
                                            width: index === 1 ? 44 : 70
                                            height: parent.height
                                            Column {
                                                visible: parent.index !== 1
                                                anchors.centerIn: parent
                                                spacing: 8
                                                Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 40; height: 40; radius: 8; color: "#12FFFFFF" }
                                                Rectangle { width: 70; height: 10; radius: 4; color: "#12FFFFFF" }
                                            }
                                            Rectangle { visible: parent.index === 1; anchors.centerIn: parent; width: 44; height: 28; radius: 8; color: "#12FFFFFF" }
                                        }
                                    }
                                }
                            }
                            Row {
                                visible: cardCell.match !== null
                                y: 44
                                height: parent.height - 44
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 12
                                TeamCell { width: (matchGrid.cellWidth - 16 - 44 - 60) / 2; anchors.verticalCenter: parent.verticalCenter; name: cardCell.match ? cardCell.match.home : ""; logo: cardCell.match ? cardCell.match.homeLogo : "" }
                                Rectangle {
                                    width: 44; height: 28; radius: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: "#14FFFFFF"
                                    Text { anchors.centerIn: parent; text: cardCell.match ? cardCell.match.score : ""; color: "white"; font.pixelSize: 12; font.bold: true }
                                }
                                TeamCell { width: (matchGrid.cellWidth - 16 - 44 - 60) / 2; anchors.verticalCenter: parent.verticalCenter; name: cardCell.match ? cardCell.match.away : ""; logo: cardCell.match ? cardCell.match.awayLogo : "" }
                            }
                            MouseArea {
                                id: cardMouse
                                anchors.fill: parent
                                hoverEnabled: cardCell.match !== null
                                cursorShape: cardCell.match ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: if (cardCell.match) home.controller.openMatch(cardCell.index)
                            }
                        }
                    }
                }
                GridView {
                    id: channelGrid
                    objectName: "channelGrid"
                    anchors.fill: parent
                    anchors.leftMargin: 32
                    anchors.rightMargin: 32
                    visible: home.controller.section === "channels" && !home.controller.loading && !home.controller.hasError && home.controller.channels.length > 0
                    readonly property int columns: Math.max(1, Math.ceil(width / (160 + 12)))
                    cellWidth: width / columns
                    cellHeight: 170 + 12
                    bottomMargin: 40
                    clip: true
                    ScrollBar.vertical: ScrollBar {}
                    model: home.controller.channels
                    delegate: Item {
                        id: channelCell
                        required property int index
                        required property var modelData
                        width: channelGrid.cellWidth
                        height: channelGrid.cellHeight
                        Rectangle {
                            objectName: "channelCard" + channelCell.index
                            width: parent.width - 12
                            height: 170
                            radius: 16
                            color: AppTheme.surface
                            border.width: channelMouse.containsMouse ? 1.5 : 1
                            border.color: channelMouse.containsMouse ? AppTheme.accent : "#1AFFFFFF"
                            Behavior on border.color { ColorAnimation { duration: 150 } }
                            clip: true
                            Item {
                                width: parent.width
                                height: parent.height - 36
                                Image { id: channelLogo; anchors.centerIn: parent; width: Math.min(120, parent.height - 16); height: width; source: channelCell.modelData.logo; fillMode: Image.PreserveAspectFit; asynchronous: true; sourceSize: Qt.size(240, 240) }
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 44; height: 44; radius: 22
                                    color: "#CC000000"
                                    border.color: AppTheme.accent
                                    opacity: channelMouse.containsMouse ? 1 : 0
                                    Behavior on opacity { NumberAnimation { duration: 150 } }
                                    Text { anchors.centerIn: parent; text: "play_arrow"; font.family: AppTheme.iconFontFamily; font.pixelSize: 26; color: "white" }
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 36
                                color: channelMouse.containsMouse ? "#1A5EA2FF" : "transparent"
                                Rectangle { width: parent.width; height: 1; color: "#14FFFFFF" }
                                Text { anchors.centerIn: parent; width: parent.width - 16; horizontalAlignment: Text.AlignHCenter; text: channelCell.modelData.name; color: channelMouse.containsMouse ? AppTheme.accent : "white"; font.pixelSize: 13; elide: Text.ElideRight }
                            }
                            MouseArea { id: channelMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: home.controller.openChannel(channelCell.index) }
                        }
                    }
                }
            }
        }

        // Settings.
        Flickable {
            objectName: "settingsView"
            anchors.fill: parent
            visible: home.controller.section === "account"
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
                    Text { text: "settings"; font.family: AppTheme.iconFontFamily; font.pixelSize: 26; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "Settings"; color: "white"; font.pixelSize: 24; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                }
                Text { text: "Manage your account, devices and player preferences."; color: AppTheme.secondaryText; font.pixelSize: 14 }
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
