pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvane

// An on/off switch with its label at the right: a pill track with a round knob, accent when on. Like
// every control, keyboard focus by Tab (a click does not take it), Space, Enter or Return to toggle,
// a focus ring, and its text as the accessible name.
T.Switch {
    id: control
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    spacing: 12
    implicitWidth: implicitIndicatorWidth + spacing + implicitContentWidth
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight, 28)
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    indicator: Rectangle {
        implicitWidth: 36
        implicitHeight: 20
        y: (control.height - height) / 2
        radius: 10
        color: control.checked ? AppTheme.accent : control.hovered ? AppTheme.outline : AppTheme.veilStrong
        Behavior on color { ColorAnimation { duration: AppTheme.hoverMs } }
        Rectangle {
            width: 16; height: 16; radius: 8
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: AppTheme.text
            Behavior on x { NumberAnimation { duration: AppTheme.hoverMs } }
        }
        FocusRing { ringRadius: 10; visible: control.visualFocus }
    }
    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        color: AppTheme.text
        font.pixelSize: AppTheme.fontBody
        verticalAlignment: Text.AlignVCenter
    }
}
