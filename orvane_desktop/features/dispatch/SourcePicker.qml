import QtQuick
import QtQuick.Controls
import Orvane

// The channel's source picker: a modal card, 520 wide, over a dimmed window; a click outside or the
// cross dismisses it (null), a tile closes it with that tile's position.
Item {
    id: dialog
    objectName: "sourcePicker"
    signal finished(var result)
    property string title
    property string countText
    // [{ label, type }] in the channel's order.
    property var sources: []
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea {
            anchors.fill: parent
            onClicked: dialog.finished(null)
        }
    }

    Rectangle {
        id: card
        objectName: "sourcePickerCard"
        width: 520
        height: column.implicitHeight + 40
        anchors.centerIn: parent
        radius: 18
        color: AppTheme.surface
        border.color: "#22FFFFFF"
        // Clicks on the card stay on the card.
        MouseArea { anchors.fill: parent }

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
                        color: "white"
                        font.pixelSize: 18
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "sourcePickerCount"
                        text: dialog.countText
                        color: AppTheme.secondaryText
                        font.pixelSize: 13
                    }
                }
                Rectangle {
                    objectName: "sourcePickerClose"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 36; height: 36; radius: 18
                    color: closeMouse.containsMouse ? "#22FFFFFF" : "transparent"
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "close"; font.family: AppTheme.iconFontFamily; font.pixelSize: 22; color: "white" }
                    MouseArea {
                        id: closeMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dialog.finished(null)
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: "#22FFFFFF" }
            ListView {
                id: list
                objectName: "sourcePickerList"
                width: parent.width
                height: Math.min(contentHeight, 440)
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: dialog.sources
                ScrollBar.vertical: ScrollBar { policy: list.contentHeight > 440 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "sourceTile" + index
                    width: ListView.view.width
                    height: 56
                    radius: 12
                    color: tileMouse.containsMouse ? Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.16) : "#14FFFFFF"
                    border.color: tileMouse.containsMouse ? AppTheme.accent : "transparent"
                    Behavior on color { ColorAnimation { duration: 120 } }
                    Behavior on border.color { ColorAnimation { duration: 120 } }
                    Row {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.modelData.icon
                            font.family: AppTheme.iconFontFamily
                            font.pixelSize: 26
                            color: AppTheme.accent
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            width: tile.width - 110
                            text: tile.modelData.label
                            color: "white"
                            font.pixelSize: 15
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: "chevron_right"
                        font.family: AppTheme.iconFontFamily
                        font.pixelSize: 22
                        color: AppTheme.secondaryText
                    }
                    MouseArea {
                        id: tileMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dialog.finished(tile.index)
                    }
                }
            }
        }
    }
}
