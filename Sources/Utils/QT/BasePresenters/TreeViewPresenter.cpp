/*
 * Builds a tree row from its moved-in name, values, type names and optional action, and runs that
 * action on request.
 */
#include "Utils/QT/BasePresenters/TreeViewPresenter.h"

#include "Utils/Logging/Log.h"

#include <utility>

TreeViewItem::TreeViewItem(ITreeData::Node node, QString name, QVariantList values, QStringList typeNames,
                           CVariant action)
    : ZOV::TreeListItem(node), m_name(std::move(name)), m_values(std::move(values)),
      m_type_names(std::move(typeNames)), m_action(std::move(action))
{
}

void TreeViewItem::action()
{
    if (!ZOV_CHECK(hasAction()))
        return;
    // Copied out: the action may replace or destroy this row.
    const ActionType callable = m_action.Get<ActionType>();
    // hasAction only compares the stored type, so the std::function inside may still be empty, and
    // calling it would throw.
    if (!ZOV_CHECK(callable.action))
        return;
    callable.action();
}
