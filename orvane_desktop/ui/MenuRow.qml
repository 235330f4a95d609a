pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// An entry of a menu: a glyph and a label, the row lit while hovered.
ButtonBase {
    id: entry
    property string glyph
    property color glyphColor: AppTheme.accent
    property color ink: AppTheme.text
    width: parent ? parent.width : implicitWidth
    implicitHeight: 40
    ringRadius: AppTheme.radiusMedium
    ringOffset: 0
    background: Rectangle { radius: AppTheme.radiusMedium; color: entry.hovered ? AppTheme.hairline : "transparent" }
    contentItem: Item {
        Row {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            // A fixed column, so that labels line up also where a row has no glyph (a check mark
            // shown on the chosen row only).
            Text { textFormat: Text.PlainText; text: entry.glyph; width: 18; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleSmall; color: entry.glyphColor; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: entry.text; color: entry.ink; font.pixelSize: AppTheme.fontBody; width: Math.min(implicitWidth, entry.width - 48); elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
