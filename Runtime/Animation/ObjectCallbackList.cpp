/*
 * Links callback records and the lists that notify them: a record names its owner, and the owner's
 * list holds the record's address. Register fills a temporary record and hands it to Assign, which
 * does the linking. Since lists hold plain addresses, a record has to be released or detached
 * before its memory goes.
 */
#include "Runtime/Animation/ObjectCallbackList.h"

void ObjectCallbackRegistration::Clear()
{
    owner = nullptr;
    userData = nullptr;
    callback = nullptr;
}

void ObjectCallbackRegistration::Release()
{
    if (owner == nullptr)
        return;
    dynamic_array<ObjectCallbackRegistration*>& list = owner->m_Registrations;
    for (ObjectCallbackRegistration** it = list.begin(); it != list.end(); ++it)
        if (*it == this)
        {
            list.erase(it);
            return;
        }
}

void ObjectCallbackRegistration::Assign(const ObjectCallbackRegistration& other)
{
    if (&other == this || (other.owner == owner && other.userData == userData))
        return;
    // This has to precede the new owner: Release finds the old list through the field about to be
    // overwritten.
    Release();
    owner = other.owner;
    userData = other.userData;
    callback = other.callback;
    if (owner != nullptr)
        owner->m_Registrations.push_back(this);
}

void ObjectCallbackRegistration::Invoke(int32_t argument) const
{
    if (callback != nullptr)
        callback(userData, argument);
}

ObjectCallbackList::ObjectCallbackList() : m_Registrations(kMemAnimation) {}

ObjectCallbackList::~ObjectCallbackList()
{
    Destroy();
}

void ObjectCallbackList::Register(ObjectCallbackRegistration& registration, void* userData, ObjectCallbackFunction callback)
{
    // The temporary only carries the three fields; the address that enters the list is that of the
    // caller's record.
    ObjectCallbackRegistration source;
    source.owner = this;
    source.userData = userData;
    source.callback = callback;
    registration.Assign(source);
}

void ObjectCallbackList::NotifyAll(int32_t argument)
{
    // A record released by an earlier callback is still told, because the copy keeps it and
    // Release leaves its fields.
    dynamic_array<ObjectCallbackRegistration*> copy(m_Registrations, kMemTempAlloc);
    for (ObjectCallbackRegistration* registration : copy)
        registration->Invoke(argument);
}

void ObjectCallbackList::NotifyAndDetachAll()
{
    dynamic_array<ObjectCallbackRegistration*> copy(m_Registrations, kMemTempAlloc);
    // With the list already empty, a callback that calls Release finds no entry and changes
    // nothing.
    m_Registrations.clear_dealloc();
    for (ObjectCallbackRegistration* registration : copy)
    {
        registration->Invoke(1);
        // The list no longer holds it, so taking a cleared record's place
        // comes down to clearing it.
        registration->Clear();
    }
}

void ObjectCallbackList::Destroy()
{
    m_Registrations.clear_dealloc();
}
