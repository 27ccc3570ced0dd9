// The internal calls of the managed particle system, its main and
// texture-sheet module handles and the particle renderer. The system's own
// calls check their receiver first; the module calls take the system as
// their first argument and answer 0 for a missing one, except the
// scaling-mode setter, which raises.

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/EmitParams.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Scripting/IcallMarshalling.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Transform/Transform.h"

// The same list is named again before InternalCallRegistration.h at the end of the file. The two
// paths have to stay equal, so that both includes work from one set of calls.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ParticleSystemModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
const char kParticleModuleAssembly[] = "VezozEngine.ParticleSystemModule.dll";
// The element size handed to the array marshaller. It comes from the native struct, which the
// assertion below pins to 124 bytes, so an array of 10 records spans 1240 bytes.
constexpr int32_t kParticleRecordSize = int32_t(sizeof(Particle));
// The sizes the managed-value check compares the managed records with.
static_assert(sizeof(Particle) == 124, "the managed particle record");
// Emit_Injected copies this record as raw bytes, so a field added on only one side would shift
// what follows it. The 136 bytes hold a whole 124-byte Particle and 12 bytes more.
static_assert(sizeof(EmitParams) == 136, "the managed emission record");

// The system a module handle holds, or null when it is gone.
ParticleSystem* ModuleSystem(mrt::Object* system)
{
    return ScriptingBindingArgument<ParticleSystem>(system);
}

Particle ReadParticleRecord(const void* address)
{
    Particle particle;
    // The address has no type and may not be aligned for a Particle, so the bytes are copied into
    // a local instead of being read through a cast. It must point at a full record.
    std::memcpy(&particle, address, sizeof(particle));
    return particle;
}

Transform* SystemTransform(ParticleSystem& system)
{
    // Either lookup can come back null, and the callers then do nothing: the simulate and play
    // walks both need a transform to start from.
    GameObject* go = system.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}
} // namespace

// ParticleSystem -------------------------------------------------------------

int32_t ParticleSystemBindings::get_particleCount(mrt::Object* self)
{
    return ScriptingBindingSelf<ParticleSystem>(self)->GetScriptParticleCount();
}

float ParticleSystemBindings::GetParticleCurrentSize(mrt::Object* self, const void* particle)
{
    ParticleSystem* system = ScriptingBindingSelf<ParticleSystem>(self);
    return system->GetParticleCurrentSize(ReadParticleRecord(particle));
}

void ParticleSystemBindings::GetParticleCurrentColor_Injected(mrt::Object* self, const void* particle, void* color)
{
    ParticleSystem* system = ScriptingBindingSelf<ParticleSystem>(self);
    // The colour leaves as one packed 32-bit value, so the caller's buffer has to hold at least
    // four bytes.
    const std::uint32_t result = system->GetParticleCurrentColor(ReadParticleRecord(particle)).GetUInt32();
    std::memcpy(color, &result, sizeof(result));
}

void ParticleSystemBindings::SetParticles(mrt::Object* self, mrt::ArrayBase* particles, int32_t size, int32_t offset)
{
    ParticleSystem* system = ScriptingBindingSelf<ParticleSystem>(self);
    IcallArrayMarshaller borrowed(particles, kParticleModuleAssembly, "VezozEngine", "ParticleSystem/Particle", kParticleRecordSize);
    const int32_t length = int32_t(borrowed.GetElementCount());
    // An empty array is handed on as null with length 0. SetParticles accepts that pair and cuts
    // the system down to offset particles, so an offset of 0 clears it.
    const Particle* data = length > 0 ? reinterpret_cast<const Particle*>(borrowed.GetNativeArray().data()) : nullptr;
    system->SetParticles(data, length, size, offset);
    // The data pointer leads into the borrowed array, so the borrow ends only after the system has
    // read the records.
    borrowed.Finish();
}

int32_t ParticleSystemBindings::GetParticles(mrt::Object* self, mrt::ArrayBase* particles, int32_t size, int32_t offset)
{
    ParticleSystem* system = ScriptingBindingSelf<ParticleSystem>(self);
    // The receiver is checked before the array, so a missing system is reported first when both
    // are wrong.
    if (particles == nullptr)
        RaiseScriptingException(CreateArgumentNullException("particles"));
    IcallArrayMarshaller borrowed(particles, kParticleModuleAssembly, "VezozEngine", "ParticleSystem/Particle", kParticleRecordSize);
    const int32_t length = int32_t(borrowed.GetElementCount());
    int32_t copied = 0;
    // With no room in the array the native call is skipped and the answer stays 0. Otherwise the
    // answer can be smaller than the array when fewer particles are live.
    if (length > 0)
        copied = system->GetParticles(reinterpret_cast<Particle*>(borrowed.GetNativeArray().data()), length, size, offset);
    // The records are written through the borrowed pointer, so the borrow ends after the copy and
    // before the count is returned.
    borrowed.Finish();
    return copied;
}

void ParticleSystemBindings::Simulate(mrt::Object* self, float t, bool withChildren, bool restart, bool fixedTimeStep)
{
    ParticleSystem* system = ScriptingBindingSelf<ParticleSystem>(self);
    // The two switches travel as bits of one value. Without the restart bit, Simulate goes on from
    // the present state instead of resetting first.
    const std::uint32_t flags = (fixedTimeStep ? ParticleSystem::kSimulateFixedStep : 0u) | (restart ? ParticleSystem::kSimulateRestart : 0u);
    if (Transform* transform = SystemTransform(*system))
        ParticleSystem::SimulateHierarchy(*transform, withChildren, flags, t);
}

void ParticleSystemBindings::Play(mrt::Object* self, bool withChildren)
{
    ParticleSystem* system = ScriptingBindingSelf<ParticleSystem>(self);
    if (Transform* transform = SystemTransform(*system))
        ParticleSystem::PlayHierarchy(*transform, withChildren);
}

void ParticleSystemBindings::Emit_Internal(mrt::Object* self, int32_t count)
{
    ScriptingBindingSelf<ParticleSystem>(self)->EmitCount(count);
}

void ParticleSystemBindings::Emit_Injected(mrt::Object* self, const void* emitParams, int32_t count)
{
    ParticleSystem* system = ScriptingBindingSelf<ParticleSystem>(self);
    EmitParams params;
    std::memcpy(static_cast<void*>(&params), emitParams, sizeof(params));
    system->EmitWithParams(params, count);
}

void ParticleSystemBindings::Internal_EmitOld(mrt::Object* self, const void* particle)
{
    ParticleSystem* system = UnwrapSelfOrRaise<ParticleSystem>(&self);
    // The record goes in as given, apart from a cut lifetime and the inherited velocity. No start
    // values are generated for it, unlike in Emit_Injected.
    system->EmitParticleRecord(ReadParticleRecord(particle));
}

// ParticleSystem/MainModule --------------------------------------------------

int32_t ParticleSystem_MainModuleBindings::GetSimulationSpace(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    // The raw setting is the answer; the emission code treats 1 as world space. The 0 for a
    // missing system looks the same as a stored 0.
    return native != nullptr ? native->GetSettings().moveWithTransform : 0;
}

void ParticleSystem_MainModuleBindings::SetScalingMode(mrt::Object* system, int32_t mode)
{
    ParticleSystem* native = ModuleSystem(system);
    if (native == nullptr)
        RaiseScriptingException(CreateManagedExceptionWithMessage(
            "System", "NullReferenceException", "Do not create your own module instances, get them from a ParticleSystem instance"));
    // The native setter clamps to the range 0 to 2, so a script that sets 7 reads back 2.
    native->SetScalingMode(mode);
}

int32_t ParticleSystem_MainModuleBindings::GetScalingMode(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetSettings().scalingMode : 0;
}

int32_t ParticleSystem_MainModuleBindings::GetMaxParticles(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetModules().initial.maxNumParticles : 0;
}

// ParticleSystem/TextureSheetAnimationModule ---------------------------------

bool ParticleSystem_TextureSheetAnimationModuleBindings::GetEnabled(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr && native->GetModules().uv.enabled;
}

int32_t ParticleSystem_TextureSheetAnimationModuleBindings::GetNumTilesX(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetModules().uv.tilesX : 0;
}

int32_t ParticleSystem_TextureSheetAnimationModuleBindings::GetNumTilesY(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetModules().uv.tilesY : 0;
}

int32_t ParticleSystem_TextureSheetAnimationModuleBindings::GetAnimationType(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetModules().uv.animationType : 0;
}

int32_t ParticleSystem_TextureSheetAnimationModuleBindings::GetCycleCount(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? int32_t(native->GetModules().uv.cycles) : 0;
}

int32_t ParticleSystem_TextureSheetAnimationModuleBindings::GetRowIndex(mrt::Object* system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetModules().uv.rowIndex : 0;
}

// ParticleSystemRenderer -----------------------------------------------------

int32_t ParticleSystemRendererBindings::Internal_GetMeshCount(mrt::Object* self)
{
    return ScriptingBindingSelf<ParticleSystemRenderer>(self)->GetMeshCount();
}

void RegisterParticleSystemScriptBindings()
{
// The include stands inside the function body, so the macro and the include have to stay between
// these braces.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ParticleSystemModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
