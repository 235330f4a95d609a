import QtQuick
import Orvane

// No `pragma ComponentBehavior: Bound` here: Qt 6.4's Loader makes its item in a context of
// its own, which a bound file's inline component refuses ("Cannot instantiate bound component
// outside its creation context"). The inline components below read this file's ids, which the
// linter cannot check without the pragma; put it back once Qt 6.5 is the oldest Qt supported.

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

    // qmllint disable unqualified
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
    // qmllint enable unqualified
}
