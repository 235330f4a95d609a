import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// The service's notice: an optional picture, the title with a close cross, the text, and a close
// button beside an optional action button. The action closes the dialog with "action" (the caller
// then opens the address); everything else closes it with null. A click outside closes it too.
Item {
    id: dialog
    objectName: "appMessageDialog"
    signal finished(var result)
    property string title
    property string coverUrl
    property string content
    property string actionText
    property bool hasAction: false
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.finished(null) }
    }
    Rectangle {
        id: panel
        objectName: "appMessagePanel"
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 48)
        height: column.implicitHeight + 24
        radius: 18
        color: AppTheme.surface
        border.color: "#22FFFFFF"
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            width: parent.width
            Item {
                objectName: "appMessageCover"
                visible: dialog.coverUrl !== ""
                width: parent.width
                height: visible ? width * 9 / 16 : 0
                // The picture takes the panel's rounded top corners; a failed one leaves the area empty.
                Image {
                    id: cover
                    anchors.fill: parent
                    source: dialog.coverUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 920
                    visible: false
                }
                Item {
                    id: coverMask
                    anchors.fill: parent
                    visible: false
                    Rectangle { width: parent.width; height: parent.height + panel.radius; radius: panel.radius }
                }
                OpacityMask { anchors.fill: parent; source: cover; maskSource: coverMask; visible: cover.status === Image.Ready }
            }
            Item {
                objectName: "appMessageHeader"
                width: parent.width
                height: header.height + header.y
                Item {
                    id: header
                    x: 24
                    y: dialog.coverUrl !== "" ? 16 : 24
                    width: parent.width - 48
                    height: Math.max(34, titleText.implicitHeight)
                    Rectangle { id: bar; width: 4; height: 20; radius: 2; color: AppTheme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        id: titleText
                        textFormat: Text.PlainText
                        objectName: "appMessageTitle"
                        anchors.left: bar.right
                        anchors.leftMargin: 10
                        anchors.right: closeButton.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: dialog.title
                        color: "white"
                        font.pixelSize: 18
                        font.weight: Font.Black
                        wrapMode: Text.Wrap
                    }
                    Rectangle {
                        id: closeButton
                        objectName: "appMessageCross"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34; height: 34; radius: 17
                        color: crossMouse.containsMouse ? "#22FFFFFF" : "#11FFFFFF"
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "close"; font.family: AppTheme.iconFontFamily; font.pixelSize: 20; color: "white" }
                        MouseArea { id: crossMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: dialog.finished(null) }
                    }
                }
            }
            Item {
                visible: dialog.content !== ""
                width: parent.width
                height: visible ? contentText.implicitHeight + 14 : 0
                Text {
                    id: contentText
                    textFormat: Text.PlainText
                    objectName: "appMessageContent"
                    x: 24
                    y: 14
                    width: parent.width - 48
                    text: dialog.content
                    color: AppTheme.secondaryText
                    font.pixelSize: 14
                    lineHeight: 1.5
                    wrapMode: Text.Wrap
                }
            }
            Item {
                width: parent.width
                height: 44 + 22
                Row {
                    x: 24
                    y: 22
                    width: parent.width - 48
                    spacing: 12
                    readonly property real buttonWidth: dialog.hasAction ? (width - spacing) / 2 : width
                    Rectangle {
                        objectName: "appMessageClose"
                        width: parent.buttonWidth
                        height: 44
                        radius: 12
                        color: closeMouse.containsMouse ? "#14FFFFFF" : "transparent"
                        border.color: "#44FFFFFF"
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "ပိတ်မည်"; color: "white"; font.pixelSize: 14; font.bold: true }
                        MouseArea { id: closeMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: dialog.finished(null) }
                    }
                    Rectangle {
                        objectName: "appMessageAction"
                        visible: dialog.hasAction
                        width: parent.buttonWidth
                        height: 44
                        radius: 12
                        color: actionMouse.containsMouse ? Qt.lighter(AppTheme.accent, 1.1) : AppTheme.accent
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; width: parent.width - 16; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight; text: dialog.actionText; color: "white"; font.pixelSize: 14; font.bold: true }
                        MouseArea { id: actionMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: dialog.finished("action") }
                    }
                }
            }
        }
    }
}
