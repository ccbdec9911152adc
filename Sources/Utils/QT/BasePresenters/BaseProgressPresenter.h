#pragma once

// One progress indicator for QML: whether it is shown, its fraction and its title, and a cancel action. A
// subclass ties it to the work it measures and decides what cancelling means.

#include <QObject>
#include <QString>

class BaseProgressPresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isProgressActive READ isProgressActive NOTIFY isProgressActiveChanged)
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressName READ progressName NOTIFY progressNameChanged)

public:
    explicit BaseProgressPresenter(QObject* parent = nullptr);
    ~BaseProgressPresenter() override;

    virtual float progress() const;
    virtual QString progressName() const;
    virtual bool isProgressActive() const;
    virtual void SetProgress(float value);
    virtual void SetProgressName(const QString& name);
    virtual void SetProgressActive(bool active);
    Q_INVOKABLE virtual void CancelProgress();

signals:
    void progressChanged(float progress);
    void isProgressActiveChanged(bool active);
    void progressNameChanged(QString name);

private:
    bool m_active = false;
    QString m_progress_name;
    float m_progress = 0.0f;
};

namespace ZOV
{
// The capture-file dialog names the class within its namespace.
using BaseProgressPresenter = ::BaseProgressPresenter;
} // namespace ZOV
