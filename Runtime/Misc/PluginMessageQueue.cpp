/*
 * Carries messages from native plug-ins to the scripts of game objects. A send copies the three
 * texts into a record and appends it under the queue's mutex; the main thread's delivery pass then
 * resolves each object path, converts the argument to a managed value and hands both to the
 * installed sender function. Records own deep copies of their texts and array elements, so a
 * plug-in may free its buffers as soon as the send returns. The atomic count mirrors the array's
 * size, which lets an idle frame return before it locks.
 */
#include "Runtime/Misc/PluginMessageQueue.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"

namespace
{
    std::atomic<PluginScriptMessageSender> s_Sender{nullptr};
    // Conversion runs only during delivery, on the main thread, under the
    // queue's lock.
    int32_t s_ConversionDepth = 0;

    // Raw labelled memory plus placement new, so it has to be released through DeleteElements. A
    // count of 0 gives null, which DeleteElements accepts.
    PluginMessageArgument* NewElements(uint32_t count)
    {
        if (count == 0)
            return nullptr;
        void* memory = AllocateWithLabel(sizeof(PluginMessageArgument) * count, kMemDefault, alignof(PluginMessageArgument));
        PluginMessageArgument* elements = static_cast<PluginMessageArgument*>(memory);
        for (uint32_t i = 0; i < count; ++i)
            new (elements + i) PluginMessageArgument();
        return elements;
    }

    // The count must be the one the array was made with, since it decides how many destructors
    // run. Each destructor calls back here for its own elements, so a nested array goes with its
    // parent.
    void DeleteElements(PluginMessageArgument* elements, uint32_t count)
    {
        if (elements == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
            elements[i].~PluginMessageArgument();
        FreeWithLabel(elements, kMemDefault);
    }
}

PluginString::PluginString(const char* text, size_t textLength)
{
    // Empty input keeps the defaults, length 0 and null chars, and allocates nothing.
    if (text == nullptr || textLength == 0)
        return;
    length = (uint32_t)textLength;
    // The extra byte holds the terminator, which length leaves out: "abc" has length 3 and takes 4
    // bytes.
    chars = static_cast<char*>(AllocateWithLabel(textLength + 1, kMemString, 1));
    std::memcpy(chars, text, textLength);
    chars[textLength] = '\0';
}

PluginString& PluginString::operator=(const PluginString& other)
{
    if (this != &other)
    {
        // The copy allocates before this object changes; after the swaps its destructor frees the
        // old characters.
        PluginString copy(other);
        std::swap(length, copy.length);
        std::swap(chars, copy.chars);
    }
    return *this;
}

PluginString::~PluginString()
{
    if (chars != nullptr)
        FreeWithLabel(chars, kMemString);
}

PluginMessageArgument::PluginMessageArgument(const PluginMessageArgument& other)
    : kind(other.kind)
    , intValue(other.intValue)
    , floatValue(other.floatValue)
    , text(other.text)
    , elementCount(other.elementCount)
    , elements(NewElements(other.elementCount))
{
    // Element assignment copies nested arrays in turn, so the two trees share no memory.
    for (uint32_t i = 0; i < elementCount; ++i)
        elements[i] = other.elements[i];
}

PluginMessageArgument& PluginMessageArgument::operator=(const PluginMessageArgument& other)
{
    if (this == &other)
        return *this;
    PluginMessageArgument* copies = NewElements(other.elementCount);
    for (uint32_t i = 0; i < other.elementCount; ++i)
        copies[i] = other.elements[i];
    DeleteElements(elements, elementCount);
    kind = other.kind;
    intValue = other.intValue;
    floatValue = other.floatValue;
    text = other.text;
    elementCount = other.elementCount;
    elements = copies;
    return *this;
}

PluginMessageArgument::~PluginMessageArgument()
{
    DeleteElements(elements, elementCount);
}

// Drops the previous elements but leaves intValue, floatValue and text as they were. With count 0
// the kind is still array and elements is null.
void PluginMessageArgument::MakeArray(uint32_t count)
{
    DeleteElements(elements, elementCount);
    kind = kPluginArgumentArray;
    elementCount = count;
    elements = NewElements(count);
}

void PluginMessageQueue::Append(const PluginMessage& message)
{
    ScopedMutexLock lock(m_Mutex);
    m_Messages.emplace_back(message);
    // Stored while the lock is held, so two appends cannot publish their sizes in the wrong order.
    m_Count.store(m_Messages.size(), std::memory_order_release);
}

// During a delivery pass this still includes messages already delivered, because they are removed
// only after the loop.
size_t PluginMessageQueue::GetCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Messages.size();
}

PluginMessageQueue& GetPluginMessageQueue()
{
    // Plug-ins may send from any thread before the first frame; the queue
    // is never destroyed, so a late sender never finds it gone.
    static PluginMessageQueue* s_Queue = new (AllocateWithLabel(sizeof(PluginMessageQueue), kMemDefault, alignof(PluginMessageQueue)))
        PluginMessageQueue();
    return *s_Queue;
}

void SendMessageFromPlugin(const char* objectName, const char* methodName, const char* message)
{
    PluginMessage record;
    record.objectName = PluginString(objectName, objectName != nullptr ? std::strlen(objectName) : 0);
    record.methodName = PluginString(methodName, methodName != nullptr ? std::strlen(methodName) : 0);
    // For this kind the conversion reads just the text; the two numbers are not used.
    record.argument.kind = kPluginArgumentString;
    record.argument.intValue = -1;
    record.argument.floatValue = -1.0f;
    // A null text is the empty text: no length taken of it.
    record.argument.text = PluginString(message, message != nullptr ? std::strlen(message) : 0);
    GetPluginMessageQueue().Append(record);
}

ScriptingObjectPtr ConvertPluginArgument(const PluginMessageArgument& argument)
{
    // Counts the nesting through construction and destruction, so each return path below, early
    // ones included, restores the depth.
    struct Depth
    {
        Depth() { ++s_ConversionDepth; }
        ~Depth() { --s_ConversionDepth; }
    } depth;
    // The outermost value runs at depth 1. In a chain of nested arrays the values at depth 10 are
    // still converted, and those at depth 11 become null inside their parent.
    if (s_ConversionDepth > 10)
        return nullptr;
    switch (argument.kind)
    {
        case kPluginArgumentInteger:
            return mrt::New<mrt::Box<int32_t>>(argument.intValue);
        case kPluginArgumentFloat:
            return mrt::New<mrt::Box<float>>(argument.floatValue);
        case kPluginArgumentString:
            return ScriptingStringNewWithLength(argument.text.CStr(), argument.text.length);
        case kPluginArgumentArray:
        {
            // The slots hold object references, so numbers are boxed and one array can mix kinds.
            ScriptingArrayPtr array = ScriptingArrayNew(mrt::TypeOf<mrt::Object>::Get(), (int32_t)sizeof(void*), (int32_t)argument.elementCount);
            if (!array)
                return nullptr;
            for (uint32_t i = 0; i < argument.elementCount; ++i)
            {
                ScriptingObjectPtr element = ConvertPluginArgument(argument.elements[i]);
                ScriptingArraySetReference(array.Get(), (int32_t)i, element.Get());
            }
            return array;
        }
        default:
            return nullptr;
    }
}

void DeliverPluginMessages(PluginMessageQueue& queue)
{
    // A message sent on another thread meanwhile goes out in the next
    // frame, as it would had this pass taken the lock first.
    if (queue.m_Count.load(std::memory_order_acquire) == 0)
        return;
    // Held for the whole pass, script calls included: senders on other threads wait until it ends,
    // while a receiver that sends from this thread locks the mutex again as its owner.
    ScopedMutexLock lock(queue.m_Mutex);
    // The length is read again before every message: a receiver on this
    // thread may send more, and they go out in the same pass.
    for (size_t i = 0; i < queue.m_Messages.size(); ++i)
    {
        // The characters stay where they are while the array may grow, so
        // the names outlive the call.
        const char* objectName = queue.m_Messages[i].objectName.CStr();
        const char* methodName = queue.m_Messages[i].methodName.CStr();
        Transform* found = FindGameObjectByPath(objectName);
        GameObject* gameObject = found != nullptr ? found->GetGameObjectPtr() : nullptr;
        // A message whose object is missing is logged and dropped; it is not kept for a later
        // frame.
        if (gameObject == nullptr)
        {
            PrintConsole("SendMessage: object %s not found!\n", objectName);
            continue;
        }
        const ScriptingObjectPtr argument = ConvertPluginArgument(queue.m_Messages[i].argument);
        // Loaded afresh for each message, so a sender installed by a receiver applies from the
        // next message on.
        const PluginScriptMessageSender sender = s_Sender.load(std::memory_order_acquire);
        const bool received = sender != nullptr && sender(*gameObject, methodName, argument);
        // Also reached when no sender is installed, so this text does not prove that the object
        // lacks the method.
        if (!received)
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
    }
    // Nothing is removed before this point, which keeps the loop's indices valid while receivers
    // append.
    while (!queue.m_Messages.empty())
        queue.m_Messages.pop_back();
    // Reset before the lock is released; otherwise an append could slip in between and have its
    // count overwritten with 0, hiding the message from the next frame's early return.
    queue.m_Count.store(0, std::memory_order_release);
}

void SetPluginScriptMessageSender(PluginScriptMessageSender sender)
{
    s_Sender.store(sender, std::memory_order_release);
}
