pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The boot splash: the app icon (120 x 120, corners rounded at 28), the title and a small progress
// ring. No controls. It is the first thing drawn, so it uses nothing costly: the icon's corners and
// the ring's arc are drawn into their images.
Rectangle {
    id: splash
    objectName: "bootSplash"
    color: AppTheme.background

    Column {
        anchors.centerIn: parent
        spacing: 18

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            source: "qrc:/Orvane/assets/images/icon_app_splash.png"
            // Decoded at the size shown (times the screen's density), so it is drawn 1:1: mipmaps
            // would cost the first frame ~90 ms under software GL, where each level is drawn.
            sourceSize.width: 120
            sourceSize.height: 120
            fillMode: Image.PreserveAspectCrop
            smooth: true
        }

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvane"
            color: AppTheme.text
            font.bold: true
            font.pixelSize: AppTheme.fontTitleLarge
            font.letterSpacing: 0.5
        }

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            source: "qrc:/Orvane/assets/images/spinner_arc.png"
            sourceSize.width: 26
            sourceSize.height: 26
            smooth: true
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: AppTheme.turnMs
                loops: Animation.Infinite
                running: splash.visible
            }
        }
    }
}
