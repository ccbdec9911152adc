import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "Table"

    Repeater {
        id: rows
        model: table
        Item { property string recordName: model.name; property int recordSize: model.size }
    }
    Repeater {
        id: columns
        model: table.layoutSettings
        // The layout's models are read-only: a delegate binds to the column item itself for its live values.
        Item { property string columnRole: model.role; property int columnWidth: model.modelData.width }
    }

    function names() {
        var list = []
        for (var i = 0; i < rows.count; ++i)
            list.push(rows.itemAt(i).recordName)
        return list
    }

    function test_filterSortAndSelect() {
        compare(names(), ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot"])
        table.filterText = "a"
        compare(table.filterText, "a")
        compare(names(), ["alpha", "bravo", "charlie", "delta"])
        table.select(2)
        compare(table.selectedIndex, 2)
        compare(table.hoveredIndex, 2)
        table.layoutSettings.toggleSorting("size")
        compare(names(), ["alpha", "bravo", "delta", "charlie"])
        compare(table.selectedIndex, 3)
        table.hoveredIndex = 1
        compare(table.hoveredIndex, 1)
        table.select(-1)
        compare(table.selectedIndex, -1)
        compare(table.hoveredIndex, -1)
    }

    function test_layout() {
        table.filterText = ""
        var layout = table.layoutSettings
        compare(columns.count, 3)
        compare(columns.itemAt(0).columnRole, "name")
        compare(columns.itemAt(1).columnWidth, 50)
        layout.getItem(1).width = 64
        compare(columns.itemAt(1).columnWidth, 64)
        layout.getItem(0).height = 22
        compare(layout.maxRowHeight, 22)
        layout.reorderLayout(["note", "size", "name"])
        compare(columns.itemAt(0).columnRole, "note")
        compare(layout.sortedByTitle.getItem(0).title, "Name")
        layout.sortingRole = "name"
        layout.sortingOrder = false
        compare(names()[0], "foxtrot")
        table.resetLayout()
        compare(columns.itemAt(0).columnRole, "name")
        compare(layout.sortingOrder, true)
        compare(table.settingsColumnItem.width, 15)
        compare(table.settingsColumnItem.title, "Settings")
        verify(layout.hasDisplayedColumns)
    }
}
