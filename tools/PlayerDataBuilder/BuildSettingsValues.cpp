#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Misc/BuildSettings.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace PlayerDataBuild
{
    bool AnyBehaviourReceivesPointerMessages()
    {
        static constexpr const char* kMessages[] = {"OnMouseDown", "OnMouseDrag", "OnMouseUp", "OnMouseUpAsButton",
                                                    "OnMouseEnter", "OnMouseOver", "OnMouseExit"};
        const mrt::ClassInfo* behaviour = mrt::TypeOf<VezozEngine::MonoBehaviour>::Get();
        for (const mrt::Assembly* assembly : mrt::Registry::Get().Assemblies())
            for (const mrt::ClassInfo* klass : assembly->Classes())
                if (klass->IsSubclassOf(behaviour))
                    for (const char* message : kMessages)
                        if (klass->FindMethod(message) != nullptr)
                            return true;
        return false;
    }

    // The first scene alone, the engine version of this build, OpenGL ES 3
    // before OpenGL ES 2 (the device the player picks on Linux). A release
    // build: the development flag is off. The player casts the pointer's
    // rays into the scene each frame only for a behaviour that hears them.
    void SetBuildSettings(BuildSettings& settings)
    {
        dynamic_array<core::string> scenes(kMemTempAlloc);
        scenes.push_back(kFirstScenePath);
        settings.SetScenes(scenes);
        settings.m_Version = "6.4.24f1";
        settings.m_GraphicsAPIs.clear();
        settings.m_GraphicsAPIs.push_back(11);
        settings.m_GraphicsAPIs.push_back(8);
        settings.SetIsDebugBuild(false);
        settings.usesOnMouseEvents = AnyBehaviourReceivesPointerMessages();
    }
}
