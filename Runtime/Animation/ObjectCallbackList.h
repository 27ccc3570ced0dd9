#pragma once

// Change and destruction callbacks of animation assets. An asset embeds an
// ObjectCallbackList; each dependant embeds one ObjectCallbackRegistration
// and is told through it when the asset changes (argument 0) or goes away
// (argument 1). Notification runs over a copy of the list, so a callback may
// release its own or another registration while the list is being told.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class ObjectCallbackList;

typedef void (*ObjectCallbackFunction)(void* userData, int32_t argument);

struct ObjectCallbackRegistration
{
    ObjectCallbackList* owner = nullptr;
    void* userData = nullptr;
    ObjectCallbackFunction callback = nullptr;

    void Clear();
    // Leaves the owner's list (the first matching entry); the fields stay.
    void Release();
    // Takes over another record's registration. The same record, or one of
    // the same owner and user data, changes nothing.
    void Assign(const ObjectCallbackRegistration& other);
    void Invoke(int32_t argument) const;
};

class ObjectCallbackList
{
public:
    ObjectCallbackList();
    ~ObjectCallbackList();
    ObjectCallbackList(const ObjectCallbackList&) = delete;
    ObjectCallbackList& operator=(const ObjectCallbackList&) = delete;

    // Registers the record in this list (its fields set), as Assign would.
    void Register(ObjectCallbackRegistration& registration, void* userData, ObjectCallbackFunction callback);
    void NotifyAll(int32_t argument);
    // Empties the list first, then tells every former registration 1 and
    // leaves it cleared, so releasing it later does nothing.
    void NotifyAndDetachAll();
    void Destroy();

    size_t GetCount() const { return m_Registrations.size(); }
    ObjectCallbackRegistration* GetRegistration(size_t index) const { return m_Registrations[index]; }

private:
    friend struct ObjectCallbackRegistration;
    dynamic_array<ObjectCallbackRegistration*> m_Registrations;
};
