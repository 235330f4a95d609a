import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// The boot splash: the app icon, the title and a small progress ring. No controls.
Rectangle {
    id: splash
    objectName: "bootSplash"
    color: AppTheme.background

    Column {
        anchors.centerIn: parent
        spacing: 18

        Item {
            width: 120
            height: 120
            anchors.horizontalCenter: parent.horizontalCenter
            Image {
                id: icon
                anchors.fill: parent
                source: "qrc:/Orvane/assets/images/icon_app.png"
                sourceSize: Qt.size(240, 240)
                fillMode: Image.PreserveAspectCrop
                smooth: true
                visible: false
            }
            Rectangle {
                id: mask
                anchors.fill: parent
                radius: 28
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                source: icon
                maskSource: mask
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvane"
            color: "white"
            font.bold: true
            font.pixelSize: 22
            font.letterSpacing: 0.5
        }

        ProgressRing {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            strokeWidth: 2.5
            color: AppTheme.accent
        }
    }
}
