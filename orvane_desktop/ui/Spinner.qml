pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A small turning ring.
Image {
    id: spinner
    width: 30
    height: 30
    source: "qrc:/Orvane/assets/images/spinner_arc.png"
    sourceSize.width: 60
    sourceSize.height: 60
    smooth: true
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: AppTheme.turnMs
        loops: Animation.Infinite
        running: spinner.visible
    }
}
