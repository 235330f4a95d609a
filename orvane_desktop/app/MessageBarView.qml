pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The transient message bar at the bottom of the window: a red error, or a notice with its action.
Rectangle {
    id: bar
    objectName: "messageBar"
    required property MessageBar messages
    height: label.implicitHeight + 28
    color: messages.notice ? AppTheme.surface : AppTheme.error
    border.color: messages.notice ? AppTheme.outline : "transparent"
    opacity: messages.shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: AppTheme.fadeMs } }

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.right: action.visible ? action.left : parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 16
        text: bar.messages.text
        color: AppTheme.text
        wrapMode: Text.Wrap
        font.pixelSize: AppTheme.fontBody
    }

    MouseArea {
        anchors.fill: parent
        onClicked: bar.messages.hide()
    }
    PillButton {
        id: action
        objectName: "messageBarAction"
        visible: bar.messages.notice && bar.messages.actionText !== ""
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        glyph: "play_arrow"
        text: bar.messages.actionText
        onClicked: bar.messages.act()
    }
}
