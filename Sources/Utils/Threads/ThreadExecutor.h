#pragma once

// The thread-executor interfaces: meta-object interfaces only, for code that runs tasks on a Qt thread.

#include <QObject>
#include <QThread>

class GExecutorThread : public QThread
{
    Q_OBJECT

signals:
    void OnComplete();
};

class IThreadExecutor : public QObject
{
    Q_OBJECT

public slots:
    virtual void OnComplete() = 0;
};

class IThreadTask : public QObject
{
    Q_OBJECT

signals:
    void OnTaskComplete(const IThreadTask* task);
};

class IThreadTaskCallback : public QObject
{
    Q_OBJECT

public slots:
    virtual void OnThreadTaskComplete(const IThreadTask* task) = 0;
};
