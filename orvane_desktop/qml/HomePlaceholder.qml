pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane

// The home screen is not built yet: this unfinished screen says so and shows the settled session.
Rectangle {
    id: home
    objectName: "homePlaceholder"
    required property OrvaneDesktopApp app
    readonly property SessionController session: app.session
    color: AppTheme.background

    Component.onCompleted: app.startUpdateCheck()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 64)
        spacing: 14

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            radius: 6
            color: "#33FFB020"
            border.color: "#FFB020"
            Text {
                anchors.centerIn: parent
                text: "Unfinished screen — the home screen is still being built"
                color: "#FFB020"
                font.pixelSize: 13
            }
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Orvane"
            color: "white"
            font.bold: true
            font.pixelSize: 28
        }

        Text {
            objectName: "sessionSummary"
            Layout.alignment: Qt.AlignHCenter
            color: AppTheme.secondaryText
            font.pixelSize: 15
            text: home.session.stateName === "authenticated"
                  ? "Signed in as " + (home.session.account.name || "") + (home.session.account.is_premium ? " · Premium" : "")
                  : "Browsing as a guest"
        }

        Text {
            objectName: "configSummary"
            Layout.alignment: Qt.AlignHCenter
            color: AppTheme.secondaryText
            font.pixelSize: 13
            text: home.app.services && home.app.services.hasConfig
                  ? "Configuration loaded: " + home.app.services.liveTabCount + " live tabs, "
                    + home.app.services.channelTabCount + " channel tabs"
                  : "No configuration from the content server yet"
        }

        Button {
            objectName: "signOutButton"
            Layout.alignment: Qt.AlignHCenter
            visible: home.session.stateName === "authenticated"
            enabled: !home.session.busy
            text: "Sign out"
            onClicked: home.session.requestLogout()
        }
    }
}
