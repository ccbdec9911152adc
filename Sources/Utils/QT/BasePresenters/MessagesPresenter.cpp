/*
 * Turns the records a subclass supplies through CurrentMessage and MessageAt into values for the
 * view. Nothing is cached: each getter fetches the record again, and selectionChanged tells the
 * view to reread them.
 */
#include "Utils/QT/BasePresenters/MessagesPresenter.h"

namespace
{
QString Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// Rich text: escaped, with the line breaks kept.
QString EscapedMessage(const std::string& text)
{
    // Escaping comes first; the other way round it would escape the inserted break tags too.
    return Escaped(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}
} // namespace

MessagesPresenter::MessagesPresenter(QObject* parent) : QAbstractListModel(parent) {}

MessagesPresenter::~MessagesPresenter() = default;

QString MessagesPresenter::title() const
{
    return Escaped(CurrentMessage().title);
}

QString MessagesPresenter::message() const
{
    return EscapedMessage(CurrentMessage().message);
}

MessagesPresenter::MessageType MessagesPresenter::type() const
{
    switch (CurrentMessage().type)
    {
    case Info:
        return Info;
    case Warning:
        return Warning;
    case Error:
        return Error;
    default:
        return Unknown;
    }
}

bool MessagesPresenter::hasAdditionalInfo() const
{
    return CurrentMessage().hasAdditionalInfo;
}

bool MessagesPresenter::dontShowAgainEnabled() const
{
    return CurrentMessage().dontShowAgainEnabled;
}

void MessagesPresenter::setCurrentIndex(int index)
{
    m_current_index = index;
    // Emitted even for an unchanged index, so setting it again refreshes the view.
    emit selectionChanged(index);
}

QString MessagesPresenter::getMessageAt(uint index) const
{
    const int n = count();
    // A count of zero or less is caught before the cast, which would turn a negative one into a
    // huge limit.
    if (n <= 0 || index >= static_cast<uint>(n))
        return QString();
    return EscapedMessage(MessageAt(index).message);
}
