pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// Sign in or create an account: the brand panel on the left, the 460-wide form on the right.
FocusScope {
    id: screen
    objectName: "loginPage"
    required property DesktopLoginPageController controller
    required property Navigator navigator
    focus: true

    Component.onCompleted: username.focusInput()
    Component.onDestruction: controller.close()
    Keys.onEscapePressed: screen.navigator.pop()
    Connections {
        target: screen.controller
        function onSucceeded() { screen.navigator.pop() }
        function onModeSwitched() {
            password.text = ""
            username.focusInput()
        }
    }

    component AuthField: Rectangle {
        id: field
        property alias text: input.text
        property string hint
        property string icon
        property bool hidden: false
        property int action: Qt.EnterKeyNext
        property alias trailing: trailingHolder.data
        signal submitted()
        function focusInput() { input.forceActiveFocus() }
        width: parent.width
        height: 50
        radius: AppTheme.radiusBox
        color: AppTheme.field
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? AppTheme.accent : AppTheme.fieldBorder
        Behavior on border.color { ColorAnimation { duration: AppTheme.softHoverMs } }
        Text {
            id: leading
            textFormat: Text.PlainText
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: field.icon
            font.family: AppTheme.iconFontFamily
            font.pixelSize: AppTheme.fontTitle
            color: input.activeFocus ? AppTheme.accent : AppTheme.secondaryText
        }
        TextInput {
            id: input
            anchors.left: leading.right
            anchors.leftMargin: 12
            anchors.right: trailingHolder.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            color: AppTheme.text
            font.pixelSize: AppTheme.fontBodyLarge
            clip: true
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: field.hint
            echoMode: field.hidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            selectByMouse: true
            EnterKey.type: field.action
            onAccepted: field.submitted()
            Text {
                textFormat: Text.PlainText
                visible: input.text === ""
                text: field.hint
                color: AppTheme.secondaryText
                font.pixelSize: AppTheme.fontBodyLarge
            }
        }
        Item {
            id: trailingHolder
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Rectangle {
        id: brand
        anchors.left: parent.left
        anchors.right: form.left
        height: parent.height
        color: AppTheme.panel
        Column {
            anchors.centerIn: parent
            spacing: 14
            RoundedImage {
                objectName: "loginBrandIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                picture: "qrc:/Orvane/assets/images/icon_app.png"
                width: 96; height: 96
                radius: 22
                sourceSize.width: 192
                sourceSize.height: 192
            }
            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Orvane"; color: AppTheme.text; font.pixelSize: 34; font.weight: Font.Black }
            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Live · Highlights · Channels"; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontBodyLarge }
        }
    }

    Item {
        id: form
        anchors.right: parent.right
        width: 460
        height: parent.height
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 40
            width: parent.width - 80
            spacing: 16
            IconButton {
                objectName: "loginBack"
                diameter: 40
                glyph: "arrow_back"
                glyphSize: 22
                text: "Back"
                showToolTip: true
                hoverFill: AppTheme.outline
                onClicked: screen.navigator.pop()
            }
            Column {
                spacing: 6
                Text { textFormat: Text.PlainText; objectName: "loginHeading"; text: screen.controller.registering ? "Create account" : "Welcome back"; color: AppTheme.text; font.pixelSize: 28; font.bold: true }
                Text { textFormat: Text.PlainText; text: screen.controller.registering ? "Register your device to get started." : "Sign in to access your premium content."; color: AppTheme.secondaryText; font.pixelSize: AppTheme.fontBody }
            }
            AuthField {
                id: username
                objectName: "usernameField"
                hint: "Username"
                icon: "person"
                action: Qt.EnterKeyNext
                onSubmitted: password.focusInput()
            }
            AuthField {
                id: password
                objectName: "passwordField"
                hint: "Password"
                icon: "lock"
                hidden: screen.controller.passwordHidden
                action: Qt.EnterKeyDone
                onSubmitted: screen.controller.submit(username.text, password.text)
                trailing: IconButton {
                    objectName: "passwordEye"
                    diameter: 20
                    glyph: screen.controller.passwordHidden ? "visibility_off" : "visibility"
                    glyphSize: 20
                    glyphColor: AppTheme.secondaryText
                    hoverFill: "transparent"
                    text: screen.controller.passwordHidden ? "Show password" : "Hide password"
                    onClicked: screen.controller.togglePasswordHidden()
                }
            }
            Rectangle {
                objectName: "loginError"
                visible: screen.controller.hasError
                width: parent.width
                height: errorText.implicitHeight + 24
                radius: AppTheme.radiusControl
                color: AppTheme.errorVeil
                border.color: AppTheme.errorOutlineStrong
                Text { textFormat: Text.PlainText; id: errorIcon; x: 12; y: 12; text: "error_outline"; font.family: AppTheme.iconFontFamily; font.pixelSize: AppTheme.fontTitleSmall; color: AppTheme.error }
                Text {
                    id: errorText
                    textFormat: Text.PlainText
                    anchors.left: errorIcon.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    y: 12
                    text: screen.controller.error
                    color: AppTheme.error
                    font.pixelSize: AppTheme.fontLabel
                    wrapMode: Text.Wrap
                }
            }
            LabelButton {
                objectName: "submitButton"
                width: parent.width
                implicitHeight: 48
                radius: AppTheme.radiusBox
                gap: 8
                glyph: screen.controller.registering ? "person_add" : "login"
                glyphSize: 20
                text: screen.controller.registering ? "Create account" : "Sign in"
                fontSize: 15
                bold: true
                busy: screen.controller.busy
                enabled: !screen.controller.busy
                hoverFill: Qt.lighter(AppTheme.accent, 1.12)
                onClicked: screen.controller.submit(username.text, password.text)
            }
            TextButton {
                objectName: "switchLine"
                anchors.horizontalCenter: parent.horizontalCenter
                lead: screen.controller.registering ? "Already have an account?\u00a0\u00a0" : "Don't have an account?\u00a0\u00a0"
                text: screen.controller.registering ? "Sign in" : "Create one"
                onClicked: if (!screen.controller.busy) screen.controller.toggleMode()
            }
        }
    }
}
