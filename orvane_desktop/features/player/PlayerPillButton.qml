import QtQuick
import Orvane

// A rounded pill with an icon and a label; filled, or outlined.
Rectangle {
    id: pill
    property string icon
    property string label
    property bool outlined: false
    signal clicked()
    width: row.implicitWidth + 28
    height: 38
    radius: 19
    color: outlined ? (mouse.containsMouse ? "#1AFFFFFF" : "transparent") : (mouse.containsMouse ? Qt.lighter(AppTheme.accent, 1.15) : AppTheme.accent)
    border.color: outlined ? "#66FFFFFF" : "transparent"
    Behavior on color { ColorAnimation { duration: 150 } }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text { textFormat: Text.PlainText; text: pill.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; text: pill.label; color: "white"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}
