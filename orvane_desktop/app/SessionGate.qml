import QtQuick
import Orvane

// Shows the boot splash while the session boots, then the home screen.
Item {
    id: gate
    objectName: "sessionGate"
    required property OrvaneDesktopApp app

    Loader {
        anchors.fill: parent
        sourceComponent: gate.app.session && !gate.app.session.booting ? home : splash
    }

    Component {
        id: splash
        BootSplash {}
    }

    Component {
        id: home
        DesktopHomePage { app: gate.app }
    }
}
