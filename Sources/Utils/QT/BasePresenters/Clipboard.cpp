/*
 * Reads and writes the system clipboard through the running GUI application; without one, a read
 * gives an empty string and a write is dropped.
 */
#include "Utils/QT/BasePresenters/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace
{
QClipboard* SystemClipboard()
{
    // QGuiApplication::clipboard() needs a GUI application, so a plain QCoreApplication, or no
    // application, gives null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}
} // namespace

Clipboard::Clipboard(QObject* parent) : QObject(parent) {}

Clipboard::~Clipboard() = default;

QString Clipboard::text() const
{
    QClipboard* clipboard = SystemClipboard();
    return clipboard != nullptr ? clipboard->text(QClipboard::Clipboard) : QString();
}

void Clipboard::setText(const QString& text)
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}
