import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvane

// The home screen's app bar: brand, section pills, support menu, and the sign-in button or the
// account menu.
Rectangle {
    id: view
    required property OrvaneDesktopApp app
    readonly property DesktopHomePageController controller: app.home
    readonly property SessionController session: app.session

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
        NavPill { objectName: "pillHome"; icon: "home"; label: "Home"; selected: view.controller.currentSection === DesktopHomePageController.Home; onClicked: view.controller.show(DesktopHomePageController.Home) }
        NavPill { objectName: "pillLive"; image: "qrc:/Orvane/assets/images/icon_match.png"; label: "Match"; selected: view.controller.currentSection === DesktopHomePageController.Live; onClicked: view.controller.show(DesktopHomePageController.Live) }
        NavPill { objectName: "pillHighlight"; image: "qrc:/Orvane/assets/images/icon_highlight.png"; label: "Highlight"; selected: view.controller.currentSection === DesktopHomePageController.Highlight; onClicked: view.controller.show(DesktopHomePageController.Highlight) }
        NavPill { objectName: "pillChannels"; visible: view.controller.hasChannelTabs; image: "qrc:/Orvane/assets/images/icon_channels.png"; label: "Channels"; selected: view.controller.currentSection === DesktopHomePageController.Channels; onClicked: view.controller.show(DesktopHomePageController.Channels) }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            objectName: "supportButton"
            visible: view.controller.contactLinks.length > 0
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
                        model: view.controller.contactLinks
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
                            MouseArea { id: contactMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: { supportMenu.close(); view.controller.openContact(contactEntry.modelData.url) } }
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "signInButton"
            visible: !view.session.signedIn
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
            MouseArea { id: signMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: view.controller.showLoginGate() }
        }
        Rectangle {
            objectName: "accountButton"
            visible: view.session.signedIn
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
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: view.app.accountPanel.initial; color: "white"; font.pixelSize: 13; font.bold: true }
                }
                Text { textFormat: Text.PlainText; objectName: "accountButtonName"; text: view.controller.accountName; color: "white"; font.pixelSize: 14; width: Math.min(implicitWidth, 120); elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: "expand_more"; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            }
            MouseArea { id: accountMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: { view.controller.refreshAccountStatus(); accountMenu.open() } }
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
                            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: view.app.accountPanel.initial; color: "white"; font.pixelSize: 18; font.bold: true }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text { textFormat: Text.PlainText; text: view.controller.accountName; color: "white"; font.pixelSize: 15; font.bold: true; width: 170; elide: Text.ElideRight }
                            Text { textFormat: Text.PlainText; objectName: "accountStatus"; text: view.controller.accountStatus; color: AppTheme.secondaryText; font.pixelSize: 12 }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                    MenuEntry { objectName: "menuSettings"; icon: "settings"; label: "Settings"; onPicked: view.controller.show(DesktopHomePageController.Account) }
                    MenuEntry { objectName: "menuRestart"; icon: "restart_alt"; label: "Restart app"; onPicked: view.controller.restartApp() }
                    Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                    Row {
                        padding: 10
                        spacing: 10
                        Text { textFormat: Text.PlainText; text: "info"; font.family: AppTheme.iconFontFamily; font.pixelSize: 16; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: view.controller.versionText !== "" ? "Orvane  " + view.controller.versionText : "App version"; color: AppTheme.secondaryText; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                    }
                    Rectangle { width: parent.width; height: 1; color: "#1AFFFFFF" }
                    MenuEntry { objectName: "menuLogout"; icon: "logout"; label: "Logout"; tint: "#FF4D43"; onPicked: view.app.accountPanel.logout() }
                }
            }
        }
    }
}
