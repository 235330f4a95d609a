pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// Shown when the app could not start: the failure, in red. No controls; the app must be restarted.
Rectangle {
    id: view
    objectName: "bootError"
    property alias text: label.text
    color: AppTheme.background

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(520, view.width - 48)
        color: AppTheme.error
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: AppTheme.fontBodyLarge
    }
}
