// Loads arbitrary bytes as a scene through the scene manager's synchronous
// load: the first input byte chooses whether the rest is "level0" or its
// "sharedassets0.assets"; the other file is a sound one written by the
// project's serialized-file writer (a preload list with one asset, or a game
// object with its transform). The load runs on the loading thread and is
// activated on the main thread like any scene; it must end, never read
// outside its buffers, and everything it made is destroyed afterwards. The
// replay corpus holds pairs written by the writer. The kit runs on its
// manual output beside a resource file holding a sound, so that audio clips
// in the input open their sounds (on the loading thread when they preload).
#include <cstdarg>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <set>
#include <time.h>
#include <vector>

#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/AudioKit/SoundData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "fuzz/FuzzInputFile.h"
#include "testing/ProgramEngine.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    const char* const kLevelPath = "mem:/fuzz/level0";
    const char* const kSharedPath = "mem:/fuzz/sharedassets0.assets";
    const char* const kResourcePath = "mem:/fuzz/sharedassets0.resource";

    // A short mono tone, the sound the input's clips name.
    std::vector<uint8_t> WriteResource()
    {
        const std::vector<int16_t> samples(400, 4000);
        return audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, 8000, 400, samples.data()}}, false);
    }

    void StartAudio()
    {
        if (GetAudioManagerPtr() != nullptr)
            return;
        // Settings records in the input start kits of their own: on the
        // silent device, not the machine's.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        AudioManager* audio = CreateAudioManager();
        audio->InitFMOD(audiokit::kOutputManual);
    }

    std::vector<uint8_t> WriteSharedAssets()
    {
        TextAsset* asset = CreateObjectOfType<TextAsset>();
        asset->SetScriptString("text");
        PreloadData* preload = CreateObjectOfType<PreloadData>();
        preload->GetAssets().push_back(asset->GetInstanceID());
        SerializedFileWriter writer;
        writer.MapReference(asset->GetInstanceID(), 0, 2);
        writer.AddObject(1, *preload);
        writer.AddObject(2, *asset);
        std::vector<uint8_t> bytes = writer.Write();
        DestroySingleObject(preload);
        DestroySingleObject(asset);
        return bytes;
    }

    std::vector<uint8_t> WriteLevel()
    {
        GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        SerializedFileWriter writer;
        writer.AddExternal("sharedassets0.assets");
        writer.MapReference(root->GetInstanceID(), 0, 10);
        writer.MapReference(root->QueryTransform()->GetInstanceID(), 0, 11);
        writer.AddObject(10, *root);
        writer.AddObject(11, *root->QueryTransform());
        std::vector<uint8_t> bytes = writer.Write();
        DestroyObjectHighLevel(root, true);
        return bytes;
    }

    std::set<InstanceID> LiveObjects()
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        Object::FindAllObjectIDsOfType(Object::GetTypeStatic(), ids, false);
        return std::set<InstanceID>(ids.begin(), ids.end());
    }
}

// The synchronous load polls the loading thread with a sleep of about 11 ms
// a round, so the target slept through most of its time. Here a sleep of up
// to 20 ms (the engine's waits) lasts 50 microseconds: the wait still polls
// until the load is done, only sooner. Longer sleeps (the fuzzer's own
// once-a-second checks) are left as asked.
extern "C" int nanosleep(const timespec* request, timespec* remaining)
{
    timespec shortened = *request;
    if (shortened.tv_sec == 0 && shortened.tv_nsec > 50000 && shortened.tv_nsec <= 20000000)
        shortened.tv_nsec = 50000;
    return clock_nanosleep(CLOCK_MONOTONIC, 0, &shortened, remaining);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    static const std::vector<uint8_t> s_Shared = WriteSharedAssets();
    static const std::vector<uint8_t> s_Level = WriteLevel();
    static const std::vector<uint8_t> s_Resource = WriteResource();
    StartAudio();
    const FuzzInputFile resource(kResourcePath, s_Resource.data(), s_Resource.size());
    const bool fuzzShared = size > 0 && (data[0] & 1) != 0;
    const uint8_t* payload = size > 0 ? data + 1 : data;
    const size_t payloadSize = size > 0 ? size - 1 : 0;
    const FuzzInputFile level(kLevelPath, fuzzShared ? s_Level.data() : payload, fuzzShared ? s_Level.size() : payloadSize);
    const FuzzInputFile shared(kSharedPath, fuzzShared ? payload : s_Shared.data(), fuzzShared ? payloadSize : s_Shared.size());

    const std::set<InstanceID> before = LiveObjects();
    CreatePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("level0", kLevelPath);
    manager.SetPathRemap("sharedassets0.assets", kSharedPath);
    RuntimeSceneManager& scenes = GetSceneManager();
    SceneLoadParameters parameters;
    parameters.mode = kSceneLoadAdditive;
    scenes.LoadSceneSync("Assets/Fuzz.vezoz", "level0", "sharedassets0.assets", 0, parameters);

    // Everything the load made goes again: game objects with their
    // hierarchies first, then whatever is left.
    std::vector<InstanceID> made;
    for (InstanceID id : LiveObjects())
        if (before.count(id) == 0)
            made.push_back(id);
    for (InstanceID id : made)
        if (Object* object = FindObjectInRegistry(id))
            if (object->Is<GameObject>())
                DestroyObjectHighLevel(object, true);
    for (InstanceID id : made)
        if (Object* object = FindObjectInRegistry(id))
            DestroySingleObject(object);
    while (scenes.GetSceneCount() > 0)
        scenes.DestroyScene(scenes.GetSceneAt(scenes.GetSceneCount() - 1));
    DestroyPersistentManager();
    if (AudioManager* audio = GetAudioManagerPtr())
        if (SoundManager* sounds = audio->GetSoundManager())
            sounds->Update();

    SetLogOutputHook(nullptr);
    return 0;
}
