#pragma once

// The player tests bring the engine up and down themselves, through the
// player's entry points, from data folders written before the first test.

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Logging/LogSystem.h"

// The options the player starts with in these tests.
const EngineStartOptions& PlayerTestOptions();

// Data folders written with the serialized-file writer.
struct PlayerTestFolders
{
    std::string application;
    std::string complete;
    // globalgamemanagers without its build settings.
    std::string withoutBuildSettings;
    // globalgamemanagers.assets without the preload data at local id 1.
    std::string withoutPreloadData;
    // No globalgamemanagers at all.
    std::string empty;
};
const PlayerTestFolders& GetPlayerTestFolders();

// Console output and log entries while it lives.
class PlayerOutputCapture
{
public:
    PlayerOutputCapture();
    ~PlayerOutputCapture();
    std::string console;
    std::vector<std::string> logs;
    int CountLogs(const std::string& message) const;
};

// Receives the application messages on an active game object.
class PlayerTestReceiver : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(PlayerTestReceiver, Vezoz::Component)
public:
    explicit PlayerTestReceiver(MemLabelId label) : Vezoz::Component(label) {}
    static inline std::vector<std::string> s_Messages;
};

// Records the scratch-memory scope each of its passes runs in.
class PlayerTestBehaviour : public Behaviour
{
    DECLARE_RUNTIME_TYPE(PlayerTestBehaviour, Behaviour)
public:
    explicit PlayerTestBehaviour(MemLabelId label);
    ~PlayerTestBehaviour() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;
    static inline std::vector<const void*> s_Scopes;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

// The managed Application the quit and focus calls reach.
class PlayerTestApplication final : public mrt::Object
{
    MRT_CLASS(PlayerTestApplication, mrt::Object)
public:
    static inline bool s_WantsToQuit = true;
    static inline int s_QuitCalls = 0;
    static inline std::vector<bool> s_Focus;
    static bool Internal_ApplicationWantsToQuit() { return s_WantsToQuit; }
    static void Internal_ApplicationQuit() { ++s_QuitCalls; }
    static void InvokeFocusChanged(bool focus) { s_Focus.push_back(focus); }
    static void Bind(mrt::ClassBuilder<PlayerTestApplication>& c)
    {
        c.Method("Internal_ApplicationWantsToQuit", &PlayerTestApplication::Internal_ApplicationWantsToQuit);
        c.Method("Internal_ApplicationQuit", &PlayerTestApplication::Internal_ApplicationQuit);
        c.Method("InvokeFocusChanged", &PlayerTestApplication::InvokeFocusChanged, {"focus"});
    }
};

// The managed pointer messages the player loop calls.
class PlayerTestSendMouseEvents final : public mrt::Object
{
    MRT_CLASS(PlayerTestSendMouseEvents, mrt::Object)
public:
    static inline std::vector<int32_t> s_Calls;
    static void DoSendMouseEvents(int32_t skipRTCameras) { s_Calls.push_back(skipRTCameras); }
    static void Bind(mrt::ClassBuilder<PlayerTestSendMouseEvents>& c)
    {
        c.Method("DoSendMouseEvents", &PlayerTestSendMouseEvents::DoSendMouseEvents, {"skipRTCameras"});
    }
};

// Makes the fixture core module the loaded assemblies' first and fills the
// core class table from it (the fixture managers list no assemblies).
void PublishTestCoreModule();
void WithdrawTestCoreModule();

// Brings the player up from a folder with the null device (through
// "-nographics"); false at the first failing step.
bool StartTestPlayer(const std::string& folder, bool graphics = true);
// Takes whatever is up down again (a forced quit, then the final clean-up).
void StopTestPlayer();
