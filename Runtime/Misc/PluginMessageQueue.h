#pragma once

// Messages native plug-ins send to game objects: the method to call on every
// script of the named game object, with a text argument. Plug-ins send from
// any thread; the player loop delivers once per frame on the main thread.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

class GameObject;

// A private copy of the characters and a terminating zero; null when empty.
struct PluginString
{
    uint32_t length = 0;
    char* chars = nullptr;

    PluginString() = default;
    PluginString(const char* text, size_t length);
    PluginString(const PluginString& other) : PluginString(other.chars, other.length) {}
    PluginString& operator=(const PluginString& other);
    ~PluginString();

    // Never null: the empty text for an empty string.
    const char* CStr() const { return chars != nullptr ? chars : ""; }
};

enum PluginMessageArgumentKind : uint32_t
{
    kPluginArgumentNone = 1,
    kPluginArgumentInteger = 2,
    kPluginArgumentFloat = 3,
    kPluginArgumentString = 4,
    kPluginArgumentArray = 5,
};

struct PluginMessageArgument
{
    uint32_t kind = kPluginArgumentNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    PluginString text;
    uint32_t elementCount = 0;
    PluginMessageArgument* elements = nullptr;

    PluginMessageArgument() = default;
    PluginMessageArgument(const PluginMessageArgument& other);
    PluginMessageArgument& operator=(const PluginMessageArgument& other);
    ~PluginMessageArgument();

    // Makes this an array of count new elements (each kind 1).
    void MakeArray(uint32_t count);
};

struct PluginMessage
{
    PluginString objectName;
    PluginString methodName;
    PluginMessageArgument argument;
};

class PluginMessageQueue
{
public:
    void Append(const PluginMessage& message);
    size_t GetCount();

private:
    friend void DeliverPluginMessages(PluginMessageQueue& queue);
    Mutex m_Mutex;
    dynamic_array<PluginMessage> m_Messages{kMemDefault};
    // m_Messages.size(), changed under the lock: a frame with no message
    // takes no lock.
    std::atomic<size_t> m_Count{0};
};

// The queue of the process, made on first use and kept for good.
PluginMessageQueue& GetPluginMessageQueue();

// Any thread. A null name is the empty name; a null text the empty text.
void SendMessageFromPlugin(const char* objectName, const char* methodName, const char* message);

// Main thread, once per frame: every queued message, in arrival order, also
// those queued on this thread meanwhile; then the queue is empty.
void DeliverPluginMessages(PluginMessageQueue& queue);

// The managed value of an argument; null past 10 levels of nesting.
ScriptingObjectPtr ConvertPluginArgument(const PluginMessageArgument& argument);

// How a message reaches a game object's scripts; whether some script had the
// method. The scripting side installs it at start-up; while it is empty no
// script receives messages.
typedef bool (*PluginScriptMessageSender)(GameObject& gameObject, const char* methodName, const ScriptingObjectPtr& argument);
void SetPluginScriptMessageSender(PluginScriptMessageSender sender);
