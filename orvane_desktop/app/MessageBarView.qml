import QtQuick
import Orvane

// The transient message bar at the bottom of the window.
Rectangle {
    id: bar
    objectName: "messageBar"
    required property MessageBar messages
    height: label.implicitHeight + 28
    color: AppTheme.error
    opacity: messages.shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 16
        text: bar.messages.text
        color: AppTheme.text
        wrapMode: Text.Wrap
        font.pixelSize: 14
    }

    MouseArea {
        anchors.fill: parent
        onClicked: bar.messages.hide()
    }
}
