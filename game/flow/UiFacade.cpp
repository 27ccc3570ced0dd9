/*
 * Forwards the flow's display calls to the development display and the message log, through panels
 * that PanelOf looks up in root or, without a root, replaces by a default.
 */
#include "game/flow/UiFacade.h"

#include "game/model/staff/StaffViews.h"

namespace Game
{
    // The registry's default answer lives with the facade it returns.
    mrt::Ref<UiFacade> IViewRegistry::GetUiFacade() { return nullptr; }

    template <class T> mrt::Ref<T> UiFacade::PanelOf(KeptPanel<T>& kept)
    {
        return root ? kept.From(*root) : DefaultPanelOf<T>();
    }

    mrt::Ref<IDevelopmentProgressHud> UiFacade::GetDevelopmentHud() { return PanelOf(m_Hud); }

    mrt::Ref<IMessageLogPanel> UiFacade::GetMessageLogPanel() { return PanelOf(m_MessageLog); }

    void UiFacade::SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double> durationMs)
    {
        GetDevelopmentHud()->SetProgress(value, animate, durationMs);
    }

    // An empty value, not 0, takes the full bar back.
    void UiFacade::ShowFullProgress(bool show)
    {
        if (show)
            SetProgress(1.0, false, {});
        else
            SetProgress({}, false, {});
    }

    void UiFacade::RefreshCounters()
    {
        if (!root)
            return;
        // Asks the registry directly instead of using GetDevelopmentHud, so no default panel comes
        // into play. The cast gives null for a missing panel as well as for one of another type.
        const mrt::Ref<mrt::Object> found = root->FindPanel(mrt::TypeOf<IDevelopmentProgressHud>::Get());
        if (auto* hud = dynamic_cast<IDevelopmentProgressHud*>(found.Get()))
            hud->RefreshCounters();
    }

    void UiFacade::Bind(mrt::ClassBuilder<UiFacade>& c) { c.Field("root", &UiFacade::root); }

    void RegisterUiFacadeClasses(mrt::Assembly& a) { a.Register<UiFacade>("Game", "UiFacade"); }
}
