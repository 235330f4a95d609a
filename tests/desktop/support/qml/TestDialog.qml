pragma ComponentBehavior: Bound
import QtQuick

// A dialog opened by the dialog test: `finished` closes it with a result.
Rectangle {
    id: dialog
    objectName: "testDialog"
    signal finished(var result)
    property string question
    property bool opened: false
    function open() { opened = true }
    function answer(value) { finished(value) }
    width: 200; height: 100
    color: "#304060"
}
