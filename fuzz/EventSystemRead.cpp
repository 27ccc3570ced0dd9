// Reads arbitrary bytes into the stored settings of the UI's event system
// and physics raycaster, with the binary read visitor or the type-tree read
// visitor (under the class's own tree or a stored tree taken from the
// input): no crash, no read past the buffer, no unbounded allocation.
//
// First byte: bit 0 the raycaster (else the event system), bit 1 type-tree
// read, bit 2 stored tree from the input, bits 3-4 its format. The rest is
// the stored object (after the tree).

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/PhysicsRaycaster.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace FuzzEventSystem
{
    void RegisterUiClasses() { VezozEngine::UI::RegisterEventSystemClasses(mrt::Registry::Get().AddAssembly("VezozEngine.UI.dll")); }

    void Initialize()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        EngineStartOptions options;
        AddEngineAssemblies(options);
        options.registerManagedClasses.push_back(&RegisterUiClasses);
        StartProgramEngine(options);
        CreateManagedHandlerTables();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzEventSystem;
    Initialize();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    mrt::Ref<mrt::Object> instance;
    if (mode & 1)
        instance = mrt::New<VezozEngine::UI::PhysicsRaycaster>();
    else
        instance = mrt::New<VezozEngine::UI::EventSystem>();

    ManagedFieldsFuzz::Read(instance.Get(), {(mode & 2) != 0, (mode & 4) != 0, (mode >> 3) & 3}, cursor, end);
    return 0;
}
