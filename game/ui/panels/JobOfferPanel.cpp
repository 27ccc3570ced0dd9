/*
 * Presents the contract board's job offers as rows and starts the one the player confirms.
 * FillRows turns each contract into a display-only offer, and the two lists, offers and rowOffers,
 * stay parallel so that JobOf can lead from a tapped row back to its contract. The tapped contract
 * is kept in selectedOffer, which decides whether the confirm button is enabled. Confirm starts
 * the job and leaves for the in-game state; OnHidden then drops the selection, removes the
 * notification that opened the panel, resumes the game and runs the opener's callback.
 */
#include "game/ui/panels/JobOfferPanel.h"

#include <cmath>
#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/rules/WeeklyProcessor.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    // Builds a fresh offer for display and leaves the contract unchanged. The category decides the
    // form; a contract without a category is treated as a work contract.
    mrt::Ref<Offer> JobOfferPanel::OfferOf(const Contract& job)
    {
        auto offer = mrt::New<Offer>();
        offer->amountA = job.Payment;
        if (job.Category && job.Category->View() == WeeklyProcessor::kProjectContractCategory)
        {
            // The title already names the topic and the genre; the
            // description is the client's request in the player's language.
            offer->kind = Offer::KindName(OfferKind::Project);
            // A missing title or description becomes an empty string, so the row receives text and
            // not null.
            offer->nameKey = job.Title ? job.Title : mrt::String::Empty();
            offer->descriptionKey = job.Description ? job.Description : mrt::String::Empty();
            offer->amountB = job.Penalty;
            offer->threshold = job.MinimumScore;
            offer->topicId = job.TopicId;
            offer->platformId = job.PlatformId;
            offer->furtherTextA = job.ProjectTextB;
            offer->furtherTextB = job.ProjectTextA;
            offer->fraction = job.ProjectTermValue;
            return offer;
        }
        // A work contract: its name key (its title when it has none), the two
        // amounts of work, its weeks, and the penalty as the sum it costs.
        offer->kind = Offer::KindName(OfferKind::Work);
        // An empty description counts as missing: with description "" and title "Logo" the name is
        // "Logo", and with neither it is empty.
        offer->nameKey = !mrt::String::IsNullOrEmpty(job.Description) ? job.Description : job.Title ? job.Title : mrt::String::Empty();
        offer->descriptionKey = mrt::String::Empty();
        offer->figure1 = job.OfferAmountA;
        offer->figure2 = job.OfferAmountB;
        offer->count = job.TimeLimitWeeks;
        // The sign is dropped here only: a penalty of -500 is shown as 500 for a work contract,
        // while a project passes its penalty through as stored.
        offer->amountB = std::fabs(job.Penalty);
        return offer;
    }

    // Finds the contract by the position of its offer. Offers are compared by identity, so two
    // jobs with the same texts and amounts remain distinct. Returns null for an offer that is not
    // from the current fill, such as one from a row of an earlier list.
    mrt::Ref<Contract> JobOfferPanel::JobOf(const mrt::Ref<Offer>& shown) const
    {
        if (shown && offers && rowOffers)
            for (int32_t i = 0; i < rowOffers->Count() && i < offers->Count(); ++i)
                if ((*rowOffers)[i].Get() == shown.Get())
                    return (*offers)[i];
        return nullptr;
    }

    // Rebuilds the display offers and the rows from offers, which must not be null here; OnShown
    // sees to that.
    void JobOfferPanel::FillRows()
    {
        rowOffers = mrt::New<mrt::List<mrt::Ref<Offer>>>();
        // A null contract still gets a blank offer. Skipping it would shift the later positions,
        // and JobOf would return the wrong job.
        for (const mrt::Ref<Contract>& job : *offers)
            rowOffers->Add(job ? OfferOf(*job) : mrt::New<Offer>());
        if (!VE::Object::op_Implicit(listParent))
            return;
        // Each row prefab stands in for the other when one is missing, so testing simple below
        // covers the case where both are.
        const mrt::Ref<OfferEntryView> simple = VE::Object::op_Implicit(itemPrefab) ? itemPrefab : detailedItemPrefab;
        const mrt::Ref<OfferEntryView> detailed = VE::Object::op_Implicit(detailedItemPrefab) ? detailedItemPrefab : itemPrefab;
        if (!VE::Object::op_Implicit(simple))
            return;
        EnsureListBuilder(filler, get_logger(), appRoot ? appRoot->Container : nullptr);
        // Cleared once here, because the builds below are told not to clear; otherwise each run
        // would remove the one before it.
        filler->Clear(listParent);
        const mrt::WeakRef<JobOfferPanel> self(mrt::RefTo(this));
        const auto picked = ItemListBuilder<OfferEntryView, Offer>::Selected::FromCallable([self](mrt::Ref<OfferEntryView> row) {
            if (const mrt::Ref<JobOfferPanel> panel = self.Lock(); panel && row)
                if (const mrt::Ref<Contract> job = panel->JobOf(row->get_Data()))
                    panel->OnOfferClicked(job);
        });
        // Each run of jobs of one form comes from that form's row, in the
        // list's order; the rows are then numbered through as one list.
        const mrt::Ref<mrt::String> project = Offer::KindName(OfferKind::Project);
        // Offers of kinds project, project, work, project give three builds of two, one and one
        // rows. The offer at first always matches its own form, so a run holds at least one and
        // the loop moves on.
        for (int32_t first = 0; first < rowOffers->Count();)
        {
            const bool isDetailed = mrt::String::Equals((*rowOffers)[first]->kind, project);
            auto run = mrt::New<mrt::List<mrt::Ref<Offer>>>();
            int32_t next = first;
            for (; next < rowOffers->Count() && mrt::String::Equals((*rowOffers)[next]->kind, project) == isDetailed; ++next)
                run->Add((*rowOffers)[next]);
            // With both flags off, a run neither stops the build before it nor clears its rows.
            // The zero interval adds no delay between rows.
            filler->Build(isDetailed ? detailed : simple, listParent, run, picked,
                          mrt::New<ListBuildOptions>(nullptr, ListBuildFlags{.stopRunning = false, .clearFirst = false}), 0.0f);
            first = next;
        }
        // The rows come from several builds, so they are renamed with one running number: four
        // rows end in 0 to 3 however many runs made them.
        if (const auto* rows = filler->ItemsUnder(listParent))
            for (size_t i = 0; i < rows->size(); ++i)
                (*rows)[i]->get_gameObject()->set_name(mrt::Str(std::string(ItemListBuilderCore::kViewNamePrefix) + std::to_string(i)));
    }

    // The button has to be refreshed with each selection, as its state is not tied to
    // selectedOffer in any other way.
    void JobOfferPanel::OnOfferClicked(const mrt::Ref<Contract>& offer)
    {
        selectedOffer = offer;
        UpdateConfirmButton();
    }

    void JobOfferPanel::UpdateConfirmButton()
    {
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetInteractable(static_cast<bool>(selectedOffer));
    }

    void JobOfferPanel::Confirm()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        // The selection is tested as well as the button, so a call that does not come from a click
        // cannot start a job without an offer.
        if (!selectedOffer || !VE::Object::op_Implicit(confirmButton) || !confirmButton->IsInteractable())
        {
            if (VE::Object::op_Implicit(confirmButton))
                confirmButton->Shake();
            return;
        }
        // The job starts before the state change, because hiding the panel clears selectedOffer.
        if (contractBoard)
            contractBoard->StartJob(selectedOffer);
        GoToState(mrt::Str(UiStates::kInGame));
    }

    void JobOfferPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        const mrt::WeakRef<JobOfferPanel> self(mrt::RefTo(this));
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<JobOfferPanel> panel = self.Lock())
                    panel->Confirm();
            }));
    }

    void JobOfferPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        selectedOffer = nullptr;
        // The argument comes in two forms: a boxed number gives the mode, and notice arguments
        // carry a notification and a callback. A null or other argument fails the cast and gives
        // the default mode.
        const auto* boxed = dynamic_cast<const mrt::Box<int32_t>*>(argument.Get());
        mode = boxed ? boxed->value : kDefaultMode;
        request = mrt::As<NoticeArgs>(argument);
        // Without a contract board the list is empty but not null, which FillRows relies on.
        offers = contractBoard ? contractBoard->GetJobOffers(mode) : mrt::New<ContractList>();
        FillRows();
        // Disables the confirm button, since the selection was cleared above.
        UpdateConfirmButton();
    }

    void JobOfferPanel::OnHidden()
    {
        PanelBase::OnHidden();
        selectedOffer = nullptr;
        // The request is moved to a local and the member cleared before any callback, so a
        // callback that opens the panel again does not have its new request wiped.
        const mrt::Ref<NoticeArgs> opened = request;
        request = nullptr;
        if (opened && opened->Notification && runningGame && runningGame->GetCompany())
            runningGame->GetCompany()->get_NotificationQueue()->Remove(opened->Notification);
        if (runningGame)
            runningGame->ResumeGame(kDialogPause);
        // Runs last, when the notification is off the queue and the resume has been made, so the
        // callback meets the game in its settled state.
        if (opened && opened->OnDone)
            opened->OnDone();
    }

    void JobOfferPanel::RequestClose() { GoToState(mrt::Str(UiStates::kInGame)); }

    void JobOfferPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
    }

    void JobOfferPanel::Update()
    {
        PanelBase::Update();
        // Back needs an app root and no open modal; it closes the panel without starting a job,
        // even when an offer is selected.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            RequestClose();
    }

    // contractBoard is not registered here, so it has to be set from code; without it the list
    // stays empty and Confirm starts nothing.
    void JobOfferPanel::Bind(mrt::ClassBuilder<JobOfferPanel>& c)
    {
        c.Field("runningGame", &JobOfferPanel::runningGame);
        c.Field("confirmButton", &JobOfferPanel::confirmButton);
        c.Field("listParent", &JobOfferPanel::listParent);
        c.Field("itemPrefab", &JobOfferPanel::itemPrefab);
        c.Field("detailedItemPrefab", &JobOfferPanel::detailedItemPrefab);
        c.Method("OnOfferClicked", &JobOfferPanel::OnOfferClicked, {"offer"});
        c.Method("Confirm", &JobOfferPanel::Confirm);
    }
}
