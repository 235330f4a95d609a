pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// One channel: its logo (120, rounded) with a play button fading in while hovered, and the name
// strip below, which turns blue while hovered.
Tile {
    id: card
    // A row of the home screen's channel list, by its roles.
    required property int index
    required property string name
    required property string logo
    text: name

    Rectangle {
        anchors.fill: frame
        anchors.margins: -3
        radius: frame.radius + 3
        color: "transparent"
        border.width: 3
        border.color: AppTheme.accentVeilStrong
        opacity: card.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: AppTheme.hoverMs } }
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: AppTheme.radiusCard
        color: AppTheme.surface
        border.width: card.hovered ? 1.5 : 1
        border.color: card.hovered ? AppTheme.accent : AppTheme.veil
        Behavior on border.color { ColorAnimation { duration: AppTheme.hoverMs } }
        clip: true
        Item {
            width: parent.width
            height: parent.height - 36
            NetworkLogo {
                anchors.centerIn: parent
                size: Math.min(120, parent.height - 12, parent.width - 12)
                source: card.logo
                radius: AppTheme.radiusDialog
                backdrop: frame.color
            }
            Rectangle {
                objectName: "channelPlay"
                anchors.centerIn: parent
                width: 44; height: 44; radius: 22
                color: AppTheme.scrimHeavy
                border.color: AppTheme.accent
                border.width: 2
                opacity: card.hovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: AppTheme.hoverMs } }
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "play_arrow"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontHeadlineLarge; color: AppTheme.text }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 36
            color: card.hovered ? AppTheme.accentVeil : "transparent"
            Rectangle { width: parent.width; height: 1; color: AppTheme.hairline }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                text: card.name
                color: card.hovered ? AppTheme.accent : AppTheme.text
                font.pixelSize: AppTheme.fontLabel
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }
}
