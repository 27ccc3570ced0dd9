#pragma once

// The small markers floating over the office on the overlay canvas: a plain
// state that game code tweens, and the pooled widget that shows it. The
// marker overlay keeps one widget per live state and hands a state's widget
// back to its pool when the state is removed.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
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
    class TweenState;

    // The overlay that keeps the markers' widgets (the status display's
    // marker pool answers it).
    class IMarkerOverlay : public mrt::Object
    {
        MRT_CLASS(IMarkerOverlay, mrt::Object)
    public:
        // A state it does not hold yet gets a widget unless it is removed; a
        // removed one gives its widget back; a live one's widget shows it.
        virtual void Synchronise(MarkerState* state) = 0;
    };

    class MarkerState final : public mrt::Object
    {
        MRT_CLASS(MarkerState, mrt::Object)
    public:
        MarkerState();

        double x = 0;
        double y = 0;
        double sizeX = 0;
        double sizeY = 0;
        double scaleX = 0;
        double scaleY = 0;
        double extra = 0;
        double alpha = 0;
        int32_t count = 0;
        mrt::Ref<mrt::String> colorText;
        bool removed = false;
        mrt::Ref<mrt::List<int32_t>> tags;

        // Null ends the marker. The extra value is not taken back.
        void ApplyTween(TweenState* state);
        mrt::Ref<TweenState> ToTweenState() const;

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
