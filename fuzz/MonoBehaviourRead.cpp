// Reads damaged bytes into a script component: its behaviour fields, script
// reference and name. A name length that does not fit the bytes left is
// refused, and a script reference that names nothing leaves no instance.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts the engine on the first input; it stays up while the fuzzer runs.
    StartProgramEngine();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(buffer.data(), data, size);
    MonoBehaviour* behaviour = CreateObjectOfType<MonoBehaviour>(kMemBaseObject);
    ReadObjectFromBuffer(*behaviour, buffer, 0);
    DestroySingleObject(behaviour);
    return 0;
}
