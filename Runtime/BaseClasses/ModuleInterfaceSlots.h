#pragma once

// One slot per optional module interface. A module stores its implementation
// when it initialises and clears it with null when it shuts down; callers
// fetch the slot and do without the module while it is empty. The slots only
// borrow the objects.

#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords3D.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Collider2D;
class MonoBehaviour;
struct GUID;
using ParticleCollisionHitList = dynamic_array<ParticleCollisionHit>;
using ParticleColliderForceList = dynamic_array<ParticleColliderForce2D>;
class GameObject;
struct Ray;
namespace Vezoz
{
class Component;
}

// Each module adds its operations to its interface.
class IIMGUI
{
public:
    virtual ~IIMGUI() {}
    // Runs a script behaviour's OnGUI for one display; the module's result.
    virtual int32_t DoBehaviourGUI(int32_t displayIndex, void* guiState, int32_t firstArgument, int32_t secondArgument,
                                   ScriptingMethodPtr method, int32_t instanceID)
    {
        (void)displayIndex, (void)guiState, (void)firstArgument, (void)secondArgument, (void)method, (void)instanceID;
        return 0;
    }
    // Links a script behaviour's OnGUI node into the GUI list.
    virtual void LinkBehaviourGUINode(ListNode<MonoBehaviour>& node) { (void)node; }
    // One bit per display a script class's OnGUI draws on (1: display 0).
    virtual uint32_t GetTargetDisplayMask(ScriptingClassPtr klass) { (void)klass; return 1; }
    // The module's managed GUIStyle class, which it offers to other modules
    // (the managed-field transfer); its proxy's class, null while absent
    // (defined with the proxies, Runtime/Scripting/ScriptingClassProxy.cpp).
    virtual ScriptingClassPtr GetGUIStyleClass();
};
class Object;
// A collider as the physics module describes it: kind 1 box, 2 sphere, 3
// capsule, 0 mesh; world position, rotation (x, y, z, w) and size; the mesh
// of a mesh collider.
struct PhysicsColliderDescription
{
    Vezoz::Component* collider = nullptr;
    int32_t kind = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float size[3] = {0.0f, 0.0f, 0.0f};
    Object* mesh = nullptr;
};

class Mesh;
class IPhysics
{
public:
    // False for null, for components that are no colliders and for kinds
    // the module does not describe.
    virtual bool DescribeCollider(Vezoz::Component* collider, PhysicsColliderDescription& description)
    {
        (void)collider, (void)description;
        return false;
    }
    // Every collider on the game object and below it; without the disabled
    // ones unless asked (each removed one takes the last one's place).
    virtual void GetCollidersOfGameObject(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                          dynamic_array<Vezoz::Component*>& colliders)
    {
        (void)gameObject, (void)includeInactive, (void)includeDisabled, (void)colliders;
    }
    virtual ~IPhysics() {}
    // The physics manager's gravity, x, y and z (the particles' gravity
    // modifier scales it).
    virtual void GetGravity(float gravity[3])
    {
        gravity[0] = 0.0f;
        gravity[1] = -9.81f;
        gravity[2] = 0.0f;
    }
    // The managed Collision for a native collision.
    virtual ScriptingObjectPtr ConvertCollisionToManaged(void* collision) { (void)collision; return nullptr; }    // A scene's own physics scene; handles other than the default one are destroyed with the scene.
    virtual int CreatePhysicsScene() { return 0; }
    virtual void DestroyPhysicsScene(int handle) { (void)handle; }
    virtual int GetDefaultPhysicsSceneHandle() { return 0; }
    // The game object of the closest collider a ray hits in the physics scene
    // of a game object's scene; null for none.
    virtual GameObject* RaycastClosestGameObject(const GameObject& from, const Ray& ray, float distance, uint32_t layerMask)
    {
        (void)from, (void)ray, (void)distance, (void)layerMask;
        return nullptr;
    }
    // A rigid body component's velocity (x, y, z), and whether it is not to
    // be used as a particle emitter's velocity.
    virtual void GetRigidbodyVelocity(const Vezoz::Component& body, float velocity[3])
    {
        (void)body;
        velocity[0] = velocity[1] = velocity[2] = 0.0f;
    }
    virtual bool IsRigidbodyUnusableForVelocity(const Vezoz::Component& body) { (void)body; return false; }
    // A mesh's shared collision meshes, released when the mesh goes.
    // After a mesh has loaded: the kit meshes its usage flags ask for are
    // cooked while its vertex data is still there.
    virtual void PrebakeCollisionMesh(Mesh& mesh) { (void)mesh; }
    virtual void ReleaseKitTriangleMesh(void* mesh) { (void)mesh; }
    virtual void ReleaseKitConvexMesh(void* mesh) { (void)mesh; }
    // A kit mesh from cooked collision bytes stored with a mesh; null for none.
    virtual void* CreateKitMeshFromCookedBytes(bool convex, const void* bytes, uint32_t size)
    {
        (void)convex, (void)bytes, (void)size;
        return nullptr;
    }
    // Frees what the cooking to bytes handed out; null is ignored.
    virtual void FreeCookedBytes(void* buffer) { (void)buffer; }
    // Pending transform changes to the physics world.
    virtual void AutoSyncTransforms() {}
    virtual bool GetAutoSyncTransforms() { return false; }
    virtual void SetAutoSyncTransforms(bool on) { (void)on; }
    virtual bool IsDefaultPhysicsSceneHandle(int handle) { return handle == 0; }
    // The physics scene of the game object's loaded scene, else the default one.
    virtual int GetPhysicsSceneHandleOfGameObject(const GameObject& gameObject)
    {
        (void)gameObject;
        return 0;
    }
};
class CachedTextGenerator;
struct ColorRGBA32;
struct Rectf;
struct Vector2f;
namespace TextRendering
{
class Font;
// Text layout for code outside the text module (the immediate-mode GUI).
class ITextRendering
{
public:
    virtual ~ITextRendering() {}
    // The cached layout of exactly these settings; font null: the default font.
    virtual CachedTextGenerator* GetCachedTextGenerator(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                                        int32_t alignment, bool richText, bool pixelCorrect,
                                                        ColorRGBA32 color, int32_t size, float wrapWidth, float tabSize,
                                                        float lineSpacing, float scale, int32_t style,
                                                        int32_t framesToKeep) = 0;
    virtual Vector2f GetCursorPosition(CachedTextGenerator* generator, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCharacterIndexAtPosition(CachedTextGenerator* generator, const Rectf& rect,
                                                const Vector2f& point) = 0;
    virtual void ClearTextGenerators() = 0;
    virtual int32_t CharacterIndexAtOffset(Font* font, const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                           float offset) = 0;
};
}
using TextRendering::ITextRendering;
class IAnimationBinding;
struct RuntimeTypeRecord;
class IAnimatedPropertyEvaluator;
class Object;
struct JobFence;
class IAnimation
{
public:
    virtual ~IAnimation() {}
    // The skeleton node of each bone name hash of an animator that drives an
    // optimized hierarchy; false when it keeps its transforms, has no
    // skeleton or a bone is missing (indices written so far stay).
    virtual bool GetSkeletonIndices(Object* /*animator*/, const uint32_t* /*boneNameHashes*/, uint32_t /*count*/,
                                    int32_t* /*indices*/)
    {
        return false;
    }
    // Lets curves of the type's properties bind through the binding under a
    // binding kind; a null binding withdraws the registration.
    virtual void RegisterAnimationBinding(const RuntimeTypeRecord* /*type*/, int /*bindingKind*/,
                                          IAnimationBinding* /*binding*/) {}
    // The fence of the animator's last evaluation job, which a skinning job
    // follows and then replaces; null for an object that is no animator.
    virtual JobFence* GetAnimatorFence(Object* /*animator*/) { return nullptr; }
    // An evaluator driving the managed target's fields from the clip's float
    // curves; null when the object is not a clip.
    virtual IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object* /*clip*/, mrt::Object* /*target*/)
    {
        return nullptr;
    }
    // Destroys what the holder points to and empties it.
    virtual void DestroyAnimationData(IAnimatedPropertyEvaluator*& /*holder*/) {}
};
class ICaptureScreenshot
{
public:
    virtual ~ICaptureScreenshot() {}
    virtual bool IsCapturePending() = 0;
    // Runs the pending capture (the frame's framebuffer bound for reading).
    virtual void Capture() = 0;
};
struct AABB;
struct Vector3f;
struct Vector4f;
class WindZone;
struct WindZoneListNode;
// The wind zones of the scene and their sums over a box (Runtime/Graphics/Wind).
class IWind
{
public:
    virtual ~IWind() {}
    // The sum of every zone's (pulse x main x direction, pulse x turbulence).
    virtual Vector4f ComputeWindForce(const AABB& bounds, float time) const = 0;
    // The sum of direction x main over the zones of the mode.
    virtual Vector3f GetWindDirection(const AABB& bounds, int mode) const = 0;
    // The head of the circular zone list.
    virtual WindZoneListNode* GetWindZones() = 0;
    // The zone record of the object's wind zone, or null.
    virtual WindZone* GetWindZone(const GameObject& gameObject) const = 0;
};
class IParticleSystem
{
public:
    virtual ~IParticleSystem() {}
    // Waits for every listed system's update; cameras call it before they
    // read particles.
    virtual void SyncAllSystems() {}
};
// What the 2D physics module needs of a rigid body (Modules/Physics2D).
class Rigidbody2DLink;
class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    // The fixed step of the default scene, and the poses between steps.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // Bodies follow moved transforms when automatic synchronisation is on.
    virtual void SyncTransforms() {}
    virtual void SetAutoSyncTransforms(bool on) { (void)on; }
    virtual bool GetAutoSyncTransforms() { return false; }
    virtual bool IsDefaultPhysicsScene(int handle) { return handle == GetDefaultPhysicsSceneHandle(); }
    // The handle stored on the engine scene of the game object's root; 0
    // without a scene.
    virtual int GetPhysicsSceneHandle(const GameObject& gameObject) { (void)gameObject; return 0; }
    // A rigid body's linear velocity (x, y) and whether it is kinematic.
    virtual void GetRigidbodyVelocity(const Rigidbody2DLink& rigidbody, float velocity[2])
    {
        (void)rigidbody;
        velocity[0] = velocity[1] = 0.0f;
    }
    virtual bool IsRigidbodyKinematic(const Rigidbody2DLink& rigidbody) { (void)rigidbody; return false; }
    virtual IPhysics2D* GetInterface() { return this; }
    // The managed Collision2D for a native 2D collision.
    virtual ScriptingObjectPtr ConvertCollisionToManaged(void* collision) { (void)collision; return nullptr; }    // A scene's own 2D physics scene; handles other than the default one are destroyed with the scene.
    virtual int CreatePhysicsScene() { return 0; }
    virtual void DestroyPhysicsScene(int handle) { (void)handle; }
    virtual int GetDefaultPhysicsSceneHandle() { return 0; }
    // As the 3D module's, through the 2D physics scene.
    virtual GameObject* RaycastClosestGameObject(const GameObject& from, const Ray& ray, float distance, uint32_t layerMask)
    {
        (void)from, (void)ray, (void)distance, (void)layerMask;
        return nullptr;
    }
    // Particle world collisions: the hits of particles moving through a
    // scene's colliders (and the pushes on bodies), which paths touch given
    // colliders, and applying the pushes (ParticleCollisionRecords.h).
    virtual void FindParticleCollisions(int sceneHandle, float timeStep, const ParticleCollisionBlock* blocks, int particleCount,
                                        const ParticleCollisionParams& params, ParticleCollisionHitList& hits,
                                        ParticleColliderForceList& forces)
    {
        (void)sceneHandle, (void)timeStep, (void)blocks, (void)particleCount, (void)params, (void)hits, (void)forces;
    }
    virtual void SegmentHitsColliders(ParticleSegmentBlock* blocks, int blockCount, ::Collider2D* const* colliders, int colliderCount)
    {
        (void)blocks, (void)blockCount, (void)colliders, (void)colliderCount;
    }
    virtual void ApplyParticleForces(const ParticleColliderForce2D* forces, size_t count) { (void)forces, (void)count; }
};
// Ray casts into a 3D physics scene for engine code outside the physics
// module (lens-flare occlusion, the camera's pointer test).
class IRaycast
{
public:
    virtual ~IRaycast() {}
    // The closest hit within the distance; false for none or an unknown scene.
    virtual bool Raycast(int sceneHandle, const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                         float maxDistance)
    {
        (void)sceneHandle, (void)ray, (void)layerMask, (void)triggerInteraction, (void)hit, (void)maxDistance;
        return false;
    }
    // Appends every hit to the array.
    virtual void RaycastAll(int sceneHandle, const Ray& ray, uint32_t layerMask, int32_t triggerInteraction,
                            dynamic_array<RaycastHit>& hits, float maxDistance)
    {
        (void)sceneHandle, (void)ray, (void)layerMask, (void)triggerInteraction, (void)hits, (void)maxDistance;
    }
    // The game object of the hit's body, else of its collider; null for none.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit)
    {
        (void)hit;
        return nullptr;
    }
    // Particle world collisions from the particle jobs (any thread): the
    // closest hit of each particle's swept sphere, and pushes on the bodies
    // hit. Step: its first value is the time step.
    virtual void ParticleWorldCollision(int sceneHandle, const float step[4], const ParticleWorldCollisionBlock* blocks,
                                        int blockCount, int particleLimit, const ParticleCollisionParams& params,
                                        dynamic_array<ParticleCollisionHit>& hits, dynamic_array<ParticleCollisionForce>& forces)
    {
        (void)sceneHandle, (void)step, (void)blocks, (void)blockCount, (void)particleLimit, (void)params, (void)hits, (void)forces;
    }
    // After the particle jobs, on the main thread.
    virtual void ApplyParticleForces(const dynamic_array<ParticleCollisionForce>& forces) { (void)forces; }
    // Whether each lane's path touches one of the colliders (components).
    virtual void ParticleColliderOverlap(ParticleColliderTestBlock* blocks, int blockCount, Vezoz::Component* const* colliders,
                                         int colliderCount)
    {
        (void)blocks, (void)blockCount, (void)colliders, (void)colliderCount;
    }
};
class IAnimationStateNetworkProvider { public: virtual ~IAnimationStateNetworkProvider() {} };
// Runtime/BaseClasses/IAssetBundle.h holds its operations.
class IAssetBundle;
// Runtime/BaseClasses/IVezozAnalytics.h holds its operations.
class BaseVezozAnalytics;
class IAudio
{
public:
    virtual ~IAudio() {}
    // A script behaviour's OnAudioFilterRead filter: a handle (0 for none) and its unit.
    virtual uint64_t CreateScriptFilter(MonoBehaviour& behaviour) { (void)behaviour; return 0; }
    virtual void* GetFilterUnit(uint64_t handle) { (void)handle; return nullptr; }
    virtual void* PeekFilterUnit(uint64_t handle) { (void)handle; return nullptr; }
    virtual void ReleaseScriptFilter(uint64_t handle) { (void)handle; }
    virtual void SetFilterBypass(void* unit, bool bypass) { (void)unit, (void)bypass; }
    // Pauses every source (nothing in the player pauses them all); the
    // player's quit stops the registered video players.
    virtual void SetPause(bool paused) { (void)paused; }
    virtual void StopVideoPlayers() {}
    // The video players hear of a single scene load before the old scenes go.
    virtual void OnSingleSceneLoad() {}
    // The player's pause and resume, and the module's own player-loop steps.
    virtual void SetPausedByApplication(bool paused) { (void)paused; }
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // The mixer's clock: 0 while the kit does not run.
    virtual uint64_t GetDSPClock() { return 0; }
    virtual int32_t GetOutputSampleRate() { return 0; }
    virtual int32_t GetDSPBufferSize() { return 0; }
    virtual void UpdateVideoTextures() {}
    virtual void VideoPlayersHookA() {}
    virtual void VideoPlayersHookB() {}
    // A clip streamed from a web stream; null when it cannot start.
    virtual void* CreateClipFromStream(void* stream, const char* url, bool realtime, bool compressed, int32_t type)
    {
        (void)stream, (void)url, (void)realtime, (void)compressed, (void)type;
        return nullptr;
    }
    virtual bool IsURLTypeSupported(const char* url) { (void)url; return false; }
    virtual void EmptyHookA() {}
    virtual void EmptyHookB() {}
    virtual void EmptyHookC() {}
    virtual void AwakeManagerFromLoad(int32_t mode) { (void)mode; }
    virtual bool SelectOutputDevice(const GUID& device) { (void)device; return false; }
    virtual void SetRequestedDevice(const GUID& device) { (void)device; }
    virtual int32_t GetNumOutputDrivers() { return 0; }
    virtual bool IsAudioDisabled() { return true; }
};
// The scene manager's unloading of every loaded scene (an accepted quit).
class ISceneUnloading
{
public:
    virtual ~ISceneUnloading() {}
    virtual void UnloadAllScenes() {}
};
// The engine globals a quality level sets: texture filtering and mip limit,
// the LOD group manager and the texture streaming manager.
class IQualitySettingsTargets
{
public:
    virtual ~IQualitySettingsTargets() {}
    virtual void SetAnisotropicMode(int32_t mode, bool forced) { (void)mode, (void)forced; }
    virtual void SetMasterTextureLimit(int32_t limit, bool reupload) { (void)limit, (void)reupload; }
    virtual bool HasLODGroupManager() { return false; }
    virtual void SetLODBias(float bias) { (void)bias; }
    virtual void SetMaximumLODLevel(int32_t level) { (void)level; }
    virtual void SetStreamingActive(bool active) { (void)active; }
    virtual void SetStreamingMemoryBudget(float megabytes) { (void)megabytes; }
    virtual int32_t GetStreamingRenderersPerFrame() { return 0; }
    virtual void SetStreamingRenderersPerFrame(int32_t count) { (void)count; }
};
// Every live light's final colour again, after a lighting switch changed.
class ILightColors
{
public:
    virtual ~ILightColors() {}
    virtual void RecalculateAllLightColors(bool linearIntensity) { (void)linearIntensity; }
};
// The realtime global illumination; its falloff table is shared with every
// light record while it runs.
class VezozInputLightFalloffTable;
struct EnlightenSceneMapping;
class Light;
class IRealtimeGI
{
public:
    virtual ~IRealtimeGI() {}
    // The table, made on first request; null when there is none.
    virtual VezozInputLightFalloffTable* GetInputLightFalloffTable() { return nullptr; }
    // The operations scene loading, lighting and material animation call,
    // in this order. All on the main thread.
    virtual bool UpdateRendererEmissiveColor(Object* renderer, const float colour[4]) { (void)renderer, (void)colour; return false; }
    virtual bool QueueMaterialUpdateForRenderer(int32_t rendererInstanceID) { (void)rendererInstanceID; return false; }
    // The scene's GI data folder; out stays unchanged when there is none.
    virtual void GetSceneGIDataPath(int32_t sceneHandle, core::string& out) { (void)sceneHandle, (void)out; }
    virtual void UpdateForLoadedScene(int32_t sceneHandle) { (void)sceneHandle; }
    virtual void UpdateForUnloadedScene(int32_t sceneHandle, const core::string& path, EnlightenSceneMapping& mapping)
    {
        (void)sceneHandle, (void)path, (void)mapping;
    }
    virtual bool LoadSceneData(int32_t sceneHandle, const core::string& dataPath, EnlightenSceneMapping& mapping)
    {
        (void)sceneHandle, (void)dataPath, (void)mapping;
        return true;
    }
    virtual void QueueAllMaterialUpdates() {}
    virtual void ForceEnvironmentUpdate() {}
    virtual void PauseUpdates() {}
    virtual void ReservedOperation() {}
    // The solver has produced its first output (probes captured on awake
    // wait for it).
    virtual bool IsOutputReady() { return true; }
    virtual bool GetUpdateToCompletion() { return false; }
    virtual void SetUpdateToCompletion(bool on) { (void)on; }
    virtual int32_t GetEnvironmentResolution() { return 0; }
    // The environment cube: six faces of n x n RGBA floats (24 n^2 floats).
    virtual bool SetEnvironmentData(const dynamic_array<float>& data) { (void)data; return false; }
    virtual size_t GetPendingMaterialUpdateCount() { return 0; }
    virtual void SetVisibleLights(Light* const* lights, size_t count) { (void)lights, (void)count; }
};
class Object;
// The engine's default cursor; needs the graphics device.
class ICursor
{
public:
    virtual ~ICursor() {}
    // Whether a cursor image can be made now (the graphics device exists).
    virtual bool CanSetCursor() { return false; }
    virtual void SetDefaultCursor(Object& texture, float hotspotX, float hotspotY) { (void)texture, (void)hotspotX, (void)hotspotY; }
};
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
IQualitySettingsTargets* GetQualitySettingsTargets();
void SetQualitySettingsTargets(IQualitySettingsTargets* module);
ILightColors* GetLightColorsModule();
void SetLightColorsModule(ILightColors* module);
IRealtimeGI* GetIRealtimeGI();
void SetIRealtimeGI(IRealtimeGI* module);
ICursor* GetICursor();
void SetICursor(ICursor* module);
ISceneUnloading* GetSceneUnloading();
void SetSceneUnloading(ISceneUnloading* module);
BaseVezozAnalytics* GetVezozAnalytics();
void SetVezozAnalytics(BaseVezozAnalytics* module);

// No module of this system fills these; they always answer null.
IVRDevice* GetVRDevice();
IOptionalCullingModule* GetOptionalCullingModule();
IOptionalShadowCullingModule* GetOptionalShadowCullingModule();
IOptionalPhysicsModule* GetOptionalPhysicsModule();
IOptionalSkinningPhysicsModule* GetOptionalSkinningPhysicsModule();
