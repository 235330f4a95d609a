pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The retry counter over the picture: a dark rounded box with a spinner, "Stream ချိတ်နေသည်…"
// (connecting the stream) and "ကြိုးစားမှု n / max" (attempt n of max). In the mini-player the box is
// smaller, its spinner beside the two lines.
Rectangle {
    id: panel
    objectName: "retryingPanel"
    required property DesktopPlayerPageController controller
    property bool compact: false
    width: grid.implicitWidth + (compact ? 28 : 48)
    height: grid.implicitHeight + (compact ? 20 : 40)
    radius: compact ? 12 : 16
    color: AppTheme.overlayPanel

    Grid {
        id: grid
        anchors.centerIn: parent
        columns: panel.compact ? 2 : 1
        rowSpacing: 12
        columnSpacing: 12
        horizontalItemAlignment: Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter
        Spinner {
            width: panel.compact ? 22 : 30
            height: width
        }
        Column {
            id: lines
            spacing: panel.compact ? 3 : 12
            Text {
                textFormat: Text.PlainText
                x: panel.compact ? 0 : (lines.width - width) / 2
                text: "Stream ချိတ်နေသည်…"
                color: AppTheme.text
                font.pixelSize: panel.compact ? 13 : 15
            }
            Text {
                textFormat: Text.PlainText
                objectName: "retryCounter"
                x: panel.compact ? 0 : (lines.width - width) / 2
                text: "ကြိုးစားမှု " + panel.controller.retryCount + " / " + panel.controller.maxRetries
                color: AppTheme.secondaryText
                font.pixelSize: panel.compact ? 12 : 13
            }
        }
    }
}
