#pragma once

// The text package's fuzz world: the managed UI program with the package's
// classes, a settings asset found as a resource, a small font (printable
// ASCII, 6 units an advance) on a one-pass shader, a 400 x 300 canvas and a
// small rect clipper under it; components added to sleeping objects.

#include <cstdarg>
#include <memory>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzTextComponents
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;
    using P = TM::MTX_ShaderProperties;

    inline bool Quiet(int, const char*, va_list) { return false; }

    struct World
    {
        ProgramResources resources;
        mrt::Ref<TM::MTX_SettingsData> settings;
        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<VE::RectTransform> canvas;
        // Under the canvas, a small rect clipper.
        mrt::Ref<VE::RectTransform> clipper;
    };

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
        made->SetParsedForm(std::move(form));
        made->PostLoadAssetWork();
        made->AwakeFromLoad();
        return mrt::Cast<VE::Shader>(ScriptingWrapperForObject(made));
    }

    inline mrt::Ref<TM::MTX_FontAssetData> MakeFont()
    {
        mrt::Ref<TM::MTX_FontAssetData> font = VE::ScriptableObject::CreateInstance<TM::MTX_FontAssetData>();
        font->set_name(mrt::Str("Fuzz Font"));
        font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
        font->faceMetrics->designSize = 10.0f;
        font->faceMetrics->metricScale = 1.0f;
        font->faceMetrics->lineAdvance = 12.0f;
        font->faceMetrics->ascent = 8.0f;
        font->faceMetrics->descent = -2.0f;
        font->faceMetrics->atlasWidth = 128.0f;
        font->faceMetrics->atlasHeight = 128.0f;
        font->faceMetrics->scriptSizeFactor = 0.5f;
        font->faceMetrics->tabAdvance = 20.0f;
        for (int32_t code = 32; code < 127; ++code)
        {
            mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
            glyph->code = code;
            glyph->width = 5.0f;
            glyph->height = 7.0f;
            glyph->advance = code == ' ' ? 3.0f : 6.0f;
            font->glyphList->Add(glyph);
        }
        font->BuildGlyphDictionary();
        ::Texture2D* atlas = CreateObjectOfType<::Texture2D>();
        font->atlasTexture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(atlas));
        font->material = VE::Material::New(MakeShader());
        font->material->set_name(mrt::Str("Fuzz Font Material"));
        font->material->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
        return font;
    }

    inline World& Start()
    {
        static World* s_World = nullptr;
        if (s_World)
            return *s_World;
        StartManagedUiProgram({EngineManagedAssembly{TM::kTextMeshAssembly, &TM::RegisterTextMeshClasses}});
        SetLogOutputHook(&Quiet);

        s_World = new World();
        World& w = *s_World;
        SetScriptingResourceIndex(&w.resources);
        P::LoadPropertyIds();
        w.font = MakeFont();
        w.settings = VE::ScriptableObject::CreateInstance<TM::MTX_SettingsData>();
        w.settings->defaultFont = w.font;
        w.resources.entries.push_back({TM::MTX_SettingsData::kResourcePath, w.settings->GetInstanceID()});
        w.canvas = NewProgramRect("Canvas", nullptr, VE::Vector2(400.0f, 300.0f));
        w.canvas->get_gameObject()->AddComponent<VE::Canvas>();
        w.clipper = NewProgramRect("Clipper", w.canvas, VE::Vector2(50.0f, 20.0f));
        w.clipper->get_gameObject()->AddComponent<VE::UI::RectMask2D>();
        return w;
    }

    // The object starts inactive, so the stored fields are in place before
    // the component wakes, as a loaded scene has them.
    template <class T> mrt::Ref<T> AddAsleep(const char* name, const mrt::Ref<VE::RectTransform>& parent)
    {
        const mrt::Ref<VE::RectTransform> rect = NewProgramRect(name, parent, VE::Vector2(200.0f, 60.0f));
        rect->get_gameObject()->SetActive(false);
        return rect->get_gameObject()->AddComponent<T>();
    }
}
