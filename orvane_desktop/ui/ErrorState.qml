pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A failed load: the no-connection icon, the error text and a Retry button.
Column {
    id: errorState
    property string text
    signal retry()
    spacing: 14
    Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "signal_wifi_off"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontDisplay; color: AppTheme.secondaryText }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 520)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: errorState.text
        color: AppTheme.secondaryText
        font.pixelSize: AppTheme.fontBody
    }
    PillButton { objectName: "retryButton"; anchors.horizontalCenter: parent.horizontalCenter; glyph: "refresh"; text: "Retry"; onClicked: errorState.retry() }
}
