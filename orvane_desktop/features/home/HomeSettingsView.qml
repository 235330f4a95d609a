pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The settings section: the account panel.
Flickable {
    id: view
    required property DesktopHomePageController controller
    required property AccountPanelController accountPanel
    objectName: "settingsView"
    anchors.fill: parent
    visible: view.controller.currentSection === DesktopHomePageController.Account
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
            Text { textFormat: Text.PlainText; text: "settings"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontHeadlineLarge; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: "Settings"; color: AppTheme.text; font.pixelSize: AppTheme.fontHeadline; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        }
        Text { textFormat: Text.PlainText; text: "Manage your account, devices and player preferences."; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontBody }
        AccountPanelView { width: parent.width; controller: view.accountPanel }
    }
}
