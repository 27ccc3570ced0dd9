#pragma once

// One slot per optional module interface. A module stores its implementation
// when it initialises and clears it with null when it shuts down; callers
// fetch the slot and do without the module while it is empty. The slots only
// borrow the objects.

// Each module adds its operations to its interface.
class IIMGUI { public: virtual ~IIMGUI() {} };
class IPhysics { public: virtual ~IPhysics() {} };
class ITextRendering { public: virtual ~ITextRendering() {} };
class IAnimationBinding;
struct RuntimeTypeRecord;
class IAnimation
{
public:
    virtual ~IAnimation() {}
    // Lets curves of the type's properties bind through the binding under a
    // binding kind; a null binding withdraws the registration.
    virtual void RegisterAnimationBinding(const RuntimeTypeRecord* /*type*/, int /*bindingKind*/,
                                          IAnimationBinding* /*binding*/) {}
};
class ICaptureScreenshot { public: virtual ~ICaptureScreenshot() {} };
class IWind { public: virtual ~IWind() {} };
class IParticleSystem { public: virtual ~IParticleSystem() {} };
class IPhysics2D { public: virtual ~IPhysics2D() {} };
class IRaycast { public: virtual ~IRaycast() {} };
class IAnimationStateNetworkProvider { public: virtual ~IAnimationStateNetworkProvider() {} };
// Runtime/BaseClasses/IAssetBundle.h holds its operations.
class IAssetBundle;
class IAudio { public: virtual ~IAudio() {} };
class IVRDevice { public: virtual ~IVRDevice() {} };
class IOptionalCullingModule { public: virtual ~IOptionalCullingModule() {} };
class IOptionalShadowCullingModule { public: virtual ~IOptionalShadowCullingModule() {} };
class IOptionalPhysicsModule { public: virtual ~IOptionalPhysicsModule() {} };
class IOptionalSkinningPhysicsModule { public: virtual ~IOptionalSkinningPhysicsModule() {} };

IIMGUI* GetIMGUIModule();
void SetIMGUIModule(IIMGUI* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
ITextRendering* GetTextRenderingModule();
void SetTextRenderingModule(ITextRendering* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
ICaptureScreenshot* GetCaptureScreenshotInterface();
void SetCaptureScreenshotInterface(ICaptureScreenshot* module);
IWind* GetWindManager();
void SetWindManager(IWind* module);
IParticleSystem* GetParticlesModule();
void SetParticlesModule(IParticleSystem* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAssetBundle* GetIAssetBundle();
void SetIAssetBundle(IAssetBundle* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);

// No module of this system fills these; they always answer null.
IVRDevice* GetVRDevice();
IOptionalCullingModule* GetOptionalCullingModule();
IOptionalShadowCullingModule* GetOptionalShadowCullingModule();
IOptionalPhysicsModule* GetOptionalPhysicsModule();
IOptionalSkinningPhysicsModule* GetOptionalSkinningPhysicsModule();
