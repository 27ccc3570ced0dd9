#pragma once

// The home page of the design budget: the design's name (its localized
// default until the player types one) and the scale slider of 0 to 1,
// whose changes ask the owning panel to price the design again.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/ui/Controls/Slider.h"

namespace Game
{
    class DesignEditor final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(DesignEditor, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kDefaultNameKey = u"design_default_name";

        mrt::Ref<TextInputWidget> nameInput;
        mrt::Ref<VezozEngine::UI::Slider> slider;
        // The owner's price: run after every change of the slider.
        mrt::Function<void()> priceRequest;

        // The slider's value times 100.
        float GetSliderPercent() const;
        // The slider's value-changed handler, wired in the scene.
        void OnSliderChanged(float value);
        // The localized default name, the slider at 0, and the price asked for.
        void Reset();

        static void Bind(mrt::ClassBuilder<DesignEditor>& c);
    };

    void RegisterDesignEditorClasses(mrt::Assembly& assembly);
}
