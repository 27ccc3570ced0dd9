#pragma once

// Scene files for the scene-loading tests: a data folder with "level0",
// "level1" and their shared-assets files written with the serialized-file
// writer, the classes stored in them, and a core module whose scene callbacks
// record what they receive.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

class PreloadManagerOperation;

// A component that records its awakening and the level-loaded message, and
// may refer to another object.
class SceneProbe : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(SceneProbe, Vezoz::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SceneProbe(MemLabelId label) : Vezoz::Component(label) {}
    void AwakeAfterLoad(int mode) override;

    PPtr<Object> target;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(target, "m_Target");
    }
};

// An asset; reading one records the progress the load shows at that moment.
class SceneTestAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(SceneTestAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SceneTestAsset(MemLabelId label) : NamedObject(label) {}
    void AwakeAfterLoad(int mode) override;

    int32_t value = 0;
    PPtr<Object> target;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

namespace SceneLoadTest
{
    // What the probes, assets and managed scene callbacks saw, in order.
    struct Record
    {
        std::mutex lock;
        std::vector<std::string> events;
        std::vector<float> progressWhileReading;
        std::atomic<PreloadManagerOperation*> reading{nullptr};
    };
    Record& Seen();
    void ClearSeen();
    std::vector<std::string> TakeEvents();
    bool HasEvent(const std::vector<std::string>& events, const std::string& event);

    struct LevelSpec
    {
        // Root game objects with a probe; the first one also has a child.
        std::vector<std::string> roots{"Root"};
        int renderSettings = 1;
        // Asset objects of the shared-assets file (after its preload data at 1).
        int assets = 2;
        bool preloadData = true;
        // Assets stored in the scene file itself (the scene owns them).
        int levelAssets = 0;
        // When set, the first root's probe refers to this local id of the
        // scene file, which holds no such object.
        int64_t danglingLocalID = 0;
        // A lightmap settings manager with that many (empty) lightmaps, that
        // lightmaps mode and that many realtime GI systems in its mapping,
        // each with an atlas of its own; none when negative.
        int lightmaps = -1;
        int32_t lightmapsMode = 1;
        int giSystems = 0;
    };

    class Fixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        std::string Path(const std::string& name) const { return m_Folder + "/" + name; }
        // Writes "level<n>" and "sharedassets<n>.assets".
        void WriteLevel(int buildIndex, const LevelSpec& spec);
        void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
        // Every game object of the registry with that name.
        static GameObject* FindGameObject(const char* name);
        static int CountGameObjects(const char* name);

        std::string m_Folder;
        Object* m_BuildSettings = nullptr;
    };

    class LogCapture
    {
    public:
        LogCapture();
        ~LogCapture();
        struct Entry
        {
            std::string message;
            LogType type;
        };
        std::vector<Entry> entries;
        int Count(const std::string& message) const;
    };
}
