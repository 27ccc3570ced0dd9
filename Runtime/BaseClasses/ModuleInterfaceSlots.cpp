#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

#include <atomic>

// Written on the main thread at start-up and shut-down, read from anywhere.
#define MODULE_INTERFACE_SLOT(Interface, Getter, Setter)                              \
    namespace { std::atomic<Interface*> s_##Getter{nullptr}; }                        \
    Interface* Getter() { return s_##Getter.load(std::memory_order_acquire); }        \
    void Setter(Interface* module) { s_##Getter.store(module, std::memory_order_release); }

MODULE_INTERFACE_SLOT(IIMGUI, GetIMGUIModule, SetIMGUIModule)
MODULE_INTERFACE_SLOT(IPhysics, GetIPhysics, SetIPhysics)
MODULE_INTERFACE_SLOT(ITextRendering, GetTextRenderingModule, SetTextRenderingModule)
MODULE_INTERFACE_SLOT(IAnimation, GetIAnimation, SetIAnimation)
MODULE_INTERFACE_SLOT(ICaptureScreenshot, GetCaptureScreenshotInterface, SetCaptureScreenshotInterface)
MODULE_INTERFACE_SLOT(IWind, GetWindManager, SetWindManager)
MODULE_INTERFACE_SLOT(IParticleSystem, GetParticlesModule, SetParticlesModule)
MODULE_INTERFACE_SLOT(IPhysics2D, GetIPhysics2D, SetIPhysics2D)
MODULE_INTERFACE_SLOT(IRaycast, GetIRaycast, SetIRaycast)
MODULE_INTERFACE_SLOT(IAnimationStateNetworkProvider, GetAnimationStateNetworkProvider, SetAnimationStateNetworkProvider)
MODULE_INTERFACE_SLOT(IAssetBundle, GetIAssetBundle, SetIAssetBundle)
MODULE_INTERFACE_SLOT(IAudio, GetIAudio, SetIAudio)
MODULE_INTERFACE_SLOT(IQualitySettingsTargets, GetQualitySettingsTargets, SetQualitySettingsTargets)
MODULE_INTERFACE_SLOT(ILightColors, GetLightColorsModule, SetLightColorsModule)
MODULE_INTERFACE_SLOT(IRealtimeGI, GetIRealtimeGI, SetIRealtimeGI)
MODULE_INTERFACE_SLOT(ICursor, GetICursor, SetICursor)
MODULE_INTERFACE_SLOT(ISceneUnloading, GetSceneUnloading, SetSceneUnloading)
MODULE_INTERFACE_SLOT(BaseVezozAnalytics, GetVezozAnalytics, SetVezozAnalytics)

#undef MODULE_INTERFACE_SLOT

IVRDevice* GetVRDevice() { return nullptr; }
IOptionalCullingModule* GetOptionalCullingModule() { return nullptr; }
IOptionalShadowCullingModule* GetOptionalShadowCullingModule() { return nullptr; }
IOptionalPhysicsModule* GetOptionalPhysicsModule() { return nullptr; }
IOptionalSkinningPhysicsModule* GetOptionalSkinningPhysicsModule() { return nullptr; }
