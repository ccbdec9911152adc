/*
 * Stores the progress state and emits a change signal after each store, so a slot that reads the
 * property back sees the new value. Only SetProgress filters out unchanged values.
 */
#include "Utils/QT/BasePresenters/BaseProgressPresenter.h"

#include <QtGlobal>

BaseProgressPresenter::BaseProgressPresenter(QObject* parent) : QObject(parent) {}

BaseProgressPresenter::~BaseProgressPresenter() = default;

float BaseProgressPresenter::progress() const
{
    return m_progress;
}

QString BaseProgressPresenter::progressName() const
{
    return m_progress_name;
}

bool BaseProgressPresenter::isProgressActive() const
{
    return m_active;
}

void BaseProgressPresenter::SetProgress(float value)
{
    // The comparison is relative, so 0 matches nothing but 0; cancelling at 0 sends no
    // progressChanged.
    if (qFuzzyCompare(m_progress, value))
        return;
    m_progress = value;
    emit progressChanged(value);
}

void BaseProgressPresenter::SetProgressName(const QString& name)
{
    m_progress_name = name;
    emit progressNameChanged(name);
}

void BaseProgressPresenter::SetProgressActive(bool active)
{
    m_active = active;
    emit isProgressActiveChanged(active);
}

void BaseProgressPresenter::CancelProgress()
{
    SetProgress(0.0f);
    SetProgressActive(false);
}
