pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The home screen's app bar: brand, section pills, support menu, and the sign-in button or the
// account menu.
Rectangle {
    id: view
    required property DesktopHomePageController controller
    required property SessionController session
    required property AccountPanelController accountPanel
    required property Navigator navigator

    // A screen opening over the home (or the home coming back) takes the bar's menus with it.
    Connections {
        target: view.navigator
        function onDepthChanged() {
            supportMenu.close()
            accountMenu.close()
        }
    }

    // A section of the home screen: its glyph or picture and its name; the current one is white.
    component NavPill: ButtonBase {
        id: pill
        property string glyph
        property string image
        property bool selected: false
        implicitHeight: 36
        implicitWidth: pillRow.implicitWidth + 28
        Accessible.role: Accessible.PageTab
        Accessible.selected: selected
        readonly property color ink: selected ? AppTheme.inkOnLight : AppTheme.secondaryText
        background: Rectangle {
            radius: height / 2
            color: pill.selected ? AppTheme.text : "transparent"
            Behavior on color { ColorAnimation { duration: AppTheme.softHoverMs } }
        }
        // Always shown, so not worth deferring; its size is read from the row.
        contentItem: Item { // qmllint disable deferred-property-id
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 8
                Text { textFormat: Text.PlainText; visible: pill.image === ""; text: pill.glyph; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleSmall; color: pill.ink; anchors.verticalCenter: parent.verticalCenter }
                // The section's own picture, drawn white, recoloured with the label's colour.
                Image {
                    objectName: "pillImage"
                    visible: pill.image !== ""
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    source: Pictures.tinted(pill.image, pill.ink)
                    sourceSize.width: 36
                    sourceSize.height: 36
                }
                Text { textFormat: Text.PlainText; text: pill.text; font.pixelSize: AppTheme.fontBody; font.bold: pill.selected; color: pill.ink; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
    objectName: "homeAppBar"
    width: parent.width
    height: 64
    color: AppTheme.background
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.veil }
    Row {
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        // The splash's icon, whose corners are already rounded in the picture (7 at this size): no
        // layer and mask to draw for it. Loaded at the size shown (scaled for the screen's density).
        Image { objectName: "brandIcon"; source: "qrc:/Orvane/assets/images/icon_app_splash.png"; width: 30; height: 30; sourceSize.width: 30; sourceSize.height: 30; smooth: true; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; text: "Orvane"; color: AppTheme.text; font.pixelSize: AppTheme.fontTitle; font.weight: Font.Black; anchors.verticalCenter: parent.verticalCenter }
        Item { width: 18; height: 1 }
        NavPill { objectName: "pillHome"; glyph: "home"; text: "Home"; selected: view.controller.currentSection === DesktopHomePageController.Home; onClicked: view.controller.show(DesktopHomePageController.Home) }
        NavPill { objectName: "pillLive"; image: "qrc:/Orvane/assets/images/icon_match.png"; text: "Match"; selected: view.controller.currentSection === DesktopHomePageController.Live; onClicked: view.controller.show(DesktopHomePageController.Live) }
        NavPill { objectName: "pillHighlight"; image: "qrc:/Orvane/assets/images/icon_highlight.png"; text: "Highlight"; selected: view.controller.currentSection === DesktopHomePageController.Highlight; onClicked: view.controller.show(DesktopHomePageController.Highlight) }
        NavPill { objectName: "pillChannels"; visible: view.controller.hasChannelTabs; image: "qrc:/Orvane/assets/images/icon_channels.png"; text: "Channels"; selected: view.controller.currentSection === DesktopHomePageController.Channels; onClicked: view.controller.show(DesktopHomePageController.Channels) }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        // The multi-view, while it holds streams, with how many.
        LabelButton {
            objectName: "multiViewButton"
            visible: view.controller.multiViewCount > 0
            glyph: "grid_view"
            text: "Multi-view (" + view.controller.multiViewCount + ")"
            sidePadding: 12
            fill: "transparent"
            hoverFill: AppTheme.hairline
            onClicked: view.controller.openMultiView()
        }
        LabelButton {
            id: supportButton
            objectName: "supportButton"
            visible: view.controller.contactLinks.length > 0
            glyph: "support_agent"
            text: "အကူအညီ"
            sidePadding: 12
            fill: "transparent"
            hoverFill: AppTheme.hairline
            onClicked: supportMenu.open()
            ToolTip.visible: hovered && !supportMenu.visible
            ToolTip.delay: 500
            ToolTip.text: "Support"
            MenuPanel {
                id: supportMenu
                objectName: "supportMenu"
                contentName: "supportMenuContent"
                Text { textFormat: Text.PlainText; padding: 8; text: "Contact support"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall; font.bold: true }
                Rectangle { width: parent.width; height: 1; color: AppTheme.veil }
                Repeater {
                    model: ContactLinkList { rows: view.controller.contactLinks }
                    delegate: MenuRow {
                        id: contactRow
                        required glyph
                        required property string label
                        required property string url
                        text: label
                        onClicked: { supportMenu.close(); view.controller.openContact(contactRow.url) }
                    }
                }
            }
        }
        LabelButton {
            objectName: "signInButton"
            visible: !view.session.signedIn
            glyph: "login"
            text: "Sign in"
            fill: "transparent"
            hoverFill: AppTheme.accentVeil
            borderColor: AppTheme.veilStrong
            hoverBorderColor: AppTheme.accent
            hoverInk: AppTheme.accent
            hoverDuration: AppTheme.softHoverMs
            onClicked: view.controller.showLoginGate()
        }
        ButtonBase {
            id: accountButton
            objectName: "accountButton"
            visible: view.session.signedIn
            implicitHeight: 38
            implicitWidth: accountRow.implicitWidth + 24
            text: view.controller.accountName
            onClicked: { view.controller.refreshAccountStatus(); accountMenu.open() }
            background: Rectangle {
                radius: 19
                color: accountButton.hovered ? AppTheme.hairline : "transparent"
                border.color: AppTheme.veilMedium
            }
            // Always shown, so not worth deferring; its size is read from the row.
            contentItem: Item { // qmllint disable deferred-property-id
                Row {
                    id: accountRow
                    anchors.centerIn: parent
                    spacing: 8
                    Rectangle {
                        width: 26; height: 26; radius: 13
                        color: AppTheme.accent
                        anchors.verticalCenter: parent.verticalCenter
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: view.accountPanel.initial; color: AppTheme.text; font.pixelSize: AppTheme.fontLabel; font.bold: true }
                    }
                    Text { textFormat: Text.PlainText; objectName: "accountButtonName"; text: view.controller.accountName; color: AppTheme.text; font.pixelSize: AppTheme.fontBody; width: Math.min(implicitWidth, 120); elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "expand_more"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleSmall; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                }
            }
            MenuPanel {
                id: accountMenu
                objectName: "accountMenu"
                contentName: "accountMenuContent"
                Row {
                    spacing: 12
                    padding: 8
                    Rectangle {
                        width: 40; height: 40; radius: 20
                        color: AppTheme.accent
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: view.accountPanel.initial; color: AppTheme.text; font.pixelSize: AppTheme.fontTitleSmall; font.bold: true }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text { textFormat: Text.PlainText; text: view.controller.accountName; color: AppTheme.text; font.pixelSize: AppTheme.fontBodyLarge; font.bold: true; width: 170; elide: Text.ElideRight }
                        Text { textFormat: Text.PlainText; objectName: "accountStatus"; text: view.controller.accountStatus; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: AppTheme.veil }
                MenuRow { objectName: "menuSettings"; glyph: "settings"; glyphColor: ink; text: "Settings"; onClicked: { accountMenu.close(); view.controller.show(DesktopHomePageController.Account) } }
                MenuRow { objectName: "menuRestart"; glyph: "restart_alt"; glyphColor: ink; text: "Restart app"; onClicked: { accountMenu.close(); view.controller.restartApp() } }
                Rectangle { width: parent.width; height: 1; color: AppTheme.veil }
                Row {
                    padding: 10
                    spacing: 10
                    Text { textFormat: Text.PlainText; text: "info"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontSubtitle; color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: view.controller.versionText !== "" ? "Orvane  " + view.controller.versionText : "App version"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontSmall; anchors.verticalCenter: parent.verticalCenter }
                }
                Rectangle { width: parent.width; height: 1; color: AppTheme.veil }
                MenuRow { objectName: "menuLogout"; glyph: "logout"; ink: AppTheme.live; glyphColor: ink; text: "Logout"; onClicked: { accountMenu.close(); view.accountPanel.logout() } }
            }
        }
    }
}
