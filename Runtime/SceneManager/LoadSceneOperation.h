#pragma once

// Loads one scene file and its shared assets on the loading thread, hands the
// objects to the main thread and activates the scene there: level managers,
// awakening, the scene-load callbacks and the scene manager's finish.

#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"

class LightmapSettings;

class LoadSceneOperation : public LoadOperation
{
public:
    explicit LoadSceneOperation(MemLabelId label);
    ~LoadSceneOperation() override;

    // Takes a reference to the scene.
    void SetScene(SceneRecord* scene);
    SceneRecord* GetScene() const { return m_Scene; }
    void SetLevelFile(const core::string& levelFile) { m_LevelFile = levelFile; }
    const core::string& GetLevelFile() const { return m_LevelFile; }
    void SetMode(SceneLoadMode mode) { m_Mode = mode; }
    SceneLoadMode GetMode() const { return m_Mode; }
    void SetMustCompleteNextFrame(bool value) { m_MustCompleteNextFrame = value; }

    // Written by scripts on the main thread, read there by the preload manager.
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    void ReportLoadTimes(double performMs, double integrateMainThreadMs, double timeSlicedMs, double totalMs) override;
    void Perform() override;
    bool IntegrateTimeSliced(int timeSliceMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

private:
    void SingleSceneActivation();
    void CommonActivation();
    // Hands the realtime GI the scene's GI data folder and mapping (none:
    // an empty one), which ends the pause the load began with.
    void LoadSceneGIData(LightmapSettings* settings);

    SceneRecord* m_Scene;
    core::string m_LevelFile;
    LoadedObjectAwakeQueue m_AwakeQueue;
    SceneLoadMode m_Mode;
    bool m_AllowSceneActivation;
    bool m_ActivationDeferred;
    bool m_MustCompleteNextFrame;
    bool m_PausedGI = false;
};

// What the scene-load-time listeners (analytics) receive per finished load.
struct SceneLoadTimes
{
    int buildIndex;
    double performMs;
    double integrateMainThreadMs;
    double timeSlicedMs;
    double totalMs;
};
typedef CallbackArray<const SceneLoadTimes&, const char*> SceneLoadTimeCallbacks;
SceneLoadTimeCallbacks& GetSceneLoadTimeCallbacks();
