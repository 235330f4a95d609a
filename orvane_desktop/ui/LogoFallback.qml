pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// Stands in for a missing or failed logo: a faint rounded square with a grey football.
Rectangle {
    id: fallback
    objectName: "logoFallback"
    property real size: 40
    width: size
    height: size
    radius: size / 5
    color: AppTheme.hairline
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "sports_soccer"
        font.family: AppTheme.iconFontFamily
        font.pixelSize: Math.max(1, Math.round(fallback.size * 0.45))
        color: AppTheme.secondaryText
    }
}
