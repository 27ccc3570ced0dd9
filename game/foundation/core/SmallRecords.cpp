/*
 * Implements a few small managed types and registers them. Apart from two records with their text
 * forms, most of the code is one Start method that builds a skinned mesh, its two bones and an
 * animation clip by hand. That method depends on its order: components first, then geometry, then
 * bones that are placed before their bind poses are taken, and the clip last.
 */
#include "game/foundation/core/SmallRecords.h"

#include "Platform/ManagedRuntime/Format.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Graphics/Shader.h"

namespace Game
{
    // Null and objects of another class are unequal. Content plays no part, which agrees with the
    // constant hash code.
    bool EmptyContext::Equals(const mrt::Object* other) const { return other != nullptr && other->GetClass() == GetClass(); }

    mrt::Ref<mrt::String> EmptyContext::ToString() const { return mrt::Str("EmptyContext"); }

    IconKey::IconKey(int32_t group_, int32_t index_) : group(group_), index(index_) {}

    // Group 3 and index 7 give "icon_3_7". get_Name returns this same text, so a change here
    // changes the sprite's name too.
    mrt::Ref<mrt::String> IconKey::ToString() const { return mrt::Format(u"icon_{0}_{1}", group, index); }

    void IconKey::Bind(mrt::ClassBuilder<IconKey>& c)
    {
        c.Field("group", &IconKey::group);
        c.Field("index", &IconKey::index);
        c.Field("value", &IconKey::value);
        c.Method("get_Name", &IconKey::get_Name);
    }

    void SkinnedMeshSample::Start()
    {
        namespace VE = VezozEngine;
        const mrt::Ref<VE::GameObject> go = get_gameObject();
        go->AddComponent<VE::Animation>();
        go->AddComponent<VE::SkinnedMeshRenderer>();
        const mrt::Ref<VE::Animation> animation = GetComponent<VE::Animation>();
        const mrt::Ref<VE::SkinnedMeshRenderer> renderer = GetComponent<VE::SkinnedMeshRenderer>();

        const mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
        mesh->set_vertices(mrt::Array<VE::Vector3>::From({{-1, 0, 0}, {1, 0, 0}, {-1, 5, 0}, {1, 5, 0}}));
        mesh->set_uv(mrt::Array<VE::Vector2>::From({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
        // Both triangles wind the same way, so the whole quad faces one side. RecalculateNormals
        // works from vertices and triangles and has to follow them.
        mesh->set_triangles(mrt::Array<int32_t>::From({0, 2, 1, 2, 3, 1}));
        mesh->RecalculateNormals();
        // A player without the shader (a test engine without built-in
        // resources) still gets the skinned quad, drawn with no material.
        if (const mrt::Ref<VE::Shader> shader = VE::Shader::Find(mrt::Str(kShaderName)))
            renderer->set_material(VE::Material::New(shader));

        mrt::Ref<mrt::Array<VE::BoneWeight>> weights = mrt::Array<VE::BoneWeight>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            VE::BoneWeight weight{};
            weight.set_firstWeight(1);
            // Vertices 0 and 1 lie at height 0 and follow bone 0; vertices 2 and 3 at height 5
            // follow bone 1.
            weight.set_firstBoneIndex(i < 2 ? 0 : 1);
            (*weights)[i] = weight;
        }

        const mrt::Ref<VE::Transform> self = get_transform();
        mrt::Ref<VE::SkinnedMeshRenderer::TransformArray> bones = VE::SkinnedMeshRenderer::TransformArray::New(2);
        mrt::Ref<mrt::Array<VE::Matrix4x4>> bindPoses = mrt::Array<VE::Matrix4x4>::New(2);
        const char* const names[2] = {kLowerBoneName, kUpperBoneName};
        for (int32_t i = 0; i < 2; ++i)
        {
            const mrt::Ref<VE::Transform> bone = VE::GameObject::New(mrt::Str(names[i]))->get_transform();
            // Parented first, so that the local position below is relative to this object. The
            // bind pose is taken last: it carries mesh space into bone space, where height 5
            // becomes 0 for the upper bone.
            bone->set_parent(self);
            bone->set_localRotation(VE::Quaternion::get_identity());
            bone->set_localPosition(VE::Vector3(0, i == 0 ? 0.0f : 5.0f, 0));
            (*bones)[i] = bone;
            (*bindPoses)[i] = bone->get_worldToLocalMatrix() * self->get_localToWorldMatrix();
        }
        mesh->set_boneWeights(weights);
        mesh->set_bindposes(bindPoses);
        renderer->set_bones(bones);
        renderer->set_sharedMesh(mesh);

        // The sideways offset is 0, 3 and 0 at 0, 1 and 2 seconds; equal ends let the loop restart
        // without a jump.
        const mrt::Ref<VE::AnimationCurve> curve = mrt::New<VE::AnimationCurve>(
            mrt::Array<VE::Keyframe>::From({VE::Keyframe(0, 0), VE::Keyframe(1, 3), VE::Keyframe(2, 0)}));
        const mrt::Ref<VE::AnimationClip> clip = VE::AnimationClip::New();
        clip->set_legacy(true);
        // The curve finds its bone by name below this object. The upper bone is a sibling of the
        // lower one, not its child, so the upper edge stays still.
        clip->SetCurve(mrt::Str(kLowerBoneName), mrt::TypeOf<VE::Transform>::Get()->GetTypeObject(), mrt::Str(kPropertyName), curve);
        clip->set_wrapMode(VE::WrapMode::Loop);
        animation->AddClip(clip, mrt::Str(kClipName));
        animation->Play(mrt::Str(kClipName));
    }

    void SkinnedMeshSample::Bind(mrt::ClassBuilder<SkinnedMeshSample>& c) { c.Method("Start", &SkinnedMeshSample::Start); }

    void RegisterSmallRecordsClasses(mrt::Assembly& assembly)
    {
        assembly.Register<EmptyContext>("Game", "EmptyContext");
        assembly.Register<IconKey>("Game", "IconKey");
        assembly.Register<GameMarkerAttribute>("Game", "GameMarkerAttribute");
        assembly.Register<SkinnedMeshSample>("Game", "SkinnedMeshSample");
    }
}
