#pragma once

// The yearly show's result on screen: a gain row (a label and a value that
// counts up, pulsing as its text changes), and the picture of a stand of one
// tier, on which the result's small figures land at random places.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class RectTransform;
    class Transform;
}

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class EventOption;

    class GainRowWidget final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GainRowWidget, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> valueText;

        void SetTexts(const mrt::Ref<mrt::String>& label, const mrt::Ref<mrt::String>& value);
        void SetValueText(const mrt::Ref<mrt::String>& value);
        const mrt::Ref<mrt::String>& get_ValueText() const { return shownValue; }
        // Grows the row to `scale` and back after `seconds` of engine time.
        void Pulse(float scale, float seconds);
        int32_t get_PulseCount() const { return pulses; }

        void Update();

        static void Bind(mrt::ClassBuilder<GainRowWidget>& c);

    private:
        mrt::Ref<mrt::String> shownValue;
        int32_t pulses = 0;
        float pulseLeft = 0;
    };

    // One stand tier's picture: where its points land and how large they are.
    class EventTierWidget final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(EventTierWidget, TallowinCommonCore::CommonBehaviour)
    public:
        // The area the points land in (its rectangle, around its pivot).
        mrt::Ref<VezozEngine::RectTransform> area;
        mrt::Ref<VezozEngine::Transform> pointContainer;
        float pointScale = 1.0f;
        // Points further left or right than this take the side sprites.
        float sideThreshold = 0.0f;

        void Setup(const mrt::Ref<EventOption>& offer);
        const mrt::Ref<EventOption>& get_Offer() const { return offer; }
        // A position inside the area, in the point container's space.
        VezozEngine::Vector2 RandomPointPosition() const;

        static void Bind(mrt::ClassBuilder<EventTierWidget>& c);

    private:
        mrt::Ref<EventOption> offer;
    };

    void RegisterEventResultWidgetClasses(mrt::Assembly& assembly);
}
