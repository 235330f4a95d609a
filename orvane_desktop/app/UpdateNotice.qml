pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A quiet notice when a newer version is offered, with a way to its download page.
Rectangle {
    id: notice
    objectName: "updateNotice"
    required property OrvaneDesktopApp app
    visible: app.updateVersion.length > 0
    width: row.implicitWidth + 24
    height: 40
    radius: 20
    color: AppTheme.surface
    border.color: AppTheme.fieldBorder

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Version " + notice.app.updateVersion + " is available"
            color: AppTheme.text
            font.pixelSize: AppTheme.fontLabel
        }
        TextButton {
            objectName: "updateDownload"
            anchors.verticalCenter: parent.verticalCenter
            text: "Download"
            fontSize: 13
            bold: true
            onClicked: notice.app.openUpdatePage()
        }
        IconButton {
            objectName: "updateDismiss"
            anchors.verticalCenter: parent.verticalCenter
            diameter: 16
            glyph: "close"
            glyphSize: 16
            glyphColor: AppTheme.secondaryText
            hoverFill: "transparent"
            text: "Dismiss"
            onClicked: notice.app.dismissUpdate()
        }
    }
}
