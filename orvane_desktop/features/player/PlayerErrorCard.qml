pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The card shown once the stream could not be opened: the red bad-signal glyph, "Stream ဖွင့်မရပါ"
// (the stream cannot be opened), the hint to check the connection and try another server, the line
// saying that every server was tried (where there were several), and the ways on: try again, and
// back out of the screen. The full screen's card is 400 wide with "နောက်သို့" (back); the
// mini-player's is smaller, its glyph beside the title, with "Close", and drops the hint where
// the window is too low for it.
Rectangle {
    id: card
    objectName: "playerErrorCard"
    required property DesktopPlayerPageController controller
    property bool compact: false
    // Compact only: whether the hint fits.
    property bool showsHint: true
    readonly property real padding: compact ? 14 : 28
    width: 400
    height: column.implicitHeight + 2 * padding
    radius: compact ? 14 : 18
    color: AppTheme.surface
    border.color: AppTheme.outline

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 2 * card.padding
        spacing: card.compact ? 8 : 14
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: card.compact ? 2 : 1
            rowSpacing: 14
            columnSpacing: 8
            horizontalItemAlignment: Grid.AlignHCenter
            verticalItemAlignment: Grid.AlignVCenter
            Text {
                textFormat: Text.PlainText
                text: "signal_cellular_connected_no_internet_0_bar"
                font.family: AppTheme.iconFontFamily
                font.pixelSize: card.compact ? 22 : 44
                color: AppTheme.error
            }
            Text {
                textFormat: Text.PlainText
                text: "Stream ဖွင့်မရပါ"
                color: AppTheme.text
                font.pixelSize: card.compact ? 15 : 18
                font.bold: true
            }
        }
        Text {
            objectName: "errorHint"
            visible: !card.compact || card.showsHint
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "ကွန်နက်ရှင် စစ်ဆေးပြီး\nအခြား server တစ်ခု ကြိုးစားကြည့်ပါ"
            color: AppTheme.secondaryText
            font.pixelSize: card.compact ? 12 : 13
            lineHeight: card.compact ? 1.15 : 1.3
        }
        Text {
            objectName: "errorDetail"
            visible: text !== ""
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.controller.failureDetail
            color: AppTheme.text
            font.pixelSize: card.compact ? 12 : 13
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: card.compact ? 8 : 12
            PillButton {
                objectName: card.compact ? "errorCloseButton" : "errorBackButton"
                glyph: card.compact ? "close" : "arrow_back"
                text: card.compact ? "Close" : "နောက်သို့"
                outlined: true
                implicitHeight: card.compact ? 32 : 38
                fontSize: card.compact ? 13 : 14
                glyphSize: card.compact ? 16 : 18
                sidePadding: card.compact ? 11 : 14
                onClicked: card.controller.leave()
            }
            PillButton {
                objectName: "retryButton"
                glyph: "refresh"
                text: "ထပ်ကြိုးစား"
                implicitHeight: card.compact ? 32 : 38
                fontSize: card.compact ? 13 : 14
                glyphSize: card.compact ? 16 : 18
                sidePadding: card.compact ? 11 : 14
                onClicked: card.controller.manualRetry()
            }
        }
    }
}
