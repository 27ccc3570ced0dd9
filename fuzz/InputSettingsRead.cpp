// Reads damaged bytes as the stored input manager (its axes, with keys by
// name) and the stored time manager (four floats), then runs a frame on
// them: names that are no keys read as no key, counts that do not fit the
// bytes are refused, and settings out of range are brought into range.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/AppShell/Clock.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    void Initialize()
    {
        RunOncePerProcess([] {
            appshell::UseSteppedClock();
            StartProgramEngine();
        });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size == 0)
        return 0;
    // The first byte picks the reader, the rest is the stored form.
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);

    TimeManager* time = CreateTimeManager();
    InputManager* input = CreateInputManager();
    if (data[0] & 1)
    {
        ReadObjectFromBuffer(*time, buffer);
        time->CheckConsistency();
        time->AwakeAfterLoad(0);
    }
    else if (data[0] & 2)
    {
        // Through the manager's own tree, as a file of another version would be read.
        TypeTree tree;
        GenerateTypeTree(*input, tree);
        ReadValueWithTypeTree(*input, "InputManager", tree, buffer);
    }
    else
        ReadObjectFromBuffer(*input, buffer);
    input->CheckConsistency();

    // A frame on what was read; the fixed phase is bounded here because a
    // stored time scale may be huge.
    appshell::StepClock(0.02);
    time->Update();
    appshell::StepClock(0.5);
    time->Update();
    for (int step = 0; step < 64 && time->StepFixedTime(); ++step)
    {
    }
    input->SetKeyState(GetKeyCodeForName("space"), true);
    input->ProcessInput();
    for (const InputAxis& axis : input->GetAxes())
    {
        input->GetAxisRaw(axis.GetName());
        input->GetButtonDown(axis.GetName());
    }
    input->InputEndFrame();
    DestroyInputManager();
    DestroyTimeManager();
    return 0;
}
