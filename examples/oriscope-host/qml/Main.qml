import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import Trellan.Oriscope 1.0

// A plain window over the dialog's presenters: folders with their captures, filter, sort, view and API,
// and the selected capture's metadata with its actions.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Oriscope"

    OpenFilePresenter {
        id: dialog
        objectName: "dialog"
    }

    property var folders: dialog.directoryList
    property var selected: folders.selectedFile
    property bool tiles: folders.viewModeCombo.currentValue === 1

    component Combo: ComboBox {
        property var presenter
        model: presenter
        textRole: "name"
        currentIndex: presenter.currentIndex
        onActivated: presenter.currentIndex = index
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            TextField {
                Layout.fillWidth: true
                placeholderText: "Filter"
                text: folders.filterText
                onTextEdited: folders.filterText = text
            }
            Label { text: "Sort" }
            Combo { presenter: folders.sortByCombo }
            Label { text: "View" }
            Combo { presenter: folders.viewModeCombo }
            Label { text: "API" }
            Combo { presenter: folders.apiNamesCombo }
            CheckBox {
                text: "Current folder only"
                checked: dialog.showCurrentDirOnly
                onToggled: dialog.showCurrentDirOnly = checked
            }
            BusyIndicator { running: folders.isLoading; implicitHeight: 32 }
        }
    }

    SplitView {
        anchors.fill: parent

        ListView {
            id: folderView
            SplitView.fillWidth: true
            clip: true
            model: folders
            spacing: 12
            delegate: Column {
                width: folderView.width
                spacing: 4
                property var files: model.fileList
                Label {
                    text: (model.isCurrent ? "\u25B6 " : "") + model.path + "  (" + (files ? files.count : 0) + ")"
                    font.bold: true
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: files
                        delegate: Rectangle {
                            width: tiles ? 320 : 168
                            height: tiles ? 64 : 132
                            color: files && files.selectedIndex === index ? "#cfe3ff" : (model.isMarkedForDelete ? "#ffd6d6" : "#f2f2f2")
                            border.color: model.isCompatible ? "#bbbbbb" : "#d04040"
                            GridLayout {
                                anchors.fill: parent
                                anchors.margins: 4
                                flow: tiles ? GridLayout.LeftToRight : GridLayout.TopToBottom
                                Image {
                                    source: model.imageSource
                                    fillMode: Image.PreserveAspectFit
                                    Layout.preferredWidth: tiles ? 96 : 160
                                    Layout.preferredHeight: tiles ? 56 : 90
                                }
                                Label {
                                    text: (model.isPinned ? "\u2605 " : "") + model.fileName + "\n" + model.formattedApiName
                                    elide: Text.ElideMiddle
                                    Layout.fillWidth: true
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: files.getItem(index).selectFile()
                                onDoubleClicked: files.getItem(index).openFile()
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            SplitView.preferredWidth: 360
            Label { text: selected ? selected.fileName : "No capture selected"; font.bold: true }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: folders.selectedFileMetadata
                delegate: RowLayout {
                    width: ListView.view.width
                    Label { text: model.name; Layout.preferredWidth: 110; font.bold: true }
                    TextField {
                        Layout.fillWidth: true
                        text: model.value
                        readOnly: model.isReadOnly
                        // The name row renames the capture.
                        onAccepted: folders.selectedFileMetadata.getItem(index).requestValueChange(text)
                    }
                }
            }
            // Wraps, so the actions stay in view however narrow the pane is.
            Flow {
                Layout.fillWidth: true
                spacing: 4
                enabled: selected !== null
                CheckBox {
                    text: "Pin"
                    checked: selected ? selected.isPinned : false
                    onToggled: selected.isPinned = checked
                }
                CheckBox {
                    text: "Mark"
                    checked: selected ? selected.isMarkedForDelete : false
                    onToggled: selected.isMarkedForDelete = checked
                }
                Button { text: "Delete"; onClicked: selected.deleteFile() }
                Button { text: "Show"; onClicked: dialog.openFileFolder() }
                Button { text: "Open"; enabled: dialog.canOpenFile; onClicked: selected.openFile() }
            }
        }
    }
}
