// The creation panel's checks, its cost, the two-step start and the cancel.

#include <string>

#include "game/flow/AutoSave.h"
#include "game/flow/GameCreation.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TextKeys.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        // Gives the text for a key with the default note attached; the validation messages and the
        // cost line below both take their text from here.
        mrt::Ref<mrt::String> LocNoted(const char16_t* key) { return StaticHelpers::LocaGetWithNote(mrt::Str(key), mrt::Str(StaticHelpers::kDefaultNote)); }
    }

    // Looks for one feature id among the engine's items. A missing item list, an empty slot and an
    // item without an id are passed over, so a bundle holding nothing usable answers false.
    bool GameCreationPanel::EngineTakesOption(const ResearchBundle& engine)
    {
        if (engine.items)
            for (const mrt::Ref<ResearchItem>& item : *engine.items)
                if (item && item->Id && item->Id->View() == kOptionEngineFeatureId)
                    return true;
        return false;
    }

    // The tier is the place in kSizeNames counted from 1: the first name gives 1, the fourth gives
    // 4. A size that is not in the table gives 0, which callers must treat as "unknown" and never
    // use as an index.
    int32_t GameCreationPanel::GetSizeTier(const mrt::Ref<mrt::String>& size)
    {
        for (int32_t i = 0; i < 4; ++i)
            if (mrt::String::Equals(size, mrt::Str(kSizeNames[i])))
                return i + 1;
        return 0;
    }

    int64_t GameCreationPanel::GetSizeCost(const mrt::Ref<mrt::String>& size)
    {
        const int32_t tier = GetSizeTier(size);
        // kSizeCosts is indexed from 0 while tiers start at 1, so tier 3 reads kSizeCosts[2]. The
        // test for 0 keeps an unknown size from reading in front of the table; such a size costs
        // nothing.
        return tier == 0 ? 0 : kSizeCosts[tier - 1];
    }

    // An empty result means that nothing forbids the start. It is also what comes back without a
    // project, so callers must check for the project themselves, as UpdateStartButton does. At
    // most one message is returned, and the order of the checks decides which one wins.
    mrt::Ref<mrt::String> GameCreationPanel::GetValidationMessage()
    {
        const mrt::Ref<GameProject> project = Project();
        mrt::Ref<mrt::String> result = mrt::String::Empty();
        if (!project)
            return result;
        const int32_t tier = GetSizeTier(project->categoryText);
        // The first tier skips the platform check altogether, but an unknown size (tier 0) does
        // not. The loop stops at the first platform that refuses the size, so the message names
        // just that one.
        if (tier != 1 && project->platforms)
            for (const mrt::Ref<Platform>& platform : *project->platforms)
                if (platform && !PlatformCatalog::IsSizeAllowed(platform.Get(), project->categoryText))
                {
                    const mrt::Ref<mrt::String> sizeName = weeklyProcessor ? weeklyProcessor->GetSizeDisplayName(project->categoryText) : project->categoryText;
                    result = StaticHelpers::FormatArgs(LocNoted(kPlatformSizeKey), {platform->name, sizeName});
                    break;
                }
        const bool optionOn = project->creation->optionOn;
        // The option goes only with tiers 3 and 4. This assignment replaces a platform message
        // found above: with tier 2, the option on and a refusing platform, the player reads the
        // option's message.
        if (optionOn && tier != 3 && tier != 4)
            result = LocNoted(kOptionSizeKey);
        // Checked last and only while there is no other message. A project without an engine
        // passes here, since a missing engine is a matter for UpdateStartButton and not a conflict
        // to explain.
        if (mrt::String::IsNullOrEmpty(result) && optionOn && project->bundle && !EngineTakesOption(*project->bundle))
            result = LocNoted(kOptionEngineKey);
        return result;
    }

    void GameCreationPanel::UpdateStartButton()
    {
        const mrt::Ref<GameProject> project = Project();
        if (!startButton || !project)
            return;
        // An engine is demanded only while its button can be seen. When the button is missing or
        // inactive, the player has no way to choose one, and demanding it would leave the start
        // button disabled for good.
        const bool engineChosen = project->bundle || !engineButton || !engineButton->get_gameObject()->get_activeInHierarchy();
        const bool ready = mrt::String::IsNullOrEmpty(GetValidationMessage()) && project->genre && NonNullPlatformCount() > 0 && project->topic &&
                           engineChosen;
        startButton->SetInteractable(ready);
    }

    // Works out the price and writes it to the label in one go. ApplyToProject stores the returned
    // value, so the amount kept on the project is the amount shown, with the option's factor
    // included. With a size cost of 100, platforms at 20 and 30, a platform factor of 1.5 and
    // features worth 40, the result is (100 + 50) * 1.5 + 40 = 265 before the option.
    double GameCreationPanel::UpdateCost()
    {
        const mrt::Ref<GameProject> project = Project();
        if (!project)
            return 0;
        const double base = static_cast<double>(GetSizeCost(project->categoryText));
        double cost = base;
        // Until the platform list has an entry, the cost is the size's alone: neither the platform
        // factor nor the selected features count.
        if (project->platforms && project->platforms->Count() > 0)
        {
            cost = base;
            for (const mrt::Ref<Platform>& platform : *project->platforms)
                cost += platform ? static_cast<double>(platform->Price) : 0.0;
            // The factor must come before the features are added, because it scales only the size
            // cost and the platform prices.
            cost *= weeklyProcessor ? weeklyProcessor->GetMultiPlatformFactor(project.Get()) : 1.0;
            cost += appRoot ? appRoot->GetSelectedFeaturesCost(project.Get()) : 0.0;
        }
        // Unlike the platform factor, this one multiplies the whole sum, features included.
        const double shown = project->creation->optionOn ? cost * kOptionCostFactor : cost;
        // Nothing to pay yet (a free platform, no features chosen so far)
        // shows no price at all: "0" would read as the game's final price.
        if (costText)
        {
            RtlTextSetter::SetCanvasText(costText, shown > 0.0 ? StaticHelpers::FormatArgs(LocNoted(kCostKey), {TextFormat::ShortNumber(shown)})
                                                               : mrt::String::Empty());
            // A cost beyond the cash is written in the warning colour, as every price the company cannot pay.
            const mrt::Ref<Company> company = session ? session->GetCompany() : nullptr;
            // A cost equal to the cash still counts as covered. Without a session or a company
            // nothing does, and the label takes the warning colour.
            const bool covered = company && shown <= company->cash;
            const mrt::Ref<AppRoot>& root = appRoot;
            const VE::Color warning = root && root->Config ? root->Config->InsufficientFundsColour : VE::Color(1, 0, 0, 1);
            costText->set_Color(covered ? normalCostColour : warning);
        }
        return shown;
    }

    // A click can arrive while the button is not interactable; it then points out what is missing
    // instead of opening the confirm page.
    void GameCreationPanel::OnStartClicked()
    {
        Click();
        if (startButton && !startButton->IsInteractable())
        {
            ShowMissingChoices();
            return;
        }
        // The confirm navigator's page-changed handler shows the back bar.
        confirmNavigator->SelectNext();
        // Mode 1 goes with the confirm page; OnConfirmPageChanged sets mode 0 again when the
        // default page returns.
        if (appRoot)
            appRoot->ApplyFrameRateMode(1);
    }

    // Answers a refused start in two ways: a rule that is broken is spelled out in the hint, and
    // the first choice still missing makes its button pulse. Both can happen on the same tap.
    void GameCreationPanel::ShowMissingChoices()
    {
        const mrt::Ref<GameProject> project = Project();
        const mrt::Ref<mrt::String> message = GetValidationMessage();
        if (!mrt::String::IsNullOrEmpty(message) && hintText)
        {
            RtlTextSetter::SetCanvasText(hintText, message);
            hintText->get_gameObject()->SetActive(true);
            ++pendingHintHides;
            // The timer holds the panel weakly, so a pending hide does not keep a closed panel
            // alive. When it fires, both the reference and the engine object behind it are tested
            // before the hint is touched.
            const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
            // Every tap schedules its own hide; the first one due hides the hint.
            TimedRoutines::RunWithDelay(nullptr, mrt::Action<>::FromCallable([self] {
                                            const mrt::Ref<GameCreationPanel> panel = self.Lock();
                                            if (!panel || !VE::Object::op_Implicit(panel))
                                                return;
                                            --panel->pendingHintHides;
                                            if (VE::Object::op_Implicit(panel->hintText))
                                                panel->hintText->get_gameObject()->SetActive(false);
                                        }),
                                        kHintSeconds);
        }
        // The chain stops at the first gap, in the order topic, genre, platform, engine, so the
        // player is led through one kind of choice at a time.
        if (!project->topic)
        {
            if (topicButton)
                topicButton->Pulse();
        }
        else if (!project->genre)
        {
            if (genreButtons->Count() > 0)
                (*genreButtons)[0]->Pulse();
            // The second genre is optional and never blocks the start. Its button pulses only
            // along with the first one, when the company has unlocked it and its slot is still
            // empty.
            if (genreButtons->Count() > 1 && session->GetCompany()->IsSecondGenreUnlocked() && !project->secondGenre)
                (*genreButtons)[1]->Pulse();
        }
        else if (NonNullPlatformCount() == 0)
        {
            // NonNullPlatformCount leaves out empty slots, so a list holding nothing but empty
            // slots ends up here too.
            for (const mrt::Ref<ButtonWidget>& button : *platformButtons)
                button->Pulse();
        }
        else if (engineButton && engineButton->get_gameObject()->get_activeInHierarchy() && !project->bundle)
            engineButton->Pulse();
    }

    // Only moves the navigator; hiding the back bar, the frame rate mode and the refresh follow in
    // OnConfirmPageChanged.
    void GameCreationPanel::OnBackFromConfirm()
    {
        Click();
        confirmNavigator->ResetIndex();
        confirmNavigator->SelectDefault();
    }

    // Keeps the back bar and the frame rate mode in step with the page shown. Without a request,
    // page changes are ignored and neither is touched.
    void GameCreationPanel::OnConfirmPageChanged(const mrt::Ref<ViewSwitcher>& navigator)
    {
        if (!request)
            return;
        if (navigator->IsDefaultSelected())
        {
            SetBackBarVisible(false);
            if (appRoot)
                appRoot->ApplyFrameRateMode(0);
            Refresh();
            return;
        }
        SetBackBarVisible(true);
        if (VE::Object::op_Implicit(backBar) && backBar->get_BackButton())
        {
            // The bar's button gets a weak reference, so its handler does not keep this panel
            // alive and a late click finds nothing to call.
            const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
            backBar->get_BackButton()->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                    panel->OnBackFromConfirm();
            }));
        }
    }

    // Needs at least one selected feature as well as an interactable finish button; if the app
    // root, the list or the button is missing, the answer is no.
    bool GameCreationPanel::CanFinish()
    {
        return appRoot && appRoot->get_SelectedFeatures() && appRoot->get_SelectedFeatures()->Count() > 0 && finishButton &&
               finishButton->IsInteractable();
    }

    void GameCreationPanel::OnFinishClicked()
    {
        if (!CanFinish())
        {
            if (finishButton)
                finishButton->Shake();
            return;
        }
        const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                panel->FinishCreation();
        }));
    }

    // The order matters: the project takes its final values before the creation step advances, and
    // the autosave is asked for last, once the step and the UI state have changed.
    void GameCreationPanel::FinishCreation()
    {
        ApplyToProject();
        const mrt::Ref<Company> company = session->GetCompany();
        if (request && request->Notification)
            company->get_NotificationQueue()->Remove(request->Notification);
        if (appRoot && appRoot->Panels)
        {
            const mrt::Ref<IDevelopmentProgressHud> hud = appRoot->Panels->GetPanel<IDevelopmentProgressHud>();
            hud->ShowProjectTitle();
        }
        creation->UpdateDevelopmentHud();
        creation->AdvanceCreationStep();
        GoToUiState(appRoot, UiStates::kInGame);
        if (autoSave)
            autoSave->AutoSaveSoon();
    }

    void GameCreationPanel::ApplyToProject()
    {
        Click();
        const mrt::Ref<GameProject> project = Project();
        if (nameInput)
            project->name = nameInput->GetText();
        project->totalCost = UpdateCost();
        const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> selected = appRoot ? appRoot->get_SelectedFeatures() : nullptr;
        // An empty list stands in when there is no selection, so the loop below and later readers
        // always have a list to walk.
        project->valuedResearch = selected ? selected : mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
        // Starts from zero so that applying twice does not count features twice. Features without
        // an override add nothing: overrides of 5, none and 7 give 12.
        project->creation->featureValueSum = 0;
        for (const mrt::Ref<ResearchItem>& feature : *project->valuedResearch)
            if (feature && feature->WorkAmountOverride.HasValue())
                project->creation->featureValueSum += feature->WorkAmountOverride.Value();
        // Has to follow the assignment of the name, which it compares with the proposed one.
        ComputeNoveltyFlags();
        // The option is what makes the game a service game: it keeps selling,
        // with weekly running costs, until the player withdraws it.
        project->details->IsServiceGame = project->creation->optionOn;
        // Walks backwards because RemoveAt shifts the later entries down. For a platform followed
        // by two empty slots, indexes 2 and 1 are removed in turn; going forwards, the second
        // empty slot would slide into the place just checked and be missed.
        if (project->platforms)
            for (int32_t i = project->platforms->Count() - 1; i >= 0; --i)
                if (!(*project->platforms)[i])
                    project->platforms->RemoveAt(i);
    }

    void GameCreationPanel::ComputeNoveltyFlags()
    {
        const mrt::Ref<GameProject> project = Project();
        const mrt::Ref<Company> company = session->GetCompany();
        project->MarkNovelty(*company);
        GameCreationRecord& record = *project->creation;
        record.nameChanged = !mrt::String::Equals(project->name, proposedName);
        // The flag is only ever raised here; without an active contract it keeps the value it had.
        if (creation && creation->HasActiveContract())
            record.presetFlag = true;
    }

    // Abandons the project before going back to the game. A panel without a request has no
    // notification to remove, but the project is dropped all the same.
    void GameCreationPanel::Back()
    {
        RemoveOpeningNotificationAndCancel(request ? request->Notification : nullptr);
        GoToUiState(appRoot, UiStates::kInGame);
    }

    void GameCreationPanel::RemoveOpeningNotificationAndCancel(const mrt::Ref<Notification>& notification)
    {
        const mrt::Ref<Company> company = session->GetCompany();
        if (notification)
            company->get_NotificationQueue()->Remove(notification);
        creation->AbandonProject();
    }

    void AddGameCreationTextKeys(TextKeyList& list)
    {
        for (const char16_t* k : {GameCreationPanel::kTitleKey, GameCreationPanel::kGenreDefaultKey, GameCreationPanel::kTopicDefaultKey,
                                  GameCreationPanel::kPlatformDefaultKey, GameCreationPanel::kEngineDefaultKey, GameCreationPanel::kFinishKey,
                                  GameCreationPanel::kOptionSizeKey, GameCreationPanel::kOptionEngineKey})
            list.Add(k);
        // The number after a key is how many values its text takes: the cost line fills in one,
        // the platform message two, the platform's name and the size.
        list.Add(GameCreationPanel::kSequelTitleKey, 1);
        list.Add(GameCreationPanel::kCostKey, 1);
        list.Add(GameCreationPanel::kPlatformSizeKey, 2);
        // Size keys are the prefix joined to each name in kSizeNames, so their texts must be keyed
        // by exactly those names.
        for (const char16_t* size : GameCreationPanel::kSizeNames)
            list.Add(std::u16string(GameCreationPanel::kSizeKeyPrefix) + size);
    }
}
