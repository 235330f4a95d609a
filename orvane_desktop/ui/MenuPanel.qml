pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// A drop-down menu under the control it belongs to, its right edge on the control's. From the
// keyboard, Down/Up or Tab/Shift+Tab move between its entries, Space or Enter picks one, Esc closes it.
Popup {
    id: menu
    default property alias entries: column.data
    property alias contentName: column.objectName
    y: parent.height + 8
    x: parent.width - width
    width: 260
    padding: 8
    focus: true
    background: Rectangle { radius: AppTheme.radiusMenu; color: AppTheme.surface; border.color: AppTheme.outline }
    // Always shown, so not worth deferring; the entries go into the column by name.
    contentItem: Column { // qmllint disable deferred-property-id
        id: column
        spacing: 4
        focus: true
        function step(forward) {
            const from = column.Window.activeFocusItem || column
            const next = from.nextItemInFocusChain(forward)
            if (next)
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        }
        Keys.onDownPressed: step(true)
        Keys.onUpPressed: step(false)
    }
}
