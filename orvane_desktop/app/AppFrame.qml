pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The app root: boot splash while the services are made, the error view if that fails, otherwise the
// screen stack whose first screen is the session gate. The message bar, dialogs and the update
// notice sit above everything.
Item {
    id: root
    objectName: "appRoot"
    required property OrvaneDesktopApp app

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    BoundLoader {
        id: body
        anchors.fill: parent
        sourceComponent: root.app.creating ? splash : root.app.failed ? failure : null
    }

    // The screen stack (and with it the controls library) is loaded only once the services are
    // ready, so that nothing but the splash stands between start and the first frame.
    Loader {
        id: screens
        anchors.fill: parent
        active: root.app.ready
        onActiveChanged: if (active) setSource("ScreenStack.qml", { app: root.app })
    }

    Component {
        id: splash
        BootSplash {}
    }

    Component {
        id: failure
        BootError { text: root.app.bootError }
    }

    DialogHost {
        anchors.fill: parent
        app: root.app
    }

    // Below the home screen's 64-high app bar, so the account and sign-in buttons stay reachable.
    UpdateNotice {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 64 + 12
        anchors.rightMargin: 16
        app: root.app
    }

    // The mini-player's own window, while a player plays there.
    BoundLoader {
        active: root.app.ready && root.app.miniPlayer.controller !== null
        sourceComponent: MiniPlayerWindow { host: root.app.miniPlayer }
        // Its own window, not the main window's child: it stays up when the main one is minimised.
        // Set as it is made: made inside this scene it would be shown tied to the main window.
        initialProperties: ({ transientParent: null })
        // The window's scene and the player it showed leave freed memory behind when they go.
        onActiveChanged: if (!active) miniReclaim.restart()
    }

    MemoryReclaim {
        id: miniReclaim
        app: root.app
    }

    MessageBarView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        messages: root.app.messages
    }
}
