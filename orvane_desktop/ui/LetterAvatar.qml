pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A letter in a rounded square (an app icon that could not be loaded): blue when selected.
Rectangle {
    id: avatar
    objectName: "letterAvatar"
    property string text
    property real size: 32
    property bool selected: false
    width: size
    height: size
    radius: AppTheme.radiusBox
    color: selected ? AppTheme.accentVeil : AppTheme.surface
    border.color: selected ? AppTheme.accent : AppTheme.outlineStrong
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: avatar.text
        font.pixelSize: AppTheme.fontLabel // 12.8, as whole pixels
        font.weight: Font.Black
        color: avatar.selected ? AppTheme.accent : AppTheme.secondaryText
    }
}
