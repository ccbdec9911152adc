#pragma once

// The suggestion list of a text field with auto-completion: the suggestions and whether they are shown.
// The application fills the list and shows it.

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>

namespace ZOV
{
// The suggestions, one text per row under the display role.
class SuggestionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit SuggestionListModel(QObject* parent = nullptr);
    ~SuggestionListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void SetSuggestions(const QStringList& suggestions);

private:
    QStringList m_suggestions;
};

class AutocompletedTextPresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ZOV::SuggestionListModel* suggestions READ suggestions CONSTANT)
    Q_PROPERTY(bool suggestionsVisible READ suggestionsVisible NOTIFY suggestionsVisibleChanged)

public:
    explicit AutocompletedTextPresenter(QObject* parent = nullptr);
    ~AutocompletedTextPresenter() override;

    SuggestionListModel* suggestions() { return &m_suggestions; }
    bool suggestionsVisible() const { return m_suggestions_visible; }

    Q_INVOKABLE void hideSuggestions();
    // Reports the choice; the list and its visibility stay as they are.
    Q_INVOKABLE void selectSuggestion(const QString& suggestion);

signals:
    void suggestionsVisibleChanged(bool visible);
    void suggestionSelected(QString suggestion);

protected:
    SuggestionListModel m_suggestions;
    bool m_suggestions_visible = false;
};
} // namespace ZOV
