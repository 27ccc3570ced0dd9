/*
 * Keeps a shared, reference-counted list of material copies that differ from their base only in
 * stencil, colour mask and alpha clip settings. Add returns the existing copy for the same base
 * and settings or builds a new one, and each successful Add must be matched by one Remove, which
 * destroys the copy when its count reaches 0. Graphics with equal settings therefore share one
 * material. Where no copy is needed or possible, Add hands back the base itself, and passing that
 * to Remove does nothing as long as it is not a cached copy.
 */
#include "managed/ui/Core/Masking/StencilMaterial.h"

#include "Platform/ManagedRuntime/Format.h"
#include "managed/engine/Debug.h"
#include "managed/ui/Utility/Misc.h"

namespace VezozEngine::UI
{
    namespace
    {
        std::vector<StencilMaterial::MatEntry>& List()
        {
            // Created on first use and never deleted, so the list stays usable while other static
            // objects are destroyed at exit.
            static std::vector<StencilMaterial::MatEntry>* s_List = new std::vector<StencilMaterial::MatEntry>();
            return *s_List;
        }

        // Compares the object pointers alone, so two materials with equal contents still count as
        // different bases.
        bool Same(const mrt::Ref<Material>& a, const mrt::Ref<Material>& b) { return a.Get() == b.Get(); }

        // The first of the six stencil properties the material lacks, or null.
        const char* MissingStencilProperty(const mrt::Ref<Material>& material)
        {
            // Alpha clip is not in this list: a material without that property can still be
            // stencil masked.
            static constexpr const char* kRequired[] = {
                StencilMaterial::kStencilRef,       StencilMaterial::kStencilPass,      StencilMaterial::kStencilCompare,
                StencilMaterial::kStencilReadMask,  StencilMaterial::kStencilWriteMask, StencilMaterial::kColorWriteMask,
            };
            for (const char* name : kRequired)
                if (!material->HasProperty(mrt::Str(name)))
                    return name;
            return nullptr;
        }
    }

    // Without explicit masks, all 8 stencil bits are read and written (255), as the outermost mask
    // needs.
    mrt::Ref<Material> StencilMaterial::Add(const mrt::Ref<Material>& baseMat, int32_t stencilID, StencilOp operation,
                                            CompareFunction compareFunction, ColorWriteMask colorWriteMask)
    {
        return Add(baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255);
    }

    mrt::Ref<Material> StencilMaterial::Add(const mrt::Ref<Material>& baseMat, int32_t stencilID, StencilOp operation,
                                            CompareFunction compareFunction, ColorWriteMask colorWriteMask, int32_t readMask, int32_t writeMask)
    {
        // With no stencil value and full colour there is nothing to change. An id of 0 with a
        // reduced colour mask still gets a copy.
        if ((stencilID <= 0 && colorWriteMask == ColorWriteMask::All) || !baseMat)
            return baseMat;

        if (const char* missing = MissingStencilProperty(baseMat))
        {
            Debug::LogWarning(mrt::Format(u"Material {0} has no {1} property: it is drawn without stencil masking", baseMat->get_name(),
                                          mrt::Str(missing)),
                              baseMat);
            return baseMat;
        }

        std::vector<MatEntry>& list = List();
        for (MatEntry& entry : list)
        {
            // All settings must match for a copy to be shared. Alpha clip is not compared because
            // it follows from the operation and the write mask.
            if (Same(entry.baseMat, baseMat) && entry.stencilId == stencilID && entry.operation == operation &&
                entry.compareFunction == compareFunction && entry.readMask == readMask && entry.writeMask == writeMask &&
                entry.colorMask == colorWriteMask)
            {
                // Every hit adds a holder, so a copy given to three callers needs three calls to
                // Remove before it goes.
                ++entry.count;
                return entry.customMat;
            }
        }

        MatEntry entry;
        entry.count = 1;
        entry.baseMat = baseMat;
        entry.customMat = Material::New(baseMat);
        entry.customMat->set_hideFlags(static_cast<HideFlags>(kCopyHideFlags));
        entry.stencilId = stencilID;
        entry.operation = operation;
        entry.compareFunction = compareFunction;
        entry.readMask = readMask;
        entry.writeMask = writeMask;
        entry.colorMask = colorWriteMask;
        // Only materials that write the stencil clip by alpha, so that transparent pixels leave no
        // mark. Replace with write mask 255 gives true; a masked graphic, with Keep and write mask
        // 0, gives false.
        entry.useAlphaClip = operation != StencilOp::Keep && writeMask > 0;

        const mrt::Ref<Material>& copy = entry.customMat;
        // The name lists every setting, so copies of the same base can be told apart when
        // inspecting materials.
        copy->set_name(mrt::Format(u"Stencil Id:{0}, Op:{1}, Comp:{2}, WriteMask:{3}, ReadMask:{4}, ColorMask:{5}, AlphaClip:{6} ({7})", stencilID,
                                   static_cast<int32_t>(operation), static_cast<int32_t>(compareFunction), writeMask, readMask,
                                   static_cast<int32_t>(colorWriteMask), entry.useAlphaClip, baseMat->get_name()));
        copy->SetInt(mrt::Str(kStencilRef), stencilID);
        copy->SetInt(mrt::Str(kStencilPass), static_cast<int32_t>(operation));
        copy->SetInt(mrt::Str(kStencilCompare), static_cast<int32_t>(compareFunction));
        copy->SetInt(mrt::Str(kStencilReadMask), readMask);
        copy->SetInt(mrt::Str(kStencilWriteMask), writeMask);
        copy->SetInt(mrt::Str(kColorWriteMask), static_cast<int32_t>(colorWriteMask));
        if (copy->HasProperty(mrt::Str(kAlphaClip)))
            copy->SetInt(mrt::Str(kAlphaClip), entry.useAlphaClip ? 1 : 0);
        if (entry.useAlphaClip)
            copy->EnableKeyword(mrt::Str(kAlphaClipKeyword));
        else
            copy->DisableKeyword(mrt::Str(kAlphaClipKeyword));

        // Taken before the move: copy refers to a field of entry, which no longer holds the
        // material once entry is in the list.
        mrt::Ref<Material> result = copy;
        list.push_back(std::move(entry));
        return result;
    }

    // Gives back one reference. Null and materials not in the list are ignored, so callers can
    // pass whatever Add returned.
    void StencilMaterial::Remove(const mrt::Ref<Material>& customMat)
    {
        if (!customMat)
            return;
        std::vector<MatEntry>& list = List();
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (!Same(list[i].customMat, customMat))
                continue;
            // While other holders remain, only the count changes.
            if (--list[i].count == 0)
            {
                // Out of the list before destroying: the destruction may reach back here.
                MatEntry entry = std::move(list[i]);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                Misc::DestroyImmediate(entry.customMat);
                entry.baseMat = nullptr;
            }
            return;
        }
    }

    // Destroys every copy whatever its count. A holder that calls Remove afterwards finds no
    // entry, and nothing happens.
    void StencilMaterial::ClearAll()
    {
        // The entries are moved out first, so a Remove triggered by the destruction sees an empty
        // list and cannot disturb this loop.
        std::vector<MatEntry> list = std::move(List());
        List().clear();
        for (MatEntry& entry : list)
        {
            Misc::DestroyImmediate(entry.customMat);
            entry.baseMat = nullptr;
        }
    }

    // This is the live list and not a snapshot: a later Add or Remove can invalidate references
    // and iterators into it.
    const std::vector<StencilMaterial::MatEntry>& StencilMaterial::entries() { return List(); }
}
