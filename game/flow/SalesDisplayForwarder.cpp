/*
 * Hands each sales display call to whatever display Registered finds at that moment and drops the
 * call when it finds none. The lookup is repeated per call and its result is not stored, so a
 * display registered or replaced between two calls is used from the next one on. Arguments pass
 * through unchanged.
 */
#include "game/flow/SalesDisplayForwarder.h"

#include "game/flow/PanelServices.h"
#include "game/flow/AppRoot.h"

namespace Game
{
    mrt::Ref<ISalesDisplay> PanelSalesDisplay::Registered()
    {
        const mrt::Ref<AppRoot>& root = AppRoot::Get();
        if (!root || !root->Panels)
            return nullptr;
        // FindPanel returns a plain object, so the cast is what yields the interface; with no such
        // panel the result is null.
        const mrt::Ref<ISalesDisplay> found = mrt::As<ISalesDisplay>(root->Panels->FindPanel(mrt::TypeOf<ISalesDisplay>::Get()));
        // A forwarder registered as the display would only call itself.
        return mrt::As<PanelSalesDisplay>(found) ? nullptr : found;
    }

    void PanelSalesDisplay::ShowValueEffect(const mrt::Ref<SalesDisplayValues>& values)
    {
        // The local reference keeps the display alive until the call returns, even if the call
        // makes the host let go of it.
        if (const mrt::Ref<ISalesDisplay> display = Registered())
            display->ShowValueEffect(values);
    }

    void PanelSalesDisplay::ShowTextEffect(const mrt::Ref<SalesDisplayValues>& values)
    {
        if (const mrt::Ref<ISalesDisplay> display = Registered())
            display->ShowTextEffect(values);
    }

    void PanelSalesDisplay::ShowEffectFor(const mrt::Ref<mrt::String>& id, bool animated)
    {
        if (const mrt::Ref<ISalesDisplay> display = Registered())
            display->ShowEffectFor(id, animated);
    }

    void PanelSalesDisplay::ShowOnStage(Platform* platform)
    {
        if (const mrt::Ref<ISalesDisplay> display = Registered())
            display->ShowOnStage(platform);
    }

    void PanelSalesDisplay::HighlightOnStage(Platform* platform)
    {
        if (const mrt::Ref<ISalesDisplay> display = Registered())
            display->HighlightOnStage(platform);
    }

    void RegisterSalesDisplayForwarderClasses(mrt::Assembly& assembly) { assembly.Register<PanelSalesDisplay>("Game", "PanelSalesDisplay"); }
}
