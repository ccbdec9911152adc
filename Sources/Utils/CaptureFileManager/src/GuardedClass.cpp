/*
 * Maintains the chain of running broadcasts, newest first: scopes link themselves in and out, and
 * the owner's destructor marks every linked guard dead.
 */
#include "Utils/CaptureFileManager/src/GuardedClass.h"

namespace gear_box
{
GuardedClass::~GuardedClass()
{
    for (Guard* guard = m_guards; guard != nullptr; guard = guard->next)
        guard->dead = true;
    m_guards = nullptr;
}

GuardedClass::BroadcastScope::BroadcastScope(GuardedClass& owner)
{
    m_guard.owner = &owner;
    m_guard.next = owner.m_guards;
    if (owner.m_guards != nullptr)
        owner.m_guards->prev = &m_guard;
    owner.m_guards = &m_guard;
}

GuardedClass::BroadcastScope::~BroadcastScope()
{
    if (m_guard.dead)
        return;
    if (m_guard.prev != nullptr)
        m_guard.prev->next = m_guard.next;
    if (m_guard.next != nullptr)
        m_guard.next->prev = m_guard.prev;
    GuardedClass& owner = *m_guard.owner;
    if (owner.m_guards == &m_guard)
        owner.m_guards = m_guard.next;
    // Runs after unlinking, so m_guards is still non-null here if an outer broadcast is running.
    // An exception escaping Compact would end the program, as this is a destructor.
    owner.Compact();
}
} // namespace gear_box
