pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A button with an optional glyph before its label, on a rounded fill that changes while hovered or
// pressed. The shapes of the app's buttons (pills, full-width filled buttons) are presets of it.
ButtonBase {
    id: control
    property string glyph
    property real glyphSize: 18
    property real fontSize: 14
    property bool bold: false
    property real gap: 6
    property real sidePadding: 14
    property real radius: height / 2
    property color ink: AppTheme.text
    property color hoverInk: ink
    property color fill: AppTheme.accent
    property color hoverFill: Qt.lighter(AppTheme.accent, 1.15)
    property color borderColor: "transparent"
    property color hoverBorderColor: borderColor
    // How long the hover change of fill, outline and label takes.
    property int hoverDuration: AppTheme.hoverMs
    // Replaces the label with a spinner and dims the button, as while a request runs.
    property bool busy: false
    implicitHeight: 38
    readonly property real glyphPart: glyph !== "" ? glyphText.implicitWidth + gap : 0
    implicitWidth: glyphPart + labelText.implicitWidth + 2 * sidePadding
    ringRadius: radius
    opacity: busy ? 0.6 : 1
    // Always shown, so not worth deferring; its size is read from the glyph and the label.
    contentItem: Item { // qmllint disable deferred-property-id
        Spinner { visible: control.busy; anchors.centerIn: parent; scale: 0.5 }
        Row {
            id: label
            visible: !control.busy
            anchors.centerIn: parent
            spacing: control.gap
            Text {
                id: glyphText
                textFormat: Text.PlainText
                visible: control.glyph !== ""
                text: control.glyph
                font.family: AppTheme.iconFontFamily
                font.pixelSize: control.glyphSize
                color: control.shownInk
                Behavior on color { ColorAnimation { duration: control.hoverDuration } }
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: labelText
                textFormat: Text.PlainText
                // A label too long for a button given a width ends in an ellipsis.
                width: Math.min(implicitWidth, control.width - 2 * control.sidePadding - control.glyphPart)
                elide: Text.ElideRight
                text: control.text
                color: control.shownInk
                Behavior on color { ColorAnimation { duration: control.hoverDuration } }
                font.pixelSize: control.fontSize
                font.bold: control.bold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    readonly property bool lit: (hovered || down) && !busy
    readonly property color shownInk: lit ? hoverInk : ink
    background: Rectangle {
        radius: control.radius
        color: control.lit ? control.hoverFill : control.fill
        border.color: control.lit ? control.hoverBorderColor : control.borderColor
        Behavior on color { ColorAnimation { duration: control.hoverDuration } }
        Behavior on border.color { ColorAnimation { duration: control.hoverDuration } }
    }
}
