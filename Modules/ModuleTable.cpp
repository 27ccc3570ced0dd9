#include "Modules/ModuleTable.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioModule.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/GameCenter/GameCenterGlue.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/ImageConversion/ImageConversionModule.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Modules/PerformanceReporting/PerformanceReportingService.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/ScreenCapture/ScreenCapture.h"
#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Modules/VezozAnalytics/Public/VezozAnalytics.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Modules/XR/XRModule.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Camera/CameraAnimationBindings.h"
#include "Runtime/Camera/Light/LightAnimationBindings.h"
#include "Runtime/Director/Animation/AnimationModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/UI/UIModuleRegistration.h"

void RegisterAssetBundleModuleTypes()
{
    RegisterAssetBundleType("AssetBundle");
}

void RegisterAudioModuleTypes()
{
    RegisterAudioClipTypes();
    RegisterAudioManagerType();
    RegisterAudioSourceTypes();
    RegisterAudioListenerType();
}

void RegisterPhysics2DModuleTypes()
{
    RegisterCollider2DTypes();
    RegisterRigidbody2DType();
    RegisterPhysics2DSettingsType();
}

void RegisterTextRenderingModuleTypes()
{
    TextRendering::RegisterFontType();
    TextRenderingPrivate::RegisterTextMeshType();
}

void RegisterVezozConnectModuleTypes()
{
    RegisterVezozConnectSettingsType();
}

namespace
{
    // The custom animation bindings of the modules that cannot see the
    // animation area, made once its interface is up, in order of binding id.
    const AnimationBindingRegistration kAnimationBindings[] = {
        {&RegisterRendererAnimationBindings, &UnregisterRendererAnimationBindings},
        {&CreateMonoBehaviourAnimationBinding, &DestroyMonoBehaviourAnimationBinding},
        {&RegisterLightAnimationBindings, &UnregisterLightAnimationBindings},
        {&CreateParticleSystemPropertyBinding, &DestroyParticleSystemPropertyBinding},
        {&CreateRectTransformAnimationBinding, &DestroyRectTransformAnimationBinding},
        {&RegisterCameraAnimationBindings, &UnregisterCameraAnimationBindings},
    };

    void RegisterAnimationModuleWithBindings()
    {
        SetAnimationBindingRegistrations(kAnimationBindings, sizeof(kAnimationBindings) / sizeof(kAnimationBindings[0]));
        RegisterAnimationModule();
    }
}

void RegisterStaticModules()
{
    // Each module appends its native-type pairs and its initialise and
    // clean-up callbacks; the order is the module table's.
    RegisterAnimationModuleWithBindings();
    RegisterAudioModule();
    RegisterAssetBundleModule();
    JsonSerializeModuleRegistration();
    RegisterUIModule();
    TextRendering::RegisterTextRenderingModule();
    RegisterIMGUIModule();
    RegisterImageConversionModule();
    RegisterScreenCaptureModule();
    RegisterPhysics2DModule();
    RegisterPhysicsModule();
    RegisterCrashReportingModule();
    RegisterVezozConnectModule();
    InstallAnalyticsModuleHooks();
    RegisterVezozAnalyticsModule();
    RegisterPerformanceReportingModule();
    RegisterVezozWebRequestModule();
    RegisterTlsModule();
    RegisterGameCenterModule();
}

void InstallTextRenderingModuleHooks()
{
    SetPlayerLoopHook(kHookCachedData, &EvictUnusedTextGenerators);
}

void RemoveTextRenderingModuleHooks()
{
    SetPlayerLoopHook(kHookCachedData, nullptr);
    TextRendering::RemoveTextRenderingHooks();
}

void CreateXRModuleObjects()
{
    CreateXRRuntime();
}

void DestroyXRModuleObjects()
{
    DestroyXRRuntime();
}
