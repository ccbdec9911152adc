import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "Tree"

    Repeater {
        id: rows
        model: tree
        Item {
            property string label: model.name
            property int level: model.depth
            property bool open: model.isExpanded
        }
    }

    function labels() {
        var list = []
        for (var i = 0; i < rows.count; ++i)
            list.push(rows.itemAt(i).label + " " + rows.itemAt(i).level)
        return list
    }

    function test_expandAndCollapse() {
        compare(labels(), ["A 0", "B 0"])
        verify(tree.getItem(0).isExpandable)
        verify(!tree.getItem(1).isExpandable)
        tree.expand(0, true)
        compare(labels(), ["A 0", "A1 1", "A2 1", "B 0"])
        verify(rows.itemAt(0).open)
        verify(tree.getItem(1).isOpeningNode)
        verify(tree.getItem(2).isClosingNode)
        compare(tree.getItem(1).depthLinesVisibility, [true])
        tree.expand(1, true)
        compare(labels(), ["A 0", "A1 1", "A1a 2", "A2 1", "B 0"])
        compare(tree.getItem(2).depthLinesVisibility, [true, true])
        tree.expand(0, false)
        compare(labels(), ["A 0", "B 0"])
        tree.expandAll()
        compare(labels(), ["A 0", "A1 1", "A1a 2", "A2 1", "B 0"])
        tree.collapseAll()
        compare(tree.count, 2)
        compare(tree.getItem(0).typeNames, ["node"])
        verify(!tree.getItem(0).hasAction)
    }
}
