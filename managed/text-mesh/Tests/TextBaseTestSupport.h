/*
 * Lets a test judge a base setter by its trace. The overrides append to one shared list, so the
 * order across dirty calls and hooks can be compared as a whole. Some also copy a field while they
 * run, which shows whether the setter had stored the new value before calling the hook. The
 * fixture registers the component and hands out instances whose list and flags are already empty,
 * so what a test reads comes from its own calls.
 */
#pragma once

// A text component that records what the base asks of it: the graphic's
// dirty calls (V, L, M, A) and every virtual slot the base's setters reach,
// in order, without doing any of the work.

#include <string>
#include <vector>

#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/components/LayoutRecords.h"
#include "managed/text-mesh/components/SpriteFlipbook.h"
#include "managed/text-mesh/components/TextBase.h"

namespace TextMeshTest
{
    class RecordingText final : public TM::MTX_TextBase
    {
        MRT_CLASS(RecordingText, TM::MTX_TextBase)
    public:
        std::vector<std::string> calls;
        // What the field held when its hook ran.
        VE::Color32 fillColorAtHook{0, 0, 0, 0};
        // Starts at -1, like the mode below, so that a hook that never ran cannot pass for one
        // that saw zeros.
        VE::Vector4 marginsAtHook{-1.0f, -1.0f, -1.0f, -1.0f};
        int32_t meshUpdateModeAtRebuild = -1;
        // Meshes handed back by the sprite animation, with their material index.
        std::vector<std::pair<mrt::Ref<VE::Mesh>, int32_t>> pushedMeshes;

        // Empties the call list and the three flags only; the values captured by hooks and the
        // pushed meshes keep what they held.
        void Forget()
        {
            calls.clear();
            propertiesDirty = sizeDirty = inputDirty = false;
        }
        // Builds a short string in the fixed order P, S, I. Properties and input dirty give "PI",
        // and nothing dirty gives an empty string.
        std::string Flags() const { return std::string(propertiesDirty ? "P" : "") + (sizeDirty ? "S" : "") + (inputDirty ? "I" : ""); }

        void SetAllDirty() override { calls.push_back("A"); }
        void SetLayoutDirty() override { calls.push_back("L"); }
        void SetVerticesDirty() override { calls.push_back("V"); }
        void SetMaterialDirty() override { calls.push_back("M"); }

        void PrepareFontAsset() override { calls.push_back("PrepareFontAsset"); }
        void ApplySharedMaterial(const mrt::Ref<VE::Material>& material) override
        {
            calls.push_back("ApplySharedMaterial");
            // Unlike most overrides this one stores its argument, so code that reads
            // sharedMaterial afterwards finds the material just applied.
            sharedMaterial = material;
        }
        void SetMaterialArray(const mrt::Ref<mrt::Array<mrt::Ref<VE::Material>>>&) override { calls.push_back("SetMaterialArray"); }
        // The argument is ignored on purpose of the check: the field is what shows the order of
        // store and call.
        void FillColorChanged(VE::Color32) override
        {
            calls.push_back("FillColorChanged");
            fillColorAtHook = fillColor;
        }
        void EdgeColorChanged(VE::Color32) override { calls.push_back("EdgeColorChanged"); }
        void EdgeWidthChanged(float) override { calls.push_back("EdgeWidthChanged"); }
        void OverlayChanged() override { calls.push_back("OverlayChanged"); }
        void CullingChanged() override { calls.push_back("CullingChanged"); }
        // Returns a fixed 2.5, which a test can recognise wherever the base stores the padding.
        float ComputePadding() override
        {
            calls.push_back("ComputePadding");
            return 2.5f;
        }
        void RebuildNow() override
        {
            calls.push_back("RebuildNow");
            meshUpdateModeAtRebuild = meshUpdateMode;
        }
        void RecheckPadding() override { calls.push_back("RecheckPadding"); }
        void UpdateMarginRect() override
        {
            calls.push_back("UpdateMarginRect");
            marginsAtHook = margins;
        }
        void CrossFadeColorHook(VE::Color, float, bool, bool) override { calls.push_back("CrossFadeColorHook"); }
        void CrossFadeAlphaHook(float, float, bool) override { calls.push_back("CrossFadeAlphaHook"); }
        // Recorded only in pushedMeshes, so this call never appears in the ordered list.
        void PushSingleMesh(const mrt::Ref<VE::Mesh>& target, int32_t materialIndex) override { pushedMeshes.emplace_back(target, materialIndex); }
    };

    inline void RegisterTextBaseTestClasses(mrt::Assembly& a) { a.Register<RecordingText>("TextMeshTest", "RecordingText"); }

    class TextBaseFixture : public TextMeshFixture
    {
    protected:
        void SetUp() override
        {
            TextMeshFixture::SetUp();
            RegisterTestClasses(&RegisterTextBaseTestClasses);
        }
        // A recording text on its own rect (no canvas), its dirty calls forgotten.
        mrt::Ref<RecordingText> NewText(const char* name = "Text", const mrt::Ref<VE::Transform>& parent = nullptr)
        {
            mrt::Ref<RecordingText> text = NewGraphic<RecordingText>(name, parent);
            // Comes last, because creating the component can itself leave entries and flags.
            text->Forget();
            return text;
        }
    };
}
