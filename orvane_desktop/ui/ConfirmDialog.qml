import QtQuick
import Orvane

// A question with "Cancel" (false) and a red filled confirm button (true); a click outside is false.
Item {
    id: dialog
    objectName: "confirmDialog"
    signal finished(var result)
    property string title
    property string text
    property string confirmLabel: "OK"
    property string confirmIcon: ""
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.finished(false) }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 420
        height: column.implicitHeight + 48
        radius: 18
        color: AppTheme.surface
        border.color: "#22FFFFFF"
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14
            Text { textFormat: Text.PlainText; objectName: "confirmTitle"; text: dialog.title; color: "white"; font.pixelSize: 18; font.bold: true }
            Text {
                textFormat: Text.PlainText
                objectName: "confirmText"
                width: parent.width
                text: dialog.text
                color: AppTheme.secondaryText
                font.pixelSize: 14
                wrapMode: Text.Wrap
                lineHeight: 1.25
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                PlayerPillButton {
                    objectName: "confirmCancel"
                    label: "Cancel"
                    outlined: true
                    onClicked: dialog.finished(false)
                }
                Rectangle {
                    id: confirm
                    objectName: "confirmAccept"
                    width: confirmRow.implicitWidth + 28
                    height: 38
                    radius: 19
                    color: confirmMouse.containsMouse ? Qt.lighter(AppTheme.error, 1.12) : AppTheme.error
                    Row {
                        id: confirmRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text { textFormat: Text.PlainText; visible: dialog.confirmIcon !== ""; text: dialog.confirmIcon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: dialog.confirmLabel; color: "white"; font.pixelSize: 14; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                    MouseArea { id: confirmMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: dialog.finished(true) }
                }
            }
        }
    }
}
