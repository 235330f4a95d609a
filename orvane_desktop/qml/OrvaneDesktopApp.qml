import QtQuick
import QtQuick.Controls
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

    Loader {
        id: body
        anchors.fill: parent
        sourceComponent: root.app.phaseName === "creating" ? splash
                       : root.app.phaseName === "failed" ? failure : screens
    }

    Component {
        id: splash
        BootSplash {}
    }

    Component {
        id: failure
        BootError { text: root.app.bootError }
    }

    Component {
        id: screens
        StackView {
            id: stack
            objectName: "screenStack"
            property var tokens: []
            initialItem: SessionGate { app: root.app }

            Connections {
                target: root.app.navigator
                function onPushRequested(token: int, page: url, properties: var) {
                    const item = stack.push(page, properties)
                    if (!item) {
                        root.app.navigator.notifyPopped(token, undefined)
                        return
                    }
                    stack.tokens.push(token)
                    root.app.navigator.notifyPushed(token)
                }
                function onPopRequested(result: var) {
                    if (stack.depth <= 1)
                        return
                    stack.pop()
                    root.app.navigator.notifyPopped(stack.tokens.pop(), result)
                }
            }
        }
    }

    DialogHost {
        anchors.fill: parent
        app: root.app
    }

    UpdateNotice {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        app: root.app
    }

    MessageBarView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        messages: root.app.messages
    }
}
