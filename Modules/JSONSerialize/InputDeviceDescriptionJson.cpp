// The input devices' descriptions as scripts read them: compact JSON,
// written for the engine's input backend (Runtime/Input/NativeInputSystemBackend.h).

#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/NativeInputSystemBackend.h"

core::string InputDeviceDescriptionToJson(const InputDeviceDescriptor& descriptor)
{
    InputDeviceDescriptor d = descriptor;
    JsonWriteVisitor writer(0);
    writer.Transfer(d.interfaceName, "interface");
    writer.Transfer(d.type, "type");
    writer.Transfer(d.product, "product");
    writer.Transfer(d.manufacturer, "manufacturer");
    writer.Transfer(d.serial, "serial");
    writer.Transfer(d.version, "version");
    if (!d.capabilities.empty())
        writer.Transfer(d.capabilities, "capabilities");
    core::string text(kMemInput);
    writer.OutputToString(text, 0);
    return text;
}
