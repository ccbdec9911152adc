#pragma once

// The system clipboard's text (not the selection) as a QML property. A write emits nothing: textChanged
// is the application's to emit.

#include <QObject>
#include <QString>

class Clipboard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit Clipboard(QObject* parent = nullptr);
    ~Clipboard() override;

    // Empty without a GUI application.
    QString text() const;
    void setText(const QString& text);

signals:
    void textChanged();
};
