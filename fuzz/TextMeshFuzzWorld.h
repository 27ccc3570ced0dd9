#pragma once

// The text package's component fuzz world: the program, settings and font
// of the shared text fuzz world, a 400 x 300 canvas and a small rect clipper
// under it; components added to sleeping objects.

#include "fuzz/TextFuzzWorld.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Core/Culling/RectMask2D.h"

namespace FuzzTextComponents
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;
    using P = TM::MTX_ShaderProperties;

    struct World
    {
        ProgramResources resources;
        mrt::Ref<TM::MTX_SettingsData> settings;
        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<VE::RectTransform> canvas;
        // Under the canvas, a small rect clipper.
        mrt::Ref<VE::RectTransform> clipper;
    };

    inline World& Start()
    {
        static World* s_World = nullptr;
        if (s_World)
            return *s_World;
        s_World = new World();
        World& w = *s_World;
        TextFuzzWorld::StartProgram(w.resources);
        w.font = TextFuzzWorld::MakeFont({});
        w.settings = TextFuzzWorld::AddSettings(w.resources);
        w.settings->defaultFont = w.font;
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

    // Destroys the text's object and the material copy the text made for
    // itself (a soft mask or a colour change makes one), which, like any
    // material a game makes, lives until it is destroyed: each input leaves
    // nothing behind, so the leak check runs only for a real leak.
    template <class T> void DestroyText(const mrt::Ref<T>& text)
    {
        const mrt::Ref<VE::Material> copy = text->instanceMaterial;
        const mrt::Ref<VE::GameObject> go = text->get_gameObject();
        go->SetActive(false);
        VE::Object::DestroyImmediate(go);
        const World& w = Start();
        if (VE::Object::op_Implicit(copy) && !(w.font->material && copy->GetInstanceID() == w.font->material->GetInstanceID()))
            VE::Object::DestroyImmediate(copy);
    }
}
