/*
 * Builds the table that pairs each engine assembly's file name with the function that registers
 * its classes. The rows are in registration order, and the modules supply their own names and
 * functions through the headers included here.
 */
#include "managed/engine/Scripting/EngineAssemblies.h"

#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Audio/AudioModule.h"
#include "managed/engine/DataPrivacy/PrivacyPageRequest.h"
#include "managed/engine/GameCenter/GameCenterPlatform.h"
#include "managed/engine/IMGUI/IMGUIModule.h"
#include "managed/engine/ParticleSystem/ParticleSystem.h"
#include "managed/engine/Physics/Physics.h"
#include "managed/engine/Physics2D/Physics2D.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/engine/VezozWebRequest/VezozWebRequestModule.h"
#include "managed/engine/VezozWebRequestWWW/WWW.h"

namespace VezozEngine
{
    // Callers get a reference to the one shared table, not a copy. It stays valid until the
    // program shuts down.
    const std::vector<ManagedAssemblyRow>& EngineAssemblies()
    {
        // Built at the first call and kept from then on. The first row has a null function, so
        // code that walks the table must test the pointer before calling it. A new module's row
        // belongs after the core module, since module classes derive from core ones.
        static const std::vector<ManagedAssemblyRow> s_Rows{
            {kEngineAssembly, nullptr},
            {kCoreModuleAssembly, &RegisterCoreModuleClasses},
            {kTextRenderingModuleAssembly, &RegisterTextRenderingClasses},
            {kUIModuleAssembly, &RegisterUIModuleClasses},
            {kIMGUIModuleAssembly, &RegisterIMGUIModuleClasses},
            {kAudioModuleAssembly, &RegisterAudioModuleClasses},
            {kPhysics2DModuleAssembly, &RegisterPhysics2DModuleClasses},
            {kVezozWebRequestModuleAssembly, &RegisterVezozWebRequestModuleClasses},
            {kVezozWebRequestWWWModuleAssembly, &RegisterVezozWebRequestWWWModuleClasses},
            {kParticleSystemModuleAssembly, &RegisterParticleSystemModuleClasses},
            {kPhysicsModuleAssembly, &RegisterPhysicsModuleClasses},
            {Vezoz::Analytics::kDataPrivacyAssembly, &Vezoz::Analytics::RegisterDataPrivacyClasses},
            {kAnimationModuleAssembly, &RegisterAnimationModuleClasses},
            {SocialPlatforms::kGameCenterModuleAssembly, &RegisterGameCenterModuleClasses},
        };
        return s_Rows;
    }
}
