// Reads arbitrary bytes as a stored animator (the first byte picks: bit 0
// the type tree, bit 1 the other byte order), then runs what the loaded
// values feed: the controller and avatar look-ups, the update mode, speed,
// parameters and state queries of an animator bound to nothing. Stored
// references must resolve to nothing or to an object of their own type.

#include <cstddef>
#include <cstdint>

#include "Runtime/Director/Animation/Animator.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    Animator* animator = CreateObjectOfType<Animator>();
    ReadStoredObject(*animator, data, size);
    animator->GetRuntimeAnimatorController();
    animator->ApplyUpdateMode();
    animator->SetSpeed(0.5f);
    animator->SetTrigger(1);
    AnimatorStateInfo info;
    animator->GetAnimatorStateInfo(0, 0, info);
    animator->StopPlayback();
    DestroySingleObject(animator);
    return 0;
}
