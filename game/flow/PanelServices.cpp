/*
 * Holds the few bodies of the No... panel classes that need more than their header, and registers
 * all panel types. These classes take the place of real panels, so the game's calls still find an
 * object to go to.
 */
#include "game/flow/PanelServices.h"

#include "game/model/company/Company.h"

namespace Game
{
    // Nothing is drawn, but the pending audience change is still applied. Leaving the body empty
    // would let that change wait for as long as this display is in use. A null company is ignored.
    void NoCompanyStatusDisplay::ShowCompany(Company* company)
    {
        if (company)
            company->ApplyPendingAudienceChange();
    }

    // Both getters hand out the default panel of the type asked for, so code that reaches the
    // stage or effects through the main screen takes the same path as with a real one.
    mrt::Ref<IStageView> NoMainScreen::GetStageView() { return DefaultPanelOf<IStageView>(); }
    mrt::Ref<IEffectLayer> NoMainScreen::GetEffectLayer() { return DefaultPanelOf<IEffectLayer>(); }

    // The fourteen interfaces come first, marked abstract, then their fourteen No... classes in
    // the same order. Keeping the two runs parallel makes a missing partner easy to spot when a
    // panel is added.
    void RegisterPanelServicesClasses(mrt::Assembly& a)
    {
        a.Register<IDevelopmentProgressHud>("Game", "IDevelopmentProgressHud").Abstract();
        a.Register<IMessageLogPanel>("Game", "IMessageLogPanel").Abstract();
        a.Register<ISideNotificationPanel>("Game", "ISideNotificationPanel").Abstract();
        a.Register<IAchievementsPanel>("Game", "IAchievementsPanel").Abstract();
        a.Register<ICompanyStatusDisplay>("Game", "ICompanyStatusDisplay").Abstract();
        a.Register<IStageView>("Game", "IStageView").Abstract();
        a.Register<IEffectLayer>("Game", "IEffectLayer").Abstract();
        a.Register<IMainScreen>("Game", "IMainScreen").Abstract();
        a.Register<INotificationDialog>("Game", "INotificationDialog").Abstract();
        a.Register<IDialogPanel>("Game", "IDialogPanel").Abstract();
        a.Register<IOverlayPanel>("Game", "IOverlayPanel").Abstract();
        a.Register<ISaveSlotPanel>("Game", "ISaveSlotPanel").Abstract();
        a.Register<IGamePanel>("Game", "IGamePanel").Abstract();
        a.Register<IPanelHost>("Game", "IPanelHost").Abstract();
        a.Register<NoDevelopmentHud>("Game", "NoDevelopmentHud");
        a.Register<NoMessageLogPanel>("Game", "NoMessageLogPanel");
        a.Register<NoSideNotificationPanel>("Game", "NoSideNotificationPanel");
        a.Register<NoAchievementsPanel>("Game", "NoAchievementsPanel");
        a.Register<NoCompanyStatusDisplay>("Game", "NoCompanyStatusDisplay");
        a.Register<NoStageView>("Game", "NoStageView");
        a.Register<NoEffectLayer>("Game", "NoEffectLayer");
        a.Register<NoMainScreen>("Game", "NoMainScreen");
        a.Register<NoNotificationDialog>("Game", "NoNotificationDialog");
        a.Register<NoDialogPanel>("Game", "NoDialogPanel");
        a.Register<NoOverlayPanel>("Game", "NoOverlayPanel");
        a.Register<NoSaveSlotPanel>("Game", "NoSaveSlotPanel");
        a.Register<NoGamePanel>("Game", "NoGamePanel");
        a.Register<NoPanelHost>("Game", "NoPanelHost");
    }
}
