/*
 * Lists the company's staff while the game is paused and settles the notice that opened the list
 * once it is hidden. OnShown keeps its argument as the request and starts the filler; OnHidden
 * resumes the game, takes the notice out of the company's queue and runs the request's callback.
 * The cards report back through weakly held handlers, and a dismissal asked for on a card moves on
 * to another UI state with the member as its argument.
 */
#include "game/ui/panels/StaffListPanel.h"

#include "game/model/RunningGame.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/ui/ListBuildOptions.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStates.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    // Defaulted here and not in the header, where the types behind the references are only
    // declared forward.
    StaffListPanel::StaffListPanel() = default;

    void StaffListPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // Has to run before the first OnShown, which builds no list while filler is empty.
        EnsureListBuilder(filler, get_logger(), nullptr);
    }

    void StaffListPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        // Any other argument leaves the request null. The list still fills, but OnHidden then logs
        // an error and has no callback to run.
        request = mrt::As<NoticeArgs>(argument);
        // Paused before the checks for the list, so the game also stands still when there is no
        // company or no filler; OnHidden resumes with the same flag.
        if (runningGame)
            runningGame->PauseGame(true);
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (filler && itemPrefab && company)
        {
            mrt::WeakRef<StaffListPanel> self{mrt::Ref<StaffListPanel>(this)};
            // The context travels to the rows in the options and carries their dismissal action
            // back to this panel.
            auto context = mrt::New<StaffRowContext>();
            context->onFire = mrt::Action<mrt::Ref<Character>>::FromCallable([self](mrt::Ref<Character> member) {
                if (const mrt::Ref<StaffListPanel> panel = self.Lock())
                    panel->OnDismissRequested(member);
            });
            // Cards come 0.1 apart, so twelve members need about 1.2 in all, and a quick reopening
            // can meet a build still under way. StopRunning ends that build and ClearFirst removes
            // its cards; without them, members could appear twice.
            auto options = mrt::New<ListBuildOptions>();
            options->StopRunning = true;
            options->ClearFirst = true;
            options->Context = context;
            filler->Build(itemPrefab, listParent, company->staff, StaffFiller::Selected::FromCallable([self](mrt::Ref<StaffEntryView> view) {
                              if (const mrt::Ref<StaffListPanel> panel = self.Lock())
                                  panel->OnItemClicked(view);
                          }),
                          options, kFillInterval);
        }
        if (appRoot && appRoot->Panels)
            if (const mrt::Ref<ICompanyStatusDisplay> status = appRoot->Panels->GetPanel<ICompanyStatusDisplay>())
                status->SetDocked(true);
    }

    void StaffListPanel::OnHidden()
    {
        PanelBase::OnHidden();
        // The pause taken at opening is always given back, with or without a
        // request to finish.
        if (runningGame)
            runningGame->ResumeGame(true);
        if (!request)
        {
            TallowinCommonCore::Logger::For<StaffListPanel>()->Error(mrt::Str(kNoRequestError));
            return;
        }
        // The request moves to a local and the field is emptied before the callback runs. The
        // callback may open the list again and set a new request, which a later clearing would
        // wipe out; the local also keeps the arguments alive meanwhile.
        const mrt::Ref<NoticeArgs> done = request;
        request = nullptr;
        // The notice that opened the list is finished: left in the queue it
        // would be presented again at once and open the list anew.
        if (done->Notification && runningGame && runningGame->GetCompany())
            runningGame->GetCompany()->get_NotificationQueue()->Remove(done->Notification);
        // Last on purpose: the callback finds the game resumed and the notice already out of the
        // queue.
        if (done->OnDone)
            done->OnDone();
    }

    void StaffListPanel::Update()
    {
        PanelBase::Update();
        // Without a root, a back press is ignored here.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            OnBackRequested();
    }

    // A tapped card does not stay selected; its selection is taken back at once.
    void StaffListPanel::OnItemClicked(const mrt::Ref<StaffEntryView>& view)
    {
        if (view)
            view->SetSelected(false);
    }

    // Nobody is removed here: the member is only handed to the state that asks the question.
    void StaffListPanel::OnDismissRequested(const mrt::Ref<Character>& member)
    {
        GoToStateWithArgument(mrt::Str(UiStateNames::StaffDismissal), member);
    }

    void StaffListPanel::Bind(mrt::ClassBuilder<StaffListPanel>& c)
    {
        c.Field("runningGame", &StaffListPanel::runningGame);
        c.Field("filler", &StaffListPanel::filler);
        c.Field("itemPrefab", &StaffListPanel::itemPrefab);
        c.Field("listParent", &StaffListPanel::listParent);
    }

    void RegisterStaffListPanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<StaffListPanel>("Game", "StaffListPanel");
        // The field filler has this generic type, so the builder for this pair of view and item is
        // registered together with the panel.
        RegisterItemListBuilder<StaffEntryView, Character>(assembly);
    }
}
