/*
 * Hands out shared material copies for masking and for fallback fonts, and counts their users.
 * Stencil copies are matched by base material and stencil ID, and ReleaseStencilUse destroys one
 * with its last use. Fallback copies are matched by style material and atlas texture; when their
 * count reaches zero they are only queued, and a render callback purges the queue once a release
 * has set the pending flag. Everything sits in one state object, made at first use together with
 * its callback subscriptions. A new fallback copy has no uses yet, so whoever keeps it must retain
 * it and release it later.
 */
#include "managed/text-mesh/assets/MaterialRegistry.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "managed/engine/Debug.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/Masking/MaskUtilities.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        using P = MTX_ShaderProperties;

        // The entries a fallback copy's atlas-dependent floats come from, in copy order.
        const int32_t kAtlasFloats[] = {P::kGradientScale, 20, 21, P::kRegularWeight, P::kBoldWeight};

        struct State
        {
            std::vector<StencilMaterialEntry> stencilEntries;
            // The two maps change together: this one owns the entries by key, the next leads from
            // a copy's instance ID back to that key.
            std::unordered_map<int64_t, FallbackMaterialEntry> fallbackByKey;
            std::unordered_map<int32_t, int64_t> fallbackKeyByMaterialId;
            // May hold a key twice, or one whose copy is in use again; the purge checks each key
            // afresh.
            std::vector<int64_t> fallbackPurgeQueue;
            bool purgePending = false;
            // Both delegates are kept because ResetForTests must remove the same ones that were
            // added.
            mrt::Ref<Camera::CameraCallback> preRender;
            mrt::Ref<Canvas::WillRenderCanvases> willRender;
        };

        State* s_State = nullptr;

        State& Get()
        {
            if (s_State == nullptr)
            {
                // Stored before the subscriptions, so a handler that calls Get finds this state
                // and does not make a second one.
                s_State = new State();
                s_State->preRender = Camera::CameraCallback::Create(&MTX_MaterialRegistry::HandleCameraPreRender);
                // Combine keeps the handlers others have already put on the camera event.
                Camera::onPreRender = Camera::CameraCallback::Combine(Camera::onPreRender, s_State->preRender);
                s_State->willRender = Canvas::WillRenderCanvases::Create(&MTX_MaterialRegistry::HandleCanvasesWillRender);
                Canvas::add_willRenderCanvases(s_State->willRender);
            }
            return *s_State;
        }

        // Uses the engine's equality and reads no instance ID, so a null on either side is not
        // dereferenced here.
        bool Same(const mrt::Ref<Material>& a, const mrt::Ref<Material>& b) { return Object::op_Equality(a, b); }

        // The pointer stays valid while other entries are added, but not once its own entry is
        // erased.
        FallbackMaterialEntry* FindByKey(State& s, int64_t key)
        {
            const auto found = s.fallbackByKey.find(key);
            return found != s.fallbackByKey.end() ? &found->second : nullptr;
        }

        // Null for a material that is not a fallback copy, which is why retaining or releasing an
        // ordinary material has no effect on any count. The material itself must not be null.
        FallbackMaterialEntry* FindByMaterial(State& s, const mrt::Ref<Material>& material)
        {
            const auto found = s.fallbackKeyByMaterialId.find(material->GetInstanceID());
            return found != s.fallbackKeyByMaterialId.end() ? FindByKey(s, found->second) : nullptr;
        }

        void Destroy(const mrt::Ref<Material>& material)
        {
            if (Object::op_Implicit(material))
                Object::DestroyImmediate(material);
        }

        void CopyKeywords(const mrt::Ref<Material>& from, const mrt::Ref<Material>& to) { to->set_shaderKeywords(from->get_shaderKeywords()); }

        void Lower(FallbackMaterialEntry* entry, State& s)
        {
            --entry->useCount;
            // Reaching zero only queues the key; the copy stays usable and can be retained again
            // before the purge.
            if (entry->useCount <= 0)
                s.fallbackPurgeQueue.push_back(entry->fallbackKey);
        }
    }

    mrt::Ref<Material> MTX_MaterialRegistry::AcquireStencilMaterial(const mrt::Ref<Material>& base, int32_t stencilId)
    {
        State& s = Get();
        if (!base->HasProperty(P::Id(P::kStencilRef)))
        {
            Debug::LogWarning(mrt::Str("The material \"" + mrt::ToUtf8(base->get_name()) +
                                       "\" has no stencil reference property; masks cannot apply to text drawn with it."));
            // No entry is made for the base, so a later ReleaseStencilUse with it normally finds
            // nothing to lower.
            return base;
        }
        const int32_t baseId = base->GetInstanceID();
        // Both parts must match: one base used under stencil IDs 1 and 3 has two separate copies.
        for (StencilMaterialEntry& entry : s.stencilEntries)
            if (entry.baseMaterial->GetInstanceID() == baseId && entry.stencilId == stencilId)
            {
                ++entry.useCount;
                return entry.stencilMaterial;
            }
        mrt::Ref<Material> copy = Material::New(base);
        copy->set_hideFlags(static_cast<HideFlags>(kCopyHideFlags));
        CopyKeywords(base, copy);
        P::LoadPropertyIds();
        copy->SetFloat(P::Id(P::kStencilRef), static_cast<float>(stencilId));
        copy->SetFloat(P::Id(P::kStencilCompare), 4.0f);
        // The new entry already counts the caller's use, so each acquire needs one release.
        s.stencilEntries.push_back({base, copy, 1, stencilId});
        return copy;
    }

    mrt::Ref<Material> MTX_MaterialRegistry::ReplaceHeldStencilMaterial(const mrt::Ref<Material>& base, int32_t stencilId, mrt::Ref<Material>& held)
    {
        // Acquired before the old one is released. If both are the same copy with one use, the
        // count goes 1, 2, 1 and the copy survives; the other order would destroy it and make it
        // anew.
        const mrt::Ref<Material> copy = AcquireStencilMaterial(base, stencilId);
        if (held)
            ReleaseStencilUse(held);
        held = copy;
        return copy;
    }

    void MTX_MaterialRegistry::ReleaseStencilUse(const mrt::Ref<Material>& stencilMaterial)
    {
        State& s = Get();
        const int32_t id = stencilMaterial->GetInstanceID();
        for (size_t i = 0; i < s.stencilEntries.size(); ++i)
        {
            StencilMaterialEntry& entry = s.stencilEntries[i];
            if (entry.stencilMaterial->GetInstanceID() != id)
                continue;
            if (entry.useCount > 1)
            {
                --entry.useCount;
                return;
            }
            // The entry is a reference into the vector and no longer names this element after the
            // erase, so the copy is held separately until it is destroyed.
            const mrt::Ref<Material> copy = entry.stencilMaterial;
            s.stencilEntries.erase(s.stencilEntries.begin() + static_cast<std::ptrdiff_t>(i));
            Destroy(copy);
            return;
        }
    }

    int32_t MTX_MaterialRegistry::ComputeStencilMask(const mrt::Ref<GameObject>& gameObject)
    {
        const mrt::Ref<Transform> transform = gameObject->get_transform();
        const mrt::Ref<Transform> root = FindStencilRootCanvas(transform);
        const int32_t depth = UI::MaskUtilities::GetStencilDepth(transform, root);
        // Sets one low bit per mask level: depth 0 gives 0, 1 gives 1, 2 gives 3, 7 gives 127.
        // From 8 on the result stays at 255, the most that eight bits hold.
        return depth >= 8 ? 255 : (1 << depth) - 1;
    }

    mrt::Ref<Transform> MTX_MaterialRegistry::FindStencilRootCanvas(const mrt::Ref<Transform>& transform)
    {
        return UI::MaskUtilities::FindRootSortOverrideCanvas(transform);
    }

    mrt::Ref<Material> MTX_MaterialRegistry::ApplyMaterialModifiers(const mrt::Ref<Component>& component, const mrt::Ref<Material>& material)
    {
        // A null material is returned as null without asking the component's modifiers.
        if (!material)
            return nullptr;
        return UI::ApplyMaterialModifiers(component, material);
    }

    // Changes the given material itself and makes no entry, so the material should be the caller's
    // own copy, not a shared base.
    mrt::Ref<Material> MTX_MaterialRegistry::WriteStencilProperties(const mrt::Ref<Material>& material, int32_t stencilId)
    {
        material->SetFloat(P::Id(P::kStencilRef), static_cast<float>(stencilId));
        // Any nonzero ID gets the same compare value that AcquireStencilMaterial writes; ID 0 gets
        // the other one.
        material->SetFloat(P::Id(P::kStencilCompare), stencilId != 0 ? 4.0f : 8.0f);
        return material;
    }

    mrt::Ref<Material> MTX_MaterialRegistry::FindBaseOfStencil(const mrt::Ref<Material>& stencilMaterial)
    {
        for (const StencilMaterialEntry& entry : Get().stencilEntries)
            if (Same(entry.stencilMaterial, stencilMaterial))
                return entry.baseMaterial;
        // A material that is not registered as a stencil copy, a base included, gives null.
        return nullptr;
    }

    void MTX_MaterialRegistry::RegisterStencilMaterial(const mrt::Ref<Material>& base, const mrt::Ref<Material>& stencilMaterial, int32_t stencilId)
    {
        State& s = Get();
        for (StencilMaterialEntry& entry : s.stencilEntries)
            if (Same(entry.stencilMaterial, stencilMaterial))
            {
                // For a copy already known, the base and stencil ID passed in are ignored and only
                // its count rises.
                ++entry.useCount;
                return;
            }
        s.stencilEntries.push_back({base, stencilMaterial, 1, stencilId});
    }

    void MTX_MaterialRegistry::UnregisterStencilMaterial(const mrt::Ref<Material>& stencilMaterial)
    {
        State& s = Get();
        for (size_t i = 0; i < s.stencilEntries.size(); ++i)
            if (Same(s.stencilEntries[i].stencilMaterial, stencilMaterial))
            {
                // The entry goes whatever its use count, and the material is not destroyed: it
                // stays with the caller.
                s.stencilEntries.erase(s.stencilEntries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    void MTX_MaterialRegistry::ReleaseByBaseMaterial(const mrt::Ref<Material>& base)
    {
        State& s = Get();
        for (size_t i = 0; i < s.stencilEntries.size(); ++i)
        {
            StencilMaterialEntry& entry = s.stencilEntries[i];
            // The stencil ID plays no part here: the first entry made from this base loses one
            // use, and later entries with the same base are left for further calls.
            if (!Same(entry.baseMaterial, base))
                continue;
            const std::string copyName = mrt::ToUtf8(entry.stencilMaterial->get_name());
            if (entry.useCount > 1)
            {
                --entry.useCount;
                Debug::Log(mrt::Str("Stencil material \"" + copyName + "\" is still used " + std::to_string(entry.useCount) + " times."));
                return;
            }
            Debug::Log(mrt::Str("Stencil material \"" + copyName + "\" (" + std::to_string(entry.stencilMaterial->GetInstanceID()) +
                                ") is destroyed."));
            const mrt::Ref<Material> copy = entry.stencilMaterial;
            s.stencilEntries.erase(s.stencilEntries.begin() + static_cast<std::ptrdiff_t>(i));
            Destroy(copy);
            return;
        }
        // A null base has no name to read, so the message shows empty quotes for it.
        Debug::Log(mrt::Str("No stencil material was made from \"" + (base ? mrt::ToUtf8(base->get_name()) : std::string()) + "\"."));
    }

    void MTX_MaterialRegistry::DestroyAllStencilMaterials()
    {
        State& s = Get();
        if (s.stencilEntries.empty())
        {
            Debug::Log(mrt::Str("There are no stencil materials to destroy."));
            return;
        }
        std::vector<StencilMaterialEntry> entries;
        // The shared list is emptied before the first copy is destroyed. Use counts are ignored,
        // so holders are left with destroyed materials; a later release finds no entry for them.
        entries.swap(s.stencilEntries);
        for (const StencilMaterialEntry& entry : entries)
            Destroy(entry.stencilMaterial);
    }

    int64_t MTX_MaterialRegistry::FallbackKey(int32_t styleMaterialId, int32_t atlasTextureId)
    {
        // The style ID takes the high 32 bits and the atlas ID the low ones. Instance IDs can be
        // negative, so both pass through uint32_t: style 5 with atlas -2 gives 0x5FFFFFFFE,
        // whereas a sign-extended -2 would fill the high half and make every style share one key.
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(styleMaterialId)) << 32) |
                                    static_cast<uint64_t>(static_cast<uint32_t>(atlasTextureId)));
    }

    mrt::Ref<Material> MTX_MaterialRegistry::AcquireFallbackMaterial(const mrt::Ref<Material>& styleMaterial, const mrt::Ref<Material>& fontMaterial)
    {
        State& s = Get();
        const int32_t styleId = styleMaterial->GetInstanceID();
        const mrt::Ref<Texture> atlas = fontMaterial->GetTexture(P::Id(P::kMainTexture));
        // The atlas is dereferenced here, so the font material must have a main texture.
        const int64_t key = FallbackKey(styleId, atlas->GetInstanceID());
        // Returned without raising the count. The font material is not in the key, so another one
        // with the same atlas gets this copy too, with the floats of the first.
        if (FallbackMaterialEntry* known = FindByKey(s, key))
            return known->fallbackMaterial;
        mrt::Ref<Material> copy;
        // With the gradient scale on both sides, the copy takes the style's look but the font's
        // atlas and the floats that fit it. Otherwise it is a plain copy of the font material,
        // still stored under this style.
        if (styleMaterial->HasProperty(P::Id(P::kGradientScale)) && fontMaterial->HasProperty(P::Id(P::kGradientScale)))
        {
            copy = Material::New(styleMaterial);
            copy->set_hideFlags(static_cast<HideFlags>(kCopyHideFlags));
            copy->SetTexture(P::Id(P::kMainTexture), atlas);
            for (int32_t index : kAtlasFloats)
                copy->SetFloat(P::Id(index), fontMaterial->GetFloat(P::Id(index)));
        }
        else
        {
            copy = Material::New(fontMaterial);
        }
        // Starts at zero uses and is not queued, so a copy that is never retained and released is
        // not purged.
        s.fallbackByKey[key] = FallbackMaterialEntry{styleId, styleMaterial, key, copy, 0};
        // Retain and release are given only the material, and this entry leads them back to the
        // key.
        s.fallbackKeyByMaterialId[copy->GetInstanceID()] = key;
        return copy;
    }

    void MTX_MaterialRegistry::RetainFallbackMaterial(const mrt::Ref<Material>& material)
    {
        if (!material)
            return;
        // A key already queued is not taken out; the raised count makes the purge pass over it.
        if (FallbackMaterialEntry* entry = FindByMaterial(Get(), material))
            ++entry->useCount;
    }

    void MTX_MaterialRegistry::ReleaseFallbackUse(const mrt::Ref<Material>& material)
    {
        if (!material)
            return;
        State& s = Get();
        if (FallbackMaterialEntry* entry = FindByMaterial(s, material))
            Lower(entry, s);
        // Set even when the material is no fallback copy; the next callback then also handles keys
        // that DropFallbackUse queued.
        s.purgePending = true;
    }

    // Lowers the count as ReleaseFallbackUse does but does not ask for a purge: a queued key waits
    // until a release sets the flag or PurgeFallbackMaterials is called directly.
    void MTX_MaterialRegistry::DropFallbackUse(const mrt::Ref<Material>& material)
    {
        if (!material)
            return;
        State& s = Get();
        if (FallbackMaterialEntry* entry = FindByMaterial(s, material))
            Lower(entry, s);
    }

    void MTX_MaterialRegistry::PurgeFallbackMaterials()
    {
        State& s = Get();
        std::vector<int64_t> queue;
        // The loop works on its own list, so keys queued while it runs wait for the next purge.
        queue.swap(s.fallbackPurgeQueue);
        for (int64_t key : queue)
        {
            FallbackMaterialEntry* entry = FindByKey(s, key);
            // Release, retain, release queues a key twice: the first pass destroys the copy and
            // the second finds no entry. A count above zero means the copy was retained again
            // after it was queued.
            if (entry == nullptr || entry->useCount > 0)
                continue;
            // Held separately because erasing the key below destroys the entry that owns this Ref.
            const mrt::Ref<Material> copy = entry->fallbackMaterial;
            if (copy)
                s.fallbackKeyByMaterialId.erase(copy->GetInstanceID());
            s.fallbackByKey.erase(key);
            Destroy(copy);
        }
    }

    void MTX_MaterialRegistry::CopyPresetKeepingAtlas(const mrt::Ref<Material>& source, const mrt::Ref<Material>& destination)
    {
        // Unless both materials have the gradient scale, the destination is left as it was.
        if (!source->HasProperty(P::Id(P::kGradientScale)) || !destination->HasProperty(P::Id(P::kGradientScale)))
            return;
        // The atlas and its floats are read first, because the property copy overwrites them and
        // the glyphs would then be drawn with another font's atlas.
        const mrt::Ref<Texture> atlas = destination->GetTexture(P::Id(P::kMainTexture));
        // The size and both loops must match the length of kAtlasFloats; an entry added there
        // needs all three changed.
        float saved[5];
        for (int32_t i = 0; i < 5; ++i)
            saved[i] = destination->GetFloat(P::Id(kAtlasFloats[i]));
        destination->CopyPropertiesFromMaterial(source);
        CopyKeywords(source, destination);
        destination->SetTexture(P::Id(P::kMainTexture), atlas);
        for (int32_t i = 0; i < 5; ++i)
            destination->SetFloat(P::Id(kAtlasFloats[i]), saved[i]);
    }

    // Either event may come first: the one that finds the flag set purges, and the other then
    // returns early.
    void MTX_MaterialRegistry::HandleCameraPreRender(mrt::Ref<Camera>) { HandleCanvasesWillRender(); }

    void MTX_MaterialRegistry::HandleCanvasesWillRender()
    {
        State& s = Get();
        // The callbacks run again and again while rendering, so without a release they stop at
        // this test.
        if (!s.purgePending)
            return;
        PurgeFallbackMaterials();
        s.purgePending = false;
    }

    // This is the live list, so acquiring or releasing stencil materials can invalidate a caller's
    // iterators.
    const std::vector<StencilMaterialEntry>& MTX_MaterialRegistry::StencilEntries() { return Get().stencilEntries; }
    int32_t MTX_MaterialRegistry::FallbackCount() { return static_cast<int32_t>(Get().fallbackByKey.size()); }
    bool MTX_MaterialRegistry::PurgePending() { return Get().purgePending; }

    void MTX_MaterialRegistry::ResetForTests()
    {
        // Tests the pointer and does not call Get, which would make and subscribe a state just to
        // delete it.
        if (s_State == nullptr)
            return;
        for (const StencilMaterialEntry& entry : s_State->stencilEntries)
            Destroy(entry.stencilMaterial);
        for (const auto& [key, entry] : s_State->fallbackByKey)
            Destroy(entry.fallbackMaterial);
        // Unsubscribed before the state goes; handlers left behind would make a new state at the
        // next render and be subscribed twice.
        Camera::onPreRender = Camera::CameraCallback::Remove(Camera::onPreRender, s_State->preRender);
        Canvas::remove_willRenderCanvases(s_State->willRender);
        delete s_State;
        s_State = nullptr;
    }
}
