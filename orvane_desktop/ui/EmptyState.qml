pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A centred grey icon above a grey text.
Column {
    property string icon
    property string text
    spacing: 14
    Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: parent.icon; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontDisplay; color: AppTheme.secondaryText }
    Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: parent.text; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontBody }
}
