// Sends arbitrary bytes as plug-in messages: object names, method names and
// texts (null, empty, invalid UTF-8, very long) from NUL-separated parts of
// the input, then delivers them. Every message must be delivered or reported
// exactly once, and the queue must end empty.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PluginMessageQueue.h"
#include "fuzz/FuzzParts.h"
#include "testing/ProgramEngine.h"

namespace
{
    size_t s_Delivered = 0;
    size_t s_Received = 0;
    size_t s_NotFound = 0;
    size_t s_NoReceiver = 0;

    // Counts the deliveries that reach a game object; "Known" has a receiver.
    bool CountDelivery(GameObject&, const char* methodName, const ScriptingObjectPtr&)
    {
        ++s_Delivered;
        const bool received = std::string_view(methodName) == "Known";
        s_Received += received ? 1 : 0;
        return received;
    }

    bool CountReport(int level, const char* format, va_list)
    {
        if (level != kLogOutputConsole)
            return false;
        const std::string_view text(format);
        if (text == "SendMessage: object %s not found!\n")
            ++s_NotFound;
        else if (text == "SendMessage: object %s does not have receiver for function %s!\n")
            ++s_NoReceiver;
        return false;
    }

    // A part beginning with 0x01 stands for a null pointer.
    const char* PartOrNull(const std::string& part) { return !part.empty() && part[0] == '\x01' ? nullptr : part.c_str(); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    static GameObject* s_Target = CreateGameObjectWithComponents("Target", "Transform", nullptr);
    (void)s_Target;
    SetPluginScriptMessageSender(&CountDelivery);
    SetLogOutputHook(&CountReport);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    size_t sent = 0;
    size_t found = 0;
    while (!rest.empty() && sent < 64)
    {
        const std::string object(FuzzParts::NextPart(rest));
        const std::string method(FuzzParts::NextPart(rest));
        const std::string text(FuzzParts::NextPart(rest));
        const char* objectName = PartOrNull(object);
        SendMessageFromPlugin(objectName, PartOrNull(method), PartOrNull(text));
        ++sent;
        if (objectName != nullptr && std::string_view(objectName) == "Target")
            ++found;
    }
    s_Delivered = s_Received = s_NotFound = s_NoReceiver = 0;
    DeliverPluginMessages(GetPluginMessageQueue());
    SetLogOutputHook(nullptr);
    SetPluginScriptMessageSender(nullptr);

    // Each message is either not found, or delivered and then received or
    // reported as without receiver; nothing stays queued.
    if (s_NotFound + s_Delivered != sent || s_Delivered - s_Received != s_NoReceiver || s_Delivered < found ||
        GetPluginMessageQueue().GetCount() != 0)
        std::abort();
    return 0;
}
