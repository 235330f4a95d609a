pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The stack of full-window screens. Its first screen is the session gate; the navigator pushes the
// others and learns when each is popped.
StackView {
    id: stack
    objectName: "screenStack"
    required property OrvaneDesktopApp app
    property var tokens: []
    initialItem: SessionGate { app: stack.app }

    Connections {
        target: stack.app.navigator
        function onPushRequested(token: int, page: url, properties: var) {
            const item = stack.push(page, properties)
            if (!item) {
                stack.app.navigator.notifyPopped(token, undefined)
                return
            }
            stack.tokens.push(token)
            stack.app.navigator.notifyPushed(token)
        }
        function onPopRequested(result: var) {
            if (stack.depth <= 1)
                return
            stack.pop()
            stack.app.navigator.notifyPopped(stack.tokens.pop(), result)
            reclaim.restart()
        }
        // Every pushed screen goes now, without the slide, so that none is left showing (or playing)
        // under the screen pushed next.
        function onCloseAllRequested() {
            if (stack.depth <= 1)
                return
            stack.pop(null, StackView.Immediate)
            while (stack.tokens.length > 0)
                stack.app.navigator.notifyPopped(stack.tokens.pop(), undefined)
            reclaim.restart()
        }
    }

    // A closed screen (a web page above all) leaves garbage in the script heap and freed pages in
    // the allocator; without this the app grows with every page opened.
    MemoryReclaim {
        id: reclaim
        app: stack.app
    }
}
