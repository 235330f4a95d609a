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
    border.color: "#2A3A52"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Version " + notice.app.updateVersion + " is available"
            color: "white"
            font.pixelSize: 13
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Download"
            color: AppTheme.accent
            font.pixelSize: 13
            font.bold: true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: notice.app.openUpdatePage()
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "close"
            font.family: AppTheme.iconFontFamily
            font.pixelSize: 16
            color: AppTheme.secondaryText
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: notice.app.dismissUpdate()
            }
        }
    }
}
