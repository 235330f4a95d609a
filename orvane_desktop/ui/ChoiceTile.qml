pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// One choice in a list of a dialog: the choice's glyph in the accent colour, its label, and an arrow
// at the right; the tile lights up while hovered.
Tile {
    id: tile
    property string glyph
    property string trailingGlyph: "chevron_right"
    property real glyphSize: 26
    property real trailingSize: 22
    property real fontSize: 15
    // The width beside the label: the glyph, the arrow and the margins.
    property real labelReserve: 110
    property color restFill: AppTheme.hairline
    property color hoverFill: AppTheme.accentVeilMedium
    radius: AppTheme.radiusBox
    Rectangle {
        anchors.fill: parent
        radius: tile.radius
        color: tile.hovered ? tile.hoverFill : tile.restFill
        border.color: tile.hovered ? AppTheme.accent : "transparent"
        Behavior on color { ColorAnimation { duration: AppTheme.quickMs } }
        Behavior on border.color { ColorAnimation { duration: AppTheme.quickMs } }
    }
    Row {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: tile.glyph
            font.family: AppTheme.iconFontFamily
            font.pixelSize: tile.glyphSize
            color: AppTheme.accent
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: tile.width - tile.labelReserve
            text: tile.text
            color: AppTheme.text
            font.pixelSize: tile.fontSize
            elide: Text.ElideRight
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: tile.trailingGlyph
        font.family: AppTheme.iconFontFamily
        font.pixelSize: tile.trailingSize
        color: AppTheme.secondaryText
    }
}
