#pragma once

// The small markers floating over the office on the overlay canvas: a plain
// state that game code tweens, and the pooled widget that shows it. The
// marker overlay keeps one widget per live state and hands a state's widget
// back to its pool when the state is removed.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class CanvasGroup;
    namespace TextMesh
    {
        class MTX_TextBase;
    }
    namespace UI
    {
        class Graphic;
    }
}

namespace Game
{
    class MarkerState;

    // The overlay that keeps the markers' widgets: the development display
    // answers it, with widgets from the company status HUD's marker pool.
    class IMarkerOverlay : public mrt::Object
    {
        MRT_CLASS(IMarkerOverlay, mrt::Object)
    public:
        // A state it does not hold yet gets a widget unless it is removed; a
        // removed one gives its widget back; a live one's widget shows it.
        virtual void Synchronise(MarkerState* state) = 0;
    };

    // A tween target whose place, scale, extra value and alpha the
    // sequences drive; its creators start it unscaled and transparent.
    class MarkerState final : public TweenTarget
    {
        MRT_CLASS(MarkerState, TweenTarget)
    public:
        MarkerState();

        double sizeX = 0;
        double sizeY = 0;
        int32_t count = 0;
        mrt::Ref<mrt::String> colorText;
        bool removed = false;
        mrt::Ref<mrt::List<int32_t>> tags;

        // Null ends the marker. The extra value is not taken back.
        void ApplyTween(TweenState* state);
        mrt::Ref<TweenState> ToTweenState() { return GetState(); }
        // A sequence's states reach the overlay too.
        void ApplyState(TweenState* state) override { ApplyTween(state); }

        // Found through the root's panels; null where none is registered.
        static mrt::Ref<IMarkerOverlay> GetOverlayPanel();

        static void Bind(mrt::ClassBuilder<MarkerState>& c);
    };

    class MarkerWidget final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(MarkerWidget, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> countText;
        mrt::Ref<VezozEngine::UI::Graphic> graphic;
        mrt::Ref<VezozEngine::CanvasGroup> canvasGroup;
        mrt::Ref<VezozEngine::RectTransform> rectTransform;

        void Awake();
        void Apply(const MarkerState& state);

        static void Bind(mrt::ClassBuilder<MarkerWidget>& c);
    };

    void RegisterMarkerClasses(mrt::Assembly& assembly);
}
