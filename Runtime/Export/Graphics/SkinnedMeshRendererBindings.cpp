// The native side of VezozEngine.SkinnedMeshRenderer: its bones and its mesh.

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/DynamicArray.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/SkinnedMeshRenderer.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

void SkinnedMeshRendererBindings::set_bones(mrt::Object* self, mrt::ArrayBase* bones)
{
    SkinnedMeshRenderer& renderer = *ScriptingBindingSelf<SkinnedMeshRenderer>(self);
    const int32_t count = bones != nullptr ? bones->Length() : 0;
    dynamic_array<InstanceID> ids((size_t)count);
    for (int32_t i = 0; i < count; ++i)
    {
        mrt::Ref<mrt::Object> bone = bones->GetReference(i);
        ids[(size_t)i] = bone ? GetInstanceIDFromScriptingWrapper(bone.Get()) : 0;
    }
    renderer.SetBones(ids.data(), (uint32_t)count);
}

void SkinnedMeshRendererBindings::set_sharedMesh(mrt::Object* self, mrt::Object* mesh)
{
    SkinnedMeshRenderer& renderer = *ScriptingBindingSelf<SkinnedMeshRenderer>(self);
    renderer.SetMesh(ScriptingBindingArgument<Mesh>(mesh));
}
