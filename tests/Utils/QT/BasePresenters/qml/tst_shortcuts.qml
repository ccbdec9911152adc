import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "Shortcuts"

    Repeater {
        id: rows
        model: shortcuts
        Item {
            property string action: model.actionName
            property string keys: model.keysName
            property bool editing: model.isEditing
            function edit(on) { model.isEditing = on }
        }
    }

    function test_editing() {
        compare(rows.count, 3)
        rows.itemAt(0).edit(true)
        verify(rows.itemAt(0).editing)
        compare(editor.entries, ["Begin 0"])
        shortcuts.getItem(2).isEditing = true
        verify(!rows.itemAt(0).editing)
        verify(rows.itemAt(2).editing)
        compare(editor.entries, ["Begin 0", "End 0 cancel", "End 0 cancel", "Begin 2"])
        shortcuts.completeEditing()
        compare(editor.entries[4], "End 2 accept")
        shortcuts.filter = "view"
        compare(shortcuts.filter, "view")
        compare(rows.count, 1)
        compare(rows.itemAt(0).keys, "F5")
        shortcuts.cancelEditing()
        compare(editor.entries[5], "End 2 cancel")
    }
}
