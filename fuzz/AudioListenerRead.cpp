// Reads arbitrary bytes as a stored audio listener (the first byte picks: bit
// 0 the type tree, bit 1 the other byte order) on a game object of its own,
// then wakes it and hands the kit its place once, as the first update does.
// The record holds only the behaviour's flag: a damaged one is masked, and
// nothing else of the bytes is read.

#include <cstddef>
#include <cstdint>

#include "Modules/Audio/Public/AudioListener.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    GameObject* owner = CreateGameObjectWithComponents("Ears", "Transform", "AudioListener", nullptr);
    AudioListener* listener = owner->QueryComponent<AudioListener>();
    ReadStoredObject(*listener, data, size);
    // The stored game object is not this one's owner.
    listener->SetGameObject(owner);
    listener->CheckConsistency();
    listener->AwakeAfterLoad(0);
    listener->DoUpdate();
    DestroyObjectHighLevel(owner, true);
    return 0;
}
