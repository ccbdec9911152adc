#pragma once

// A queue of messages for QML with a current one whose title, text and type the view shows. Texts reach
// QML HTML-escaped, line breaks as "<br>", so a message's own markup is never interpreted. The message
// store is the application's subclass's.

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <string>

struct MessageRecord
{
    std::string title;
    // May hold line breaks.
    std::string message;
    // A MessagesPresenter::MessageType value.
    int32_t type = -1;
    bool hasAdditionalInfo = false;
    bool dontShowAgainEnabled = false;
};

class MessagesPresenter : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged)
    Q_PROPERTY(QString message READ message NOTIFY selectionChanged)
    Q_PROPERTY(MessageType type READ type NOTIFY selectionChanged)
    Q_PROPERTY(bool hasAdditionalInfo READ hasAdditionalInfo NOTIFY selectionChanged)
    Q_PROPERTY(bool dontShowAgainEnabled READ dontShowAgainEnabled NOTIFY selectionChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY selectionChanged)

public:
    enum Roles
    {
        TitleRole = 257,
        MessageRole = 258,
        TypeRole = 259
    };
    Q_ENUM(Roles)

    enum MessageType
    {
        Unknown = -1,
        Info = 0,
        Warning = 1,
        Error = 2,
        Count = 3
    };
    Q_ENUM(MessageType)

    explicit MessagesPresenter(QObject* parent = nullptr);
    ~MessagesPresenter() override;

    Q_INVOKABLE virtual void removeCurrentMessage() = 0;
    Q_INVOKABLE virtual void removeCurrentMessageAndDoNotShowAgain() = 0;
    virtual int count() const = 0;
    virtual MessageRecord CurrentMessage() const = 0;
    virtual MessageRecord MessageAt(unsigned index) const = 0;

    QString title() const;
    QString message() const;
    // A type outside the table reads as Unknown.
    MessageType type() const;
    bool hasAdditionalInfo() const;
    bool dontShowAgainEnabled() const;
    int currentIndex() const { return m_current_index; }
    void setCurrentIndex(int index);

    // The message text at index, escaped as message is; empty past the last message.
    Q_INVOKABLE QString getMessageAt(uint index) const;

signals:
    void countChanged(int count);
    void selectionChanged(int currentIndex);

protected:
    int32_t m_current_index = 0;
};
