pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// Opens the dialogs the app asks for. A dialog component has a `finished(var result)` signal; its
// result (null when dismissed) completes the request.
Item {
    id: host
    required property OrvaneDesktopApp app
    // Asks every open dialog to close as Esc would.
    signal dismissAll()

    Connections {
        target: host.app.dialogs
        function onDismissAllRequested() { host.dismissAll() }
        function onOpenRequested(token: int, dialog: url, properties: var) {
            const component = Qt.createComponent(dialog)
            if (component.status !== Component.Ready) {
                console.warn("dialog failed to load:", component.errorString())
                host.app.dialogs.notifyClosed(token, null)
                return
            }
            const item = component.createObject(host, properties)
            item.finished.connect(function (result) {
                host.app.dialogs.notifyClosed(token, result)
                item.destroy()
            })
            // Dismissed because the app moves elsewhere (a screen opens over everything): the focus
            // stays with that screen instead of going back to where the dialog was opened from.
            host.dismissAll.connect(item, function () {
                if (item.focusBefore !== undefined)
                    item.focusBefore = null
                item.finished(item.dismissResult === undefined ? null : item.dismissResult)
            })
            if (item.open)
                item.open()
        }
    }
}
