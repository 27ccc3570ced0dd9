/*
 * Resolves the distance-field shader's property names to ids, writes the scale ratios into
 * materials and turns a material's effects into one padding value. The entry points that read the
 * id table load it first, and the helpers in the unnamed namespace rely on that. Padding starts
 * with a ratio refresh that writes to the material itself, then the scaled effects are gathered
 * into a PaddingState, the largest side is taken and the gradient scale converts it to pixels. The
 * id table, the loaded flag and the clamp are static and shared by all materials.
 */
#include "managed/text-mesh/assets/ShaderProperties.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/Graphics/Shader.h"

namespace VezozEngine::TextMesh
{
// The same list is included twice: this pass keeps the property names and drops the keywords, the
// next does the reverse. The index argument is discarded, so the order of the entries in the list
// alone decides their array positions, and it must agree with the enums in the header.
#define SDF_PROPERTY(index, name) name,
#define SDF_KEYWORD(index, text)
    const char* const MTX_ShaderProperties::kPropertyNames[kPropertyCount] = {
#include "data/shaders/TextDistanceFieldNames.inc"
    };
#undef SDF_PROPERTY
#undef SDF_KEYWORD
#define SDF_PROPERTY(index, name)
#define SDF_KEYWORD(index, text) text,
    const char* const MTX_ShaderProperties::kKeywordNames[kKeywordCount] = {
#include "data/shaders/TextDistanceFieldNames.inc"
    };
#undef SDF_PROPERTY
#undef SDF_KEYWORD

    // All zero until LoadPropertyIds has run.
    int32_t MTX_ShaderProperties::propertyIds[kPropertyCount] = {};
    // Part of the gradient scale held back from the effects: at 1, a scale of 10 leaves them 9.
    float MTX_ShaderProperties::ratioClamp = 1.0f;
    bool MTX_ShaderProperties::idsLoaded = false;

    namespace
    {
        using P = MTX_ShaderProperties;

        const mrt::Ref<mrt::String>* KeywordTexts()
        {
            // The managed strings are made on the first call and then live as long as the program;
            // ResetForTests leaves them alone.
            static const mrt::Ref<mrt::String>* s_Texts = [] {
                static mrt::Ref<mrt::String> texts[P::kKeywordCount];
                for (int32_t i = 0; i < P::kKeywordCount; ++i)
                    texts[i] = mrt::Str(P::kKeywordNames[i]);
                return texts;
            }();
            return s_Texts;
        }

        // A linear search by text; an absent keyword array counts as having none.
        bool HasKeyword(const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>>& keywords, int32_t index)
        {
            if (!keywords)
                return false;
            const mrt::Ref<mrt::String>& wanted = KeywordTexts()[index];
            for (int32_t i = 0; i < keywords->Length(); ++i)
                if ((*keywords)[i] == wanted)
                    return true;
            return false;
        }

        // Has and Get index the id table directly and do not load it, so LoadPropertyIds must have
        // run before either is called.
        bool Has(const mrt::Ref<Material>& m, int32_t index) { return m->HasProperty(P::propertyIds[index]); }
        float Get(const mrt::Ref<Material>& m, int32_t index) { return m->GetFloat(P::propertyIds[index]); }

        // What one material's effects reach, in units of the gradient scale;
        // the array form carries these from one material to the next.
        struct PaddingState
        {
            float ratioA = 0.0f, dilation = 0.0f, softness = 0.0f, width = 0.0f;
            float ratioB = 0.0f, glowOffset = 0.0f, glowOuter = 0.0f;
            float ratioC = 0.0f;
            float side[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, bottom, right, top
        };

        void AddMaterialPadding(const mrt::Ref<Material>& material, float extra, PaddingState& s)
        {
            // Must come first: the ratios read below are the ones this call has just stored from
            // the material's current values.
            P::RefreshScaleRatios(material);
            const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> keywords = material->get_shaderKeywords();
            // A property the material lacks leaves the state untouched, so the value is 0 for the
            // first material and the previous material's for later ones.
            if (Has(material, P::kScaleRatioA))
                s.ratioA = Get(material, P::kScaleRatioA);
            if (Has(material, P::kFaceDilation))
                s.dilation = Get(material, P::kFaceDilation) * s.ratioA;
            if (Has(material, P::kOutlineSoftness))
                s.softness = Get(material, P::kOutlineSoftness) * s.ratioA;
            if (Has(material, P::kOutlineWidth))
                s.width = Get(material, P::kOutlineWidth) * s.ratioA;
            if (Has(material, P::kGlowOffset) && HasKeyword(keywords, P::kGlowKeyword))
            {
                if (Has(material, P::kScaleRatioB))
                    s.ratioB = Get(material, P::kScaleRatioB);
                s.glowOffset = Get(material, P::kGlowOffset) * s.ratioB;
                s.glowOuter = Get(material, P::kGlowOuter) * s.ratioB;
            }
            // Outline and glow both start from the dilated face, so the wider of the two counts,
            // not their sum. Dilation 0.1, softness 0.1, width 0.2 and a glow of 0.3 + 0.4 give
            // max(0.4, 0.8) = 0.8.
            const float uniform = std::max(s.dilation + s.softness + s.width, s.dilation + s.glowOffset + s.glowOuter);
            if (Has(material, P::kUnderlaySoftness) && HasKeyword(keywords, P::kUnderlayKeyword))
            {
                if (Has(material, P::kScaleRatioC))
                    s.ratioC = Get(material, P::kScaleRatioC);
                // The offset shifts the underlay, adding to the side it moves towards and taking
                // from the opposite one. A reach of 0.5 with ox 0.3 needs 0.2 on the left and 0.8
                // on the right.
                const float ox = Get(material, P::kUnderlayOffsetX) * s.ratioC;
                const float oy = Get(material, P::kUnderlayOffsetY) * s.ratioC;
                const float reach = s.dilation + Get(material, P::kUnderlayDilation) * s.ratioC + Get(material, P::kUnderlaySoftness) * s.ratioC;
                s.side[0] = std::max(s.side[0], reach - ox);
                s.side[1] = std::max(s.side[1], reach - oy);
                s.side[2] = std::max(s.side[2], reach + ox);
                s.side[3] = std::max(s.side[3], reach + oy);
            }
            // Sides start at 0 and never shrink, so over several materials they hold the largest
            // need so far. The cap of 1 stands for the whole gradient scale; an extra of 4 brings
            // each side straight to it.
            for (float& c : s.side)
                c = std::min(std::max(c, uniform) + extra, 1.0f);
        }

        float Largest(const PaddingState& s) { return std::max(std::max(s.side[0], s.side[1]), std::max(s.side[2], s.side[3])); }

        // A material drawn from a distance field has a spread; one of 0
        // gets its ratios fixed at 1 and pads as a plain material.
        bool IsDistanceField(const mrt::Ref<Material>& material)
        {
            if (!Has(material, P::kGradientScale))
                return false;
            // Ratios are not refreshed on this path because AddMaterialPadding does it.
            if (Get(material, P::kGradientScale) != 0.0f)
                return true;
            P::RefreshScaleRatios(material);
            return false;
        }
    }

    // The index is not range-checked; pass a value from Property.
    int32_t MTX_ShaderProperties::Id(int32_t index)
    {
        LoadPropertyIds();
        return propertyIds[index];
    }

    const mrt::Ref<mrt::String>& MTX_ShaderProperties::KeywordText(int32_t index) { return KeywordTexts()[index]; }

    void MTX_ShaderProperties::LoadPropertyIds()
    {
        if (idsLoaded)
            return;
        idsLoaded = true;
        for (int32_t i = 0; i < kPropertyCount; ++i)
            propertyIds[i] = Shader::PropertyToID(mrt::Str(kPropertyNames[i]));
    }

    // Fits the effects into the gradient scale by storing factors that shrink them when their sum
    // exceeds 1. The material must not be null, as it is dereferenced at once.
    void MTX_ShaderProperties::RefreshScaleRatios(const mrt::Ref<Material>& materialRef)
    {
        Material& material = *materialRef;
        LoadPropertyIds();
        const bool ratiosOff = HasKeyword(material.get_shaderKeywords(), kRatiosOffKeyword);
        const float g = material.GetFloat(propertyIds[kGradientScale]);
        const bool fixed = ratiosOff || g == 0.0f;
        const float d = material.GetFloat(propertyIds[kFaceDilation]);
        // The heavier of the two weights is used, so one stored ratio serves both regular and bold
        // glyphs.
        const float w = std::max(material.GetFloat(propertyIds[kRegularWeight]), material.GetFloat(propertyIds[kBoldWeight]));
        const float t = material.GetFloat(propertyIds[kOutlineWidth]);
        const float s = material.GetFloat(propertyIds[kOutlineSoftness]);
        const float o = d + w * 0.25f;
        // With g 10, clamp 1 and s + t + o = 1.5 this is 9 / 15 = 0.6, and the scaled effects then
        // take 1.5 * 0.6 * 10 = 9, just what the clamp leaves. The divisor's floor of 1 keeps
        // small effects from being enlarged.
        const float a = fixed ? 1.0f : (g - ratioClamp) / (g * std::max(1.0f, s + t + o));
        material.SetFloat(propertyIds[kScaleRatioA], a);
        // What the dilated face leaves for glow and underlay. With g 10, clamp 1 and o 0.25 it is
        // 9 - 2.25 = 6.75; from o = 1 upwards nothing is left when g exceeds the clamp, and B and
        // C become 0.
        const float reach = std::max(0.0f, g - ratioClamp - o * (g - ratioClamp));
        if (material.HasProperty(propertyIds[kGlowOffset]))
        {
            const float extent = material.GetFloat(propertyIds[kGlowOffset]) + material.GetFloat(propertyIds[kGlowOuter]);
            material.SetFloat(propertyIds[kScaleRatioB], fixed ? 1.0f : reach / (g * std::max(1.0f, extent)));
        }
        if (material.HasProperty(propertyIds[kUnderlayOffsetX]))
        {
            // An offset uses up room whichever way it points, so the larger absolute axis counts.
            // Offsets -0.8 and 0.5 with dilation 0.2 and softness 0.5 make 1.5; a reach of 6.75 at
            // g 10 then stores 6.75 / 15 = 0.45.
            const float offset = std::max(std::fabs(material.GetFloat(propertyIds[kUnderlayOffsetX])),
                                          std::fabs(material.GetFloat(propertyIds[kUnderlayOffsetY])));
            const float extent = offset + material.GetFloat(propertyIds[kUnderlayDilation]) + material.GetFloat(propertyIds[kUnderlaySoftness]);
            material.SetFloat(propertyIds[kScaleRatioC], fixed ? 1.0f : reach / (g * std::max(1.0f, extent)));
        }
    }

    float MTX_ShaderProperties::ComputePadding(const mrt::Ref<Material>& material, bool extraPadding, bool)
    {
        LoadPropertyIds();
        if (!Object::op_Implicit(material))
            return 0.0f;
        const float extra = extraPadding ? 4.0f : 0.0f;
        if (!IsDistanceField(material))
            return extra;
        PaddingState state;
        AddMaterialPadding(material, extra, state);
        const float scale = Get(material, kGradientScale);
        // A largest side of 0.6 at a gradient scale of 10 gives 6.5.
        return Largest(state) * scale + 0.5f;
    }

    float MTX_ShaderProperties::ComputePadding(const mrt::Ref<mrt::Array<mrt::Ref<Material>>>& materials, bool extraPadding, bool)
    {
        LoadPropertyIds();
        if (!materials || materials->Length() == 0)
            return 0.0f;
        const float extra = extraPadding ? 4.0f : 0.0f;
        const mrt::Ref<Material>& first = (*materials)[0];
        // The first material alone decides whether the whole array counts as distance field, and
        // its gradient scale converts the result for all.
        if (!IsDistanceField(first))
            return extra;
        // One state serves the whole loop, which is what carries missing values and the largest
        // sides along.
        PaddingState state;
        for (int32_t i = 0; i < materials->Length(); ++i)
            AddMaterialPadding((*materials)[i], extra, state);
        return Largest(state) * Get(first, kGradientScale) + 0.25f;
    }

    // Needs both the clip rectangle property and one of the three mask keywords; a keyword alone
    // is not enough.
    bool MTX_ShaderProperties::HasMaskingKeyword(const mrt::Ref<Material>& material)
    {
        LoadPropertyIds();
        if (!Object::op_Implicit(material) || !Has(material, kClipRect))
            return false;
        const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> keywords = material->get_shaderKeywords();
        return HasKeyword(keywords, kMaskSoftKeyword) || HasKeyword(keywords, kMaskHardKeyword) || HasKeyword(keywords, kMaskTextureKeyword);
    }

    void MTX_ShaderProperties::ResetForTests()
    {
        idsLoaded = false;
        ratioClamp = 1.0f;
        std::fill(std::begin(propertyIds), std::end(propertyIds), 0);
    }
}
