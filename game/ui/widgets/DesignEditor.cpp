/*
 * Reads the design slider as a percentage and calls the owner's price request when the slider
 * changes or the editor is reset; missing widgets are skipped.
 */
#include "game/ui/widgets/DesignEditor.h"

#include "game/foundation/core/StaticHelpers.h"

namespace Game
{
    namespace VE = VezozEngine;

    // A slider at 0.35 gives 35; without a slider the result is 0.
    float DesignEditor::GetSliderPercent() const
    {
        return VE::Object::op_Implicit(slider) ? slider->get_value() * 100.0f : 0.0f;
    }

    void DesignEditor::OnSliderChanged(float)
    {
        if (priceRequest)
            priceRequest();
    }

    void DesignEditor::Reset()
    {
        if (VE::Object::op_Implicit(nameInput))
            nameInput->SetText(StaticHelpers::LocaGet(mrt::Str(kDefaultNameKey)));
        if (VE::Object::op_Implicit(slider))
            slider->set_value(0);
        // Asked for explicitly, so the owner prices the design again even when there is no slider
        // to report a change.
        if (priceRequest)
            priceRequest();
    }

    void DesignEditor::Bind(mrt::ClassBuilder<DesignEditor>& c)
    {
        c.Field("nameInput", &DesignEditor::nameInput);
        c.Field("slider", &DesignEditor::slider);
        c.Method("OnSliderChanged", &DesignEditor::OnSliderChanged, {"value"});
    }

    void RegisterDesignEditorClasses(mrt::Assembly& assembly) { assembly.Register<DesignEditor>("Game", "DesignEditor"); }
}
