import QtQuick
import Qt5Compat.GraphicalEffects

// A picture cropped to fill its box, with rounded corners.
Image {
    id: image
    property real radius: 0
    fillMode: Image.PreserveAspectCrop
    smooth: true
    mipmap: true
    layer.enabled: radius > 0
    layer.effect: OpacityMask {
        maskSource: Rectangle { width: image.width; height: image.height; radius: image.radius }
    }
}
