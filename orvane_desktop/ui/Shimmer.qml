import QtQuick
import Orvane

// A placeholder bar or block: white at 7 % opacity, not animated.
Rectangle {
    color: Qt.rgba(1, 1, 1, 0.07)
}
