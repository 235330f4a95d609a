pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// A round (or, with `radius`, rounded) button showing one glyph of the icon font; its fill changes while hovered or pressed. `text`
// names it for assistive tools and, with `showToolTip`, in a tooltip.
ButtonBase {
    id: control
    property string glyph
    property real diameter: 44
    property real glyphSize: 26
    property color glyphColor: AppTheme.text
    property color hoverGlyphColor: glyphColor
    property color fill: "transparent"
    property color hoverFill: AppTheme.veilStrong
    property color borderColor: "transparent"
    property color hoverBorderColor: borderColor
    property bool showToolTip: false
    property real radius: diameter / 2
    ringRadius: radius
    readonly property bool lit: hovered || down
    implicitWidth: diameter
    implicitHeight: diameter
    contentItem: Text {
        textFormat: Text.PlainText
        text: control.glyph
        font.family: AppTheme.iconFontFamily
        font.pixelSize: control.glyphSize
        color: control.lit ? control.hoverGlyphColor : control.glyphColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: control.radius
        color: control.lit ? control.hoverFill : control.fill
        border.color: control.lit ? control.hoverBorderColor : control.borderColor
        Behavior on color { ColorAnimation { duration: AppTheme.hoverMs } }
    }
    ToolTip.visible: showToolTip && hovered
    ToolTip.delay: 500
    ToolTip.text: text
}
