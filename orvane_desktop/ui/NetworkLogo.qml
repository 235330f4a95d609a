pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A logo from the network in a square of `size`, fitted without cropping; a small turning ring
// while it loads, and the football fallback when there is none or it fails. `source` is the address
// the home screen worked out (empty: no logo). Pictures come through the engine's image cache and the
// app's disk cache, so a logo is fetched once.
Item {
    id: logo
    property string source
    property real size: 40
    property real radius: 0
    // The colour behind the logo, in which rounded corners are drawn.
    property color backdrop: AppTheme.surface
    width: size
    height: size

    Image {
        id: image
        anchors.fill: parent
        source: logo.source
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: true
        sourceSize.width: Math.ceil(logo.size * 2)
        sourceSize.height: Math.ceil(logo.size * 2)
        visible: status === Image.Ready
    }
    // Rounded corners when asked for (channel logos): a thick border in the backdrop's colour, whose
    // inner edge is the rounded outline, hides the picture's corners; clipped to the square, it covers
    // nothing around it. Unlike a masked layer, every scene graph draws it.
    Item {
        anchors.fill: parent
        visible: logo.radius > 0 && image.visible
        clip: true
        Rectangle {
            x: -logo.radius
            y: -logo.radius
            width: parent.width + 2 * logo.radius
            height: parent.height + 2 * logo.radius
            radius: 2 * logo.radius
            color: "transparent"
            border.width: logo.radius
            border.color: logo.backdrop
            antialiasing: true
        }
    }
    // The ring and the fallback are made only when needed: a grid holds many logos, nearly all of
    // them already in the cache.
    BoundLoader {
        fills: false
        anchors.centerIn: parent
        active: image.status === Image.Loading
        sourceComponent: Spinner { width: logo.size * 0.4; height: width }
    }
    BoundLoader {
        fills: false
        active: logo.source === "" || image.status === Image.Error
        sourceComponent: LogoFallback { size: logo.size }
    }
}
