// Reads damaged bytes into the MonoManager's lists, a MonoScript and a
// TextAsset: counts that do not fit the bytes left are refused and nothing
// reads past the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts the engine on the first input; it stays up while the fuzzer runs.
    StartProgramEngine();
    if (size == 0)
        return 0;
    // The first byte picks the object, the rest is its stored form.
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    Object* object = nullptr;
    switch (data[0] % 3)
    {
        case 0: object = CreateObjectOfType<MonoManager>(kMemBaseObject); break;
        case 1: object = CreateObjectOfType<MonoScript>(kMemBaseObject); break;
        default: object = CreateObjectOfType<TextAsset>(kMemBaseObject); break;
    }
    ReadObjectFromBuffer(*object, buffer, kIgnoreObjectLinks);
    DestroySingleObject(object);
    return 0;
}
