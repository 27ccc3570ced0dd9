#pragma once

// The small widgets of the foundation: a graphic coloured from the settings,
// a mover that scrolls a text upwards and lets a finger drag it, a button
// that repeats its label in a second text and can swap the label for another
// object, and a fading widget that hands one reference to its panel.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/FadingWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/Graphic.h"

namespace Game
{
    // Gives its graphic the settings' first tint at start.
    class ConfigColorGraphic final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ConfigColorGraphic, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<GameConfig> config;
        mrt::Ref<VezozEngine::UI::Graphic> graphic;

        void CacheGraphic();
        void Start();

        static void Bind(mrt::ClassBuilder<ConfigColorGraphic>& c);
    };

    // Moves its target upwards at `speed` units a second and back to its
    // start once it has passed its own height; a held finger drags it.
    class AutoScroller final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(AutoScroller, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::RectTransform> target;
        float speed = 1.0f;
        float dragFactor = 1.0f;
        VezozEngine::Vector3 startPosition;
        bool hasStart = false;
        bool wasTouching = false;
        VezozEngine::Vector3 lastPointer;

        const mrt::Ref<VezozEngine::RectTransform>& get_Target() const { return target; }
        void CacheTarget();
        void RememberStart();
        void ClearTouch() { wasTouching = false; }
        void Restart();
        void Update();

        static void Bind(mrt::ClassBuilder<AutoScroller>& c);
    };

    class DualLabelButton final : public ButtonWidget
    {
        MRT_CLASS(DualLabelButton, ButtonWidget)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> secondLabel;
        mrt::Ref<VezozEngine::GameObject> alternateObject;

        // The alternate object in place of the label, or the label back.
        void SetAlternate(bool on);

        static void Bind(mrt::ClassBuilder<DualLabelButton>& c);

    protected:
        void OnTextSet(const mrt::Ref<mrt::String>& text) override;
    };

    class TargetFadingWidget final : public FadingWidget
    {
        MRT_CLASS(TargetFadingWidget, FadingWidget)
    public:
        mrt::Ref<VezozEngine::Object> target;

        const mrt::Ref<VezozEngine::Object>& get_Target() const { return target; }

        static void Bind(mrt::ClassBuilder<TargetFadingWidget>& c);
    };

    void RegisterSmallWidgetClasses(mrt::Assembly& assembly);
}
