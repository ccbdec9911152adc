#include "Utils/QT/BasePresenters/MessageDialogPresenter.h"

#include <QPointer>

#include <utility>

namespace ZOV
{
MessageDialogButton::MessageDialogButton(uint32_t code, QString label, MessageDialogPresenter* dialog)
    : m_code(code), m_label(std::move(label)), m_p_dialog(dialog)
{
}

void MessageDialogButton::click()
{
    // Held: the click may destroy the dialog, and with it the model that holds this button.
    const std::shared_ptr<BaseListItem> self = weak_from_this().lock();
    if (m_p_dialog != nullptr)
        m_p_dialog->OnButtonClicked(m_code);
}

MessageDialogPresenter::MessageDialogPresenter(QObject* parent) : QObject(parent), m_buttons(nullptr, true)
{
    m_buttons.InitRoles(MessageDialogButton::staticMetaObject);
}

MessageDialogPresenter::~MessageDialogPresenter() = default;

void MessageDialogPresenter::OnButtonClicked(uint32_t code)
{
    const QPointer<MessageDialogPresenter> alive(this);
    if (m_visible)
    {
        m_visible = false;
        emit visibleChanged(false);
        if (!alive)
            return;
    }
    // Taken before the emission: a receiver may subscribe the callback of the next showing meanwhile.
    WeakHandle<IReceiver<IMessageDialogCallback>> pending(std::move(m_pending_callback));
    if (!m_callbacks.Emit(&IMessageDialogCallback::OnButtonClicked, code))
        return; // the dialog was destroyed by a receiver
    m_callbacks.RemoveReceiver(pending.Get());
}
} // namespace ZOV
