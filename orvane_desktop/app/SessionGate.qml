pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// Shows the boot splash while the session boots, then the home screen.
Item {
    id: gate
    objectName: "sessionGate"
    required property OrvaneDesktopApp app

    BoundLoader {
        anchors.fill: parent
        sourceComponent: gate.app.session && !gate.app.session.booting ? home : splash
    }

    Component {
        id: splash
        BootSplash {}
    }

    Component {
        id: home
        DesktopHomePage {
            controller: gate.app.home
            session: gate.app.session
            accountPanel: gate.app.accountPanel
            navigator: gate.app.navigator
            // The check for a newer version starts with the first home screen.
            Component.onCompleted: gate.app.startUpdateCheck()
        }
    }
}
