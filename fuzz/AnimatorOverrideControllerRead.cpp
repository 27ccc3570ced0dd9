// Reads arbitrary bytes as a stored override controller (the first byte
// picks: bit 0 the type tree, bit 1 the other byte order), then runs what a
// load runs and what animators ask of it: the awake (which drops the
// overrides of a controller without a usable base), the clip lists, the
// bindings and the forwarded queries.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimatorOverrideController.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    AnimatorOverrideController* controller = CreateObjectOfType<AnimatorOverrideController>();
    ReadStoredObject(*controller, data, size);
    controller->AwakeAfterLoad(0);
    controller->GetAnimationClips();
    controller->GetAnimationClipsCopy();
    controller->GetClipBindings();
    controller->GetControllerConstant(true);
    controller->GetStringForID(1);
    AnimatorOverrideController::ResolveBaseController(controller);
    DestroySingleObject(controller);
    return 0;
}
