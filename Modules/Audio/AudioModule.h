#pragma once

// The audio module: registers `IAudio`, through which other subsystems reach
// audio when the module is there, and the three player-loop steps that drive
// it once per fixed step and once per frame.

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

class AudioModule : public IAudio
{
public:
    void SetPause(bool paused) override;
    void SetPausedByApplication(bool paused) override;
    void FixedUpdate() override;
    void Update() override;
    uint64_t GetDSPClock() override;
    int32_t GetOutputSampleRate() override;
    int32_t GetDSPBufferSize() override;
    uint64_t CreateScriptFilter(MonoBehaviour& behaviour) override;
    void* GetFilterUnit(uint64_t handle) override;
    void* PeekFilterUnit(uint64_t handle) override;
    void ReleaseScriptFilter(uint64_t handle) override;
    void SetFilterBypass(void* unit, bool bypass) override;
    void AwakeManagerFromLoad(int32_t mode) override;
    bool SelectOutputDevice(const GUID& device) override;
    void SetRequestedDevice(const GUID& device) override;
    int32_t GetNumOutputDrivers() override;
    bool IsAudioDisabled() override;
    // `stream` is an IWWWStream.
    void* CreateClipFromStream(void* stream, const char* url, bool realtime, bool compressed, int32_t type) override;
    bool IsURLTypeSupported(const char* url) override;
};

// Appends the module to the module lists; a second call does nothing.
void RegisterAudioModule();
// Once: the module object as `IAudio` and the three steps; the clean-up
// undoes it and does nothing without an initialisation.
void InitializeAudioModule();
void CleanupAudioModule();
