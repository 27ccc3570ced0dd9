/*
 * Builds a small text world in memory, so that a fuzz target needs no asset files. A target first
 * passes its resource index to StartProgram, which registers the text classes and loads the shader
 * property ids, and may then call AddSettings and MakeFont in either order. MakeFont calls
 * MakeShader for its material, and AddSettings adds to the same index that StartProgram installed.
 * The index is the one piece of state they share, and it belongs to the target.
 */
#pragma once

// What the text fuzz targets share: the program with the text package,
// quiet, reading its resources from the target's index; the settings
// asset at its resource path; a font with metrics, glyphs, an atlas and a
// one-pass material over it.

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Shader.h"
#include "Runtime/Logging/LogSystem.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "testing/ManagedUiProgram.h"

namespace TextFuzzWorld
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;
    using P = TM::MTX_ShaderProperties;

    // Leaves the format and its arguments unread, so a logged message costs no formatting here.
    inline bool Quiet(int, const char*, va_list) { return false; }

    // The address of resources is kept by the engine beyond this call, so the object must outlive
    // every later lookup; a local of one input would dangle.
    inline void StartProgram(ProgramResources& resources)
    {
        StartManagedUiProgram({EngineManagedAssembly{TM::kTextMeshAssembly, &TM::RegisterTextMeshClasses}});
        SetLogOutputHook(&Quiet);
        SetScriptingResourceIndex(&resources);
        // MakeFont looks up the main texture's id through P::Id, so this has to run before it.
        P::LoadPropertyIds();
    }

    inline mrt::Ref<TM::MTX_SettingsData> AddSettings(ProgramResources& resources)
    {
        mrt::Ref<TM::MTX_SettingsData> settings = VE::ScriptableObject::CreateInstance<TM::MTX_SettingsData>();
        // The entry names the asset by instance ID, so fields the caller sets on the returned
        // object later belong to the same asset the path leads to.
        resources.entries.push_back({TM::MTX_SettingsData::kResourcePath, settings->GetInstanceID()});
        return settings;
    }

    // A one-pass shader with the main texture, enough for the font's material.
    inline mrt::Ref<VE::Shader> MakeShader()
    {
        auto form = std::make_unique<SerializedShader>();
        form->m_Name = "Text/Fuzz";
        SerializedProperty texture;
        texture.m_Name = VE::Material::kMainTextureName;
        texture.m_Type = 4;
        texture.m_DefTexture.m_TexDim = 2;
        form->m_PropInfo.m_Props.push_back(texture);
        form->m_SubShaders.resize(1);
        form->m_SubShaders[0].m_Passes.emplace_back();
        ::Shader* made = CreateObjectOfType<::Shader>(kMemShader);
        // The form is moved away here, so its properties and passes must be complete by now.
        made->SetParsedForm(std::move(form));
        made->PostLoadAssetWork();
        made->AwakeFromLoad();
        return mrt::Cast<VE::Shader>(ScriptingWrapperForObject(made));
    }

    // ASCII (a space advances 3, the rest 6) and the extra codes (6).
    inline mrt::Ref<TM::MTX_FontAssetData> MakeFont(std::initializer_list<int32_t> extraCodes)
    {
        mrt::Ref<TM::MTX_FontAssetData> font = VE::ScriptableObject::CreateInstance<TM::MTX_FontAssetData>();
        font->set_name(mrt::Str("Fuzz Font"));
        font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
        font->faceMetrics->designSize = 10.0f;
        font->faceMetrics->metricScale = 1.0f;
        font->faceMetrics->lineAdvance = 12.0f;
        // Ascent 8 down to descent -2 spans the design size of 10; a line advance of 12 leaves 2
        // between lines.
        font->faceMetrics->ascent = 8.0f;
        font->faceMetrics->descent = -2.0f;
        font->faceMetrics->atlasWidth = 128.0f;
        font->faceMetrics->atlasHeight = 128.0f;
        font->faceMetrics->scriptSizeFactor = 0.5f;
        font->faceMetrics->tabAdvance = 20.0f;
        auto add = [&](int32_t code, float advance) {
            mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
            glyph->code = code;
            glyph->width = 5.0f;
            glyph->height = 7.0f;
            glyph->advance = advance;
            font->glyphList->Add(glyph);
        };
        // Codes 32 to 126, which is 95 glyphs; tab, line feed and other control codes have to come
        // through extraCodes.
        for (int32_t code = 32; code < 127; ++code)
            add(code, code == ' ' ? 3.0f : 6.0f);
        for (int32_t code : extraCodes)
            add(code, 6.0f);
        // Follows the last add, since the dictionary is made from glyphList.
        font->BuildGlyphDictionary();
        ::Texture2D* atlas = CreateObjectOfType<::Texture2D>();
        // The texture gets no size or pixels here; the 128 by 128 atlas is stated in the metrics
        // alone.
        font->atlasTexture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(atlas));
        font->material = VE::Material::New(MakeShader());
        font->material->set_name(mrt::Str("Fuzz Font Material"));
        font->material->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
        return font;
    }
}
