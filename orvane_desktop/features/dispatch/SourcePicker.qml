pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The channel's source picker: a modal card, 520 wide, over a dimmed window; a click outside or the
// cross dismisses it (null), a tile closes it with that tile's position.
DialogFrame {
    id: dialog
    objectName: "sourcePicker"
    property string title
    property string countText
    // [{ label, glyph, multiView }] in the channel's order.
    property var sources: []
    card.objectName: "sourcePickerCard"
    card.width: 520
    card.height: column.implicitHeight + 40

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14
        Item {
            width: parent.width
            height: heading.implicitHeight
            Column {
                id: heading
                width: parent.width - 44
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    objectName: "sourcePickerTitle"
                    width: parent.width
                    text: dialog.title
                    color: AppTheme.text
                    font.pixelSize: AppTheme.fontTitleSmall
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "sourcePickerCount"
                    text: dialog.countText
                    color: AppTheme.secondaryText
                    font.pixelSize: AppTheme.fontLabel
                }
            }
            IconButton {
                objectName: "sourcePickerClose"
                anchors.right: parent.right
                anchors.top: parent.top
                diameter: 36
                glyph: "close"
                glyphSize: 22
                text: "Close"
                hoverFill: AppTheme.outline
                onClicked: dialog.finished(null)
            }
        }
        Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
        ListView {
            id: list
            objectName: "sourcePickerList"
            width: parent.width
            height: Math.min(contentHeight, 440)
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: SourceTileList { rows: dialog.sources }
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > 440 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            delegate: ChoiceTile {
                id: tile
                required property int index
                required glyph
                required property string label
                required property bool multiView
                objectName: "sourceTile" + index
                width: ListView.view.width
                height: 56
                text: label
                labelReserve: multiView ? 154 : 110
                onClicked: dialog.finished(tile.index)
                // A source the built-in player plays can join the multi-view instead.
                IconButton {
                    objectName: "sourceAddToMultiView" + tile.index
                    visible: tile.multiView
                    anchors.right: parent.right
                    anchors.rightMargin: 44
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 34
                    glyphSize: 18
                    glyph: "add_to_queue"
                    text: "Add to multi-view"
                    showToolTip: true
                    onClicked: dialog.finished({ "multiView": tile.index })
                }
                // A tile reached by Tab scrolls into the list's view.
                onActiveFocusChanged: if (activeFocus) ListView.view.positionViewAtIndex(index, ListView.Contain)
            }
        }
    }
}
