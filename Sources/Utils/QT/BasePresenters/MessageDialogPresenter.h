#pragma once

// A message box for QML: icon, text, a row of buttons, a default and an escape button. A click hides the
// dialog and reports the button's code to every subscribed callback; the callback subscribed for the
// current showing (the pending one) hears that one click only. The application fills and shows the dialog.

#include "Utils/QT/BasePresenters/BaseListModel.h"
#include "Utils/Utils/Emitter.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace ZOV
{
class IMessageDialogCallback
{
public:
    virtual void OnButtonClicked(uint32_t code) = 0;
    virtual ~IMessageDialogCallback() = default;
};

class MessageDialogPresenter;

class MessageDialogButton : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(uint code READ code CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    // The dialog is not owned; it owns the buttons' model.
    MessageDialogButton(uint32_t code, QString label, MessageDialogPresenter* dialog);

    uint code() const { return m_code; }
    QString label() const { return m_label; }

    Q_INVOKABLE void click();

private:
    const uint32_t m_code;
    const QString m_label;
    MessageDialogPresenter* const m_p_dialog;
};

class MessageDialogPresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(IconType icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(ZOV::BaseListModel* buttons READ buttons CONSTANT)
    Q_PROPERTY(uint defaultButtonIndex READ defaultButtonIndex NOTIFY defaultButtonIndexChanged)
    Q_PROPERTY(uint escapeButtonIndex READ escapeButtonIndex NOTIFY escapeButtonIndexChanged)

public:
    enum IconType
    {
        CriticalError = 0,
        Error = 1,
        Warning = 2,
        Notification = 3,
        LoadingIndicator = 4
    };
    Q_ENUM(IconType)

    explicit MessageDialogPresenter(QObject* parent = nullptr);
    ~MessageDialogPresenter() override;

    bool visible() const { return m_visible; }
    IconType icon() const { return m_icon; }
    QString message() const { return m_message; }
    BaseListModel* buttons() { return &m_buttons; }
    uint defaultButtonIndex() const { return m_default_button_index; }
    uint escapeButtonIndex() const { return m_escape_button_index; }

    // Receivers subscribed here hear every click until they leave.
    EmitterBase<IMessageDialogCallback>& Callbacks() { return m_callbacks; }

    void OnButtonClicked(uint32_t code);

signals:
    void visibleChanged(bool visible);
    void iconChanged(ZOV::MessageDialogPresenter::IconType icon);
    void messageChanged(QString message);
    void defaultButtonIndexChanged(uint defaultButtonIndex);
    void escapeButtonIndexChanged(uint defaultButtonIndex);

protected:
    // What the application's showing sets; it emits the change signals itself.
    Emitter<IMessageDialogCallback> m_callbacks;
    bool m_visible = false;
    IconType m_icon = Notification;
    QString m_message;
    BaseListModel m_buttons;
    uint32_t m_default_button_index = 0;
    uint32_t m_escape_button_index = 0;
    // The receiver subscribed for the current showing; it goes null by itself when the receiver dies.
    WeakHandle<IReceiver<IMessageDialogCallback>> m_pending_callback;
};
} // namespace ZOV
