/*
 * Holds the suggestion texts as a Qt list model and tracks whether they are shown. Hiding changes
 * the flag and notifies the views, while a choice is passed on as a signal.
 */
#include "Utils/QT/BasePresenters/AutocompletedTextPresenter.h"

namespace ZOV
{
SuggestionListModel::SuggestionListModel(QObject* parent) : QAbstractListModel(parent) {}

SuggestionListModel::~SuggestionListModel() = default;

int SuggestionListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : m_suggestions.size();
}

QVariant SuggestionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_suggestions.size() || role != Qt::DisplayRole)
        return {};
    return m_suggestions[index.row()];
}

void SuggestionListModel::SetSuggestions(const QStringList& suggestions)
{
    // The list must change between the two reset calls, so that attached views drop their old
    // indexes and read the rows again.
    beginResetModel();
    m_suggestions = suggestions;
    endResetModel();
}

AutocompletedTextPresenter::AutocompletedTextPresenter(QObject* parent) : QObject(parent) {}

AutocompletedTextPresenter::~AutocompletedTextPresenter() = default;

void AutocompletedTextPresenter::hideSuggestions()
{
    // The signal is sent on a real change only; hiding twice notifies once.
    if (!m_suggestions_visible)
        return;
    m_suggestions_visible = false;
    emit suggestionsVisibleChanged(false);
}

void AutocompletedTextPresenter::selectSuggestion(const QString& suggestion)
{
    emit suggestionSelected(suggestion);
}
} // namespace ZOV
