/*
 * Ties the engine's start-up and shut-down to its modules through one constant table. A row holds
 * a module's name and up to six function pointers, one for each stage, and small local functions
 * bundle several calls where a stage needs more than one. The public functions at the end each
 * pick one column and walk the rows, forwards to set up and backwards to take down. Nothing
 * records which passes have run, so the caller has to keep their order and run each the right
 * number of times.
 */
#include "Modules/ModuleTable.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/AudioModule.h"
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
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/constraints/ConstraintComponents.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Camera/CameraAnimationBindings.h"
#include "Runtime/Camera/Light/LightAnimationBindings.h"
#include "Runtime/Director/Animation/AnimationModule.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIModuleRegistration.h"

namespace
{
    // Bundles the registrations into the single parameterless function that a table entry can
    // hold; the other type functions below do the same.
    void RegisterAnimationModuleTypes()
    {
        RegisterAnimationClipTypes();
        RegisterAnimatorControllerTypes();
        RegisterAvatarType();
        RegisterAnimatorType();
        RegisterConstraintTypes();
        RegisterAnimationType();
    }

    void RegisterAssetBundleModuleTypes()
    {
        // This registration takes the type's name as an argument, so it cannot be put into the
        // table directly and needs the wrapper.
        RegisterAssetBundleType("AssetBundle");
    }

    void RegisterAudioModuleTypes()
    {
        RegisterAudioClipTypes();
        RegisterAudioManagerType();
        RegisterAudioSourceTypes();
        RegisterAudioListenerType();
    }

    void RegisterParticleSystemModuleTypes()
    {
        RegisterParticleSystemType();
        RegisterParticleSystemRendererType();
    }

    // The particle systems' stop action destroys through the delayed calls.
    void InstallParticleSystemModuleHooks() { SetParticleSystemDestroyFunction(&DestroyObjectDelayed); }
    // Clearing the pointer on the way down keeps the particle systems from calling into the
    // delayed calls after this pass.
    void RemoveParticleSystemModuleHooks() { SetParticleSystemDestroyFunction(nullptr); }

    void RegisterPhysics2DModuleTypes()
    {
        RegisterCollider2DTypes();
        RegisterRigidbody2DType();
        RegisterPhysics2DSettingsType();
    }

    // The two registrations live in different namespaces, hence the qualified names.
    void RegisterTextRenderingModuleTypes()
    {
        TextRendering::RegisterFontType();
        TextRenderingPrivate::RegisterTextMeshType();
    }

    void RegisterUIModuleTypes()
    {
        RegisterCanvasType();
        RegisterCanvasRendererType();
        RegisterCanvasGroupType();
    }

    void RegisterVezozConnectModuleTypes()
    {
        RegisterVezozConnectSettingsType();
    }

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

    // Stands in the life-cycle column in place of RegisterAnimationModule, so the bindings are
    // handed over in the same pass and need no column of their own.
    void RegisterAnimationModuleWithBindings()
    {
        // The list goes in first, so it is in place before anything the registration sets going
        // can ask for it. It is handed over as a pointer and a count; the count comes from the
        // array, so a new binding needs no second edit, but its position must follow the binding
        // id.
        SetAnimationBindingRegistrations(kAnimationBindings, sizeof(kAnimationBindings) / sizeof(kAnimationBindings[0]));
        RegisterAnimationModule();
    }

    // The analytics module's hooks go in with its registration (its start
    // runs in the init pass, before the rows' hooks are installed), with
    // the internal calls of the classes it defines; they come out at the
    // row's removal, after the clean-up pass has run the module's clean-up.
    void RegisterAnalyticsModuleWithHooks()
    {
        // The three calls share the life-cycle entry, so the row's install entry is null while its
        // removal entry is set. Moving the hooks to the install column would put them in after the
        // module's start.
        InstallAnalyticsModuleHooks();
        RegisterAnalyticsBindings();
        RegisterVezozAnalyticsModule();
    }

    // The text layout cache's per-frame eviction; the text module's
    // scene-load drop goes on the way down with it.
    void InstallTextRenderingModuleHooks() { SetPlayerLoopHook(kHookCachedData, &EvictUnusedTextGenerators); }
    // Undoes more than the install function sets: it clears the per-frame eviction and also takes
    // out the hooks the text module holds itself.
    void RemoveTextRenderingModuleHooks()
    {
        SetPlayerLoopHook(kHookCachedData, nullptr);
        TextRendering::RemoveTextRenderingHooks();
    }

    // Row order is call order, so moving a row changes when its module is set up and taken down.
    // The six function entries share one type, so a pointer in the wrong column still compiles;
    // count the nulls when editing a row. Install and removal entries need not pair up: hooks go
    // in for ParticleSystem, then TextRendering, and come out for VezozAnalytics, TextRendering,
    // then ParticleSystem.
    const EngineModuleRow kEngineModules[] = {
        // name, types, life cycle, hooks, their removal, objects, their destruction
        {"Animation", &RegisterAnimationModuleTypes, &RegisterAnimationModuleWithBindings, nullptr, nullptr, nullptr, nullptr},
        {"Audio", &RegisterAudioModuleTypes, &RegisterAudioModule, nullptr, nullptr, nullptr, nullptr},
        {"AssetBundle", &RegisterAssetBundleModuleTypes, &RegisterAssetBundleModule, nullptr, nullptr, nullptr, nullptr},
        // The particle system's life cycle is its types' start-up and clean-up.
        {"ParticleSystem", &RegisterParticleSystemModuleTypes, nullptr, &InstallParticleSystemModuleHooks,
         &RemoveParticleSystemModuleHooks, nullptr, nullptr},
        {"JSONSerialize", nullptr, &JsonSerializeModuleRegistration, nullptr, nullptr, nullptr, nullptr},
        {"UI", &RegisterUIModuleTypes, &RegisterUIModule, nullptr, nullptr, nullptr, nullptr},
        {"TextRendering", &RegisterTextRenderingModuleTypes, &TextRendering::RegisterTextRenderingModule,
         &InstallTextRenderingModuleHooks, &RemoveTextRenderingModuleHooks, nullptr, nullptr},
        {"IMGUI", nullptr, &RegisterIMGUIModule, nullptr, nullptr, nullptr, nullptr},
        {"ImageConversion", nullptr, &RegisterImageConversionModule, nullptr, nullptr, nullptr, nullptr},
        {"ScreenCapture", nullptr, &RegisterScreenCaptureModule, nullptr, nullptr, nullptr, nullptr},
        {"Physics2D", &RegisterPhysics2DModuleTypes, &RegisterPhysics2DModule, nullptr, nullptr, nullptr, nullptr},
        {"Physics", &RegisterPhysicsManagerType, &RegisterPhysicsModule, nullptr, nullptr, nullptr, nullptr},
        {"CrashReporting", nullptr, &RegisterCrashReportingModule, nullptr, nullptr, nullptr, nullptr},
        {"VezozConnect", &RegisterVezozConnectModuleTypes, &RegisterVezozConnectModule, nullptr, nullptr, nullptr, nullptr},
        {"VezozAnalytics", nullptr, &RegisterAnalyticsModuleWithHooks, nullptr, &RemoveAnalyticsModuleHooks, nullptr, nullptr},
        {"PerformanceReporting", nullptr, &RegisterPerformanceReportingModule, nullptr, nullptr, nullptr, nullptr},
        {"VezozWebRequest", nullptr, &RegisterVezozWebRequestModule, nullptr, nullptr, nullptr, nullptr},
        {"TLS", nullptr, &RegisterTlsModule, nullptr, nullptr, nullptr, nullptr},
        {"GameCenter", nullptr, &RegisterGameCenterModule, nullptr, nullptr, nullptr, nullptr},
        {"XR", nullptr, nullptr, nullptr, nullptr, &CreateXRRuntime, &DestroyXRRuntime},
    };
    // Derived from the array, so adding or dropping a row adjusts both the loops and the count
    // given to callers.
    constexpr size_t kEngineModuleCount = sizeof(kEngineModules) / sizeof(kEngineModules[0]);
}

// Hands out the table itself, not a copy. It has static storage, so the pointer stays valid for
// the whole run and must not be freed; count is overwritten whatever it held.
const EngineModuleRow* GetEngineModuleRows(size_t& count)
{
    count = kEngineModuleCount;
    return kEngineModules;
}

namespace
{
    // One entry of every row that has it, in the table's order or, on the
    // way down, in the reverse one.
    using RowEntry = void (*EngineModuleRow::*)();
    // The pointer to member selects the column, which lets one loop serve several stages. Null
    // entries are skipped, so a row takes part just in the stages it fills. The parentheses around
    // row.*entry are needed because a call binds tighter than the .* operator.
    void RunRows(RowEntry entry)
    {
        for (const EngineModuleRow& row : kEngineModules)
            if (row.*entry != nullptr)
                (row.*entry)();
    }
    void RunRowsInReverse(RowEntry entry)
    {
        // The index is unsigned, so the test compares first and then steps down. With 20 rows the
        // body sees 19 down to 0 and the loop ends there; a test for i >= 0 would never fail.
        for (size_t i = kEngineModuleCount; i-- > 0;)
            if (kEngineModules[i].*entry != nullptr)
                (kEngineModules[i].*entry)();
    }
}

// Rows without native types of their own, such as JSONSerialize and TLS, are passed over.
void RegisterModuleTypes() { RunRows(&EngineModuleRow::registerTypes); }
// Covers the rows except ParticleSystem and XR, which leave this column null. The animation
// bindings and the analytics hooks go in during this pass too.
void RegisterStaticModules() { RunRows(&EngineModuleRow::registerLifecycle); }
void InstallModuleHooks() { RunRows(&EngineModuleRow::installHooks); }
// Runs backwards, so a hook put in later comes out earlier. It also removes the analytics hooks,
// which InstallModuleHooks did not put in.
void RemoveModuleHooks() { RunRowsInReverse(&EngineModuleRow::removeHooks); }
// XR is the one row with objects, so this pass and its mirror reach a single module.
void CreateModuleObjects() { RunRows(&EngineModuleRow::createObjects); }
// Reverse order matters once a second row creates objects: the later ones then go first, while
// those made before them still exist.
void DestroyModuleObjects() { RunRowsInReverse(&EngineModuleRow::destroyObjects); }
