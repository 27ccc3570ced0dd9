/*
 * Draws an immediate-mode debug screen and applies its test actions to the running company. OnGUI
 * drives it all: it takes the running game, draws the quick save button and, only while the root's
 * debug flag is set, resolves the remaining services, closes the command menu and draws the rows.
 * A pressed button runs its action inside that same drawing pass. References are filled in only
 * where they are still empty, so ones handed in beforehand win, and the actions skip work whose
 * objects are missing.
 */
#include "game/ui/panels/MainScreenDebugPanel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/AppRoot.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/DirectorSeams.h"
#include "game/events/EventDefinitions.h"
#include "game/flow/GameDebugTools.h"
#include "game/flow/SessionParts.h"
#include "game/flow/PanelServices.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/office/ViewRegistry.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/MainCommandActions.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/ReviewRevealPanel.h"
#include "game/ui/saves/SaveTransferDialog.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "managed/engine/VezozWebRequest/VezozWebRequest.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        mrt::Ref<mrt::String> S(const char* text) { return mrt::Str(text); }
        VE::GUILayoutOptions Tall() { return VE::GUILayout::Options({VE::GUILayout::Height(60.0f)}); }
        VE::GUILayoutOptions Square() { return VE::GUILayout::Options({VE::GUILayout::Height(60.0f), VE::GUILayout::Width(60.0f)}); }
        // The four skills a training raises, by the names their gains carry.
        const char16_t* const kTrainingStats[] = {Character::kDesignPoint, Character::kTechPoint, Character::kSpeedPoint, Character::kResearchPoint};

        // Asks the engine object's own conversion to bool and not just the reference. It is used
        // for scene objects and loaded assets, whose life the engine controls.
        template <class T> bool Live(const mrt::Ref<T>& object) { return VE::Object::op_Implicit(object); }
    }

    MainScreenDebugPanel::MainScreenDebugPanel() : clipboardText(mrt::String::Empty()), debugBubbleText(mrt::Str(kDefaultBubbleText)) {}

    // Null while there is no root, no panel service or no main screen panel, so callers test the
    // result.
    mrt::Ref<MainScreenPanel> MainScreenDebugPanel::MainScreen() const
    {
        if (!appRoot || !appRoot->Panels)
            return nullptr;
        return mrt::As<MainScreenPanel>(appRoot->Panels->FindPanel(mrt::TypeOf<MainScreenPanel>::Get()));
    }

    // Fills each empty reference once and leaves it alone afterwards, which keeps the repeated
    // calls from OnGUI cheap. The running game comes first because the second group of services is
    // read from it; until that group exists, the actions that need it do nothing.
    void MainScreenDebugPanel::ResolveServices()
    {
        TakeRunningGame();
        if (appRoot)
        {
            if (!assetLookup)
                assetLookup = appRoot->Config;
            if (!sound)
                sound = appRoot->sound;
            if (!tutorial)
                tutorial = appRoot->tutorial;
            if (!dataRegistry)
                dataRegistry = appRoot->DataRegistry;
            if (!extraItemRegistry)
                extraItemRegistry = appRoot->ExtraItems;
            if (!gameService)
                gameService = appRoot->achievements;
        }
        if (const DirectorServices* services = SessionParts::ServicesOf(runningGame.Get()))
        {
            // The running game's registry: the one that seats the members' figures.
            if (!viewRegistry)
                viewRegistry = services->Views;
            if (!researchCatalog)
                researchCatalog = services->StaffActions;
            if (!weeklyProcessor)
                weeklyProcessor = services->WeeklyProcessor;
            if (!saveManager)
                saveManager = services->Saves;
            if (!eventDefinitions)
                eventDefinitions = ReviewRevealPanel::EventsOf(services->Container);
        }
        // The office and its camera live in a scene of their own, loaded after the canvases.
        if (!Live(officeScene))
            officeScene = VE::Object::FindObjectOfType<OfficeView>();
        // Both scene objects are tested for being alive, not merely for being set. After the
        // office scene has been unloaded and loaded again, the next pass therefore finds the new
        // objects; while there are none, the search repeats on every pass.
        if (!Live(cameraHolder))
            cameraHolder = VE::Object::FindObjectOfType<CameraHolder>();
        if (!clipboard)
            clipboard = mrt::New<SystemClipboard>();
    }

    // The small part of the lookup that the quick save button needs even while the debug rows are
    // hidden. The tools are derived from the running game, so the game has to be taken first.
    void MainScreenDebugPanel::TakeRunningGame()
    {
        if (!runningGame && appRoot)
            runningGame = appRoot->Director;
        if (!debugTools)
            debugTools = GameDebugToolsOf(runningGame.Get());
    }

    mrt::Ref<Company> MainScreenDebugPanel::RunningCompany() const { return runningGame ? runningGame->GetCompany() : nullptr; }

    // Can be null, with no company or when the draw yields nobody, so each caller tests the member
    // before using it.
    mrt::Ref<Character> MainScreenDebugPanel::PickRandomMember() const
    {
        const mrt::Ref<Company> company = RunningCompany();
        return company ? StaticHelpers::PickRandom(company->staff) : nullptr;
    }

    // Moves the clock through the debug tools and does not write the company's week itself. Ten
    // years are passed as ten times kYearMs in one step.
    void MainScreenDebugPanel::DebugAddYears(int32_t years)
    {
        if (debugTools)
            debugTools->MoveGameTimeOn(years * kYearMs);
    }

    // Also takes money away: the minus button passes a negative amount. There is no lower limit,
    // so the cash can fall below zero.
    void MainScreenDebugPanel::DebugAddCash(double amount)
    {
        if (const mrt::Ref<Company> company = RunningCompany())
            company->cash += amount;
    }

    void MainScreenDebugPanel::DebugAddPoints(int32_t points)
    {
        if (const mrt::Ref<Company> company = RunningCompany())
            company->researchPoints += points;
    }

    // The level stops at both ends and does not wrap around: a step up from the highest level
    // stays there.
    void MainScreenDebugPanel::ChangeSaveLevel(int32_t delta)
    {
        debugSaveLevel = std::clamp(debugSaveLevel + delta, kLowestSaveLevel, kHighestSaveLevel);
    }

    void MainScreenDebugPanel::DebugAddFans(double fans)
    {
        // The audience is a whole number, so a fraction is cut off: 2.7 fans add 2.
        if (const mrt::Ref<Company> company = RunningCompany())
            company->audience += static_cast<int64_t>(fans);
    }

    void MainScreenDebugPanel::DebugEnableExtraCommand()
    {
        const mrt::Ref<Company> company = RunningCompany();
        if (!company || !company->progress)
            return;
        company->progress->extraCommandOn = true;
        company->progress->extraCommandShown = true;
    }

    void MainScreenDebugPanel::DebugSetProfileFlags()
    {
        // Two draws: the same member may be drawn twice.
        if (const mrt::Ref<Character> first = PickRandomMember(); first && first->condition)
            first->condition->SpecialistFirstFlag = true;
        if (const mrt::Ref<Character> second = PickRandomMember(); second && second->condition)
            second->condition->SpecialistSecondFlag = true;
    }

    // Gives the company all research in stages: the researched list is rebuilt, the staff actions
    // are completed on the first staff member, the extra items are added and an engine is built.
    // Each source is optional, and a missing one only skips its own stage.
    void MainScreenDebugPanel::DebugResearchEverything()
    {
        const mrt::Ref<Company> running = RunningCompany();
        if (!running)
            return;
        Company& company = *running;
        // A fresh list replaces the old one, so pressing the button twice does not enter the same
        // registry items twice.
        company.researched = mrt::New<Company::ResearchItems>();
        if (dataRegistry)
        {
            // Excluded items are left out here. The feature items below come from a list of their
            // own and are added without that test.
            if (const mrt::Ref<GameDataRegistry::Items>& all = dataRegistry->get_AllResearchItems())
                for (const mrt::Ref<ResearchItem>& item : *all)
                    if (item && !(dataRegistry->ExcludedItems && dataRegistry->ExcludedItems->Contains(item)))
                        company.researched->Add(item);
            if (dataRegistry->FeatureItems)
                for (const mrt::Ref<ResearchItem>& item : *dataRegistry->FeatureItems)
                    if (item)
                        company.researched->Add(item);
        }
        const mrt::Ref<Character> founder = company.GetFirstStaff();
        // The actions are gathered in a separate list before any completion step runs, so a step
        // that changes the catalog cannot disturb the loop over it.
        mrt::Ref<Company::ResearchItems> templates = mrt::New<Company::ResearchItems>();
        if (researchCatalog)
            if (const mrt::Ref<StaffActionCatalog::Actions>& actions = researchCatalog->GetAll())
                for (const mrt::Ref<ResearchItem>& action : *actions)
                    templates->Add(action);
        // May add a null entry; the loop below tests each action before it looks for a completion
        // step.
        templates->Add(MainCommandActions::FindOfferTemplate(researchCatalog.Get(), dataRegistry.Get()));
        for (const mrt::Ref<ResearchItem>& action : *templates)
            if (action && action->CompletionStep)
                action->CompletionStep(founder.Get());
        if (extraItemRegistry)
        {
            // The list is created on demand, and what the company already has in it is kept.
            if (!company.extraResearch)
                company.extraResearch = mrt::New<Company::ResearchItems>();
            for (const mrt::Ref<ResearchItem>& item : *extraItemRegistry)
                company.extraResearch->Add(item);
        }
        // Runs last, once the research lists are filled. It appends a bundle, so each press adds
        // one more engine.
        DebugAddEngine();
    }

    // Builds a finished engine out of the optional development items and files it with the
    // company's bundles. Without the weekly processor the engine is still added, only with no
    // items in it.
    void MainScreenDebugPanel::DebugAddEngine()
    {
        const mrt::Ref<Company> running = RunningCompany();
        if (!running)
            return;
        Company& company = *running;
        if (!company.researchBundles)
            company.researchBundles = mrt::New<mrt::List<mrt::Ref<ResearchBundle>>>();
        const mrt::Ref<ResearchBundle> engine = mrt::New<ResearchBundle>();
        // Numbers follow the list: with two bundles present the new one gets number 3. The count
        // is read before the engine is added.
        engine->number = company.researchBundles->Count() + 1;
        engine->name = mrt::Str(kEngineName);
        if (weeklyProcessor)
            if (const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> items = weeklyProcessor->GetOptionalDevelopmentItems())
                for (const mrt::Ref<ResearchItem>& item : *items)
                {
                    engine->items->Add(item);
                    // Only items that carry a Generation raise the quality: generations 2, none
                    // and 3 add 5.
                    if (item && item->Generation.HasValue())
                        engine->qualityTotal += item->Generation.Value();
                }
        // The price is only recorded on the bundle; the company's cash is not charged here.
        engine->cost = kEnginePrice;
        engine->completedWeek = company.week;
        company.researchBundles->Add(engine);
    }

    // Cash and points are added on top, while the research list is replaced. A second call
    // therefore raises the first two again but leaves the researched items the same.
    void MainScreenDebugPanel::DebugRichCompany()
    {
        DebugAddCash(kCashStep);
        DebugAddPoints(kPointsStep);
        DebugResearchEverything();
    }

    // Puts the two debug looks on the first staff member and then brings the figures up to date,
    // in that order, so the views are built from the new values.
    void MainScreenDebugPanel::DebugApplyLooks()
    {
        const mrt::Ref<Company> company = RunningCompany();
        const mrt::Ref<Character> first = company ? company->GetFirstStaff() : nullptr;
        if (!first || !first->condition)
            return;
        first->condition->appearanceA = debugLookA;
        first->condition->appearanceB = debugLookB;
        // The group follows from the first look: a value equal to kLastSmallLook still gives group
        // 0, anything above it gives 1.
        first->appearanceGroup = debugLookA > kLastSmallLook ? 1 : 0;
        // A ViewRegistry can rebuild its views for the changed look. Any other kind of registry is
        // only asked to make sure the staff views exist.
        if (const mrt::Ref<ViewRegistry> office = mrt::As<ViewRegistry>(viewRegistry))
            office->RebuildViews();
        else if (viewRegistry)
            viewRegistry->EnsureStaffViews();
    }

    // Lists the test saves whose names begin with the prefix and the current level. If the prefix
    // were "save" and the extension ".txt", then at level 2 the name "save2_shop.txt" would give
    // the resource "save2_shop" and the caption "_shop".
    std::vector<MainScreenDebugPanel::TestSave> MainScreenDebugPanel::TestSavesOfLevel() const
    {
        std::vector<TestSave> saves;
        // An empty result just leaves the row without save buttons.
        if (!assetLookup || !assetLookup->DebugSaveNames)
            return saves;
        const std::u16string level = std::u16string(kSaveNamePrefix) + std::u16string(mrt::Str(std::to_string(debugSaveLevel))->View());
        for (const mrt::Ref<mrt::String>& name : *assetLookup->DebugSaveNames)
            if (name && name->StartsWith(level))
            {
                // The resource is loaded by a name without the extension, so that is removed
                // first. The caption then loses the part that is the same for the whole row.
                const mrt::Ref<mrt::String> resource = name->Replace(kSaveNameExtension, u"");
                saves.push_back(TestSave{resource, resource->Replace(level, u"")});
            }
        return saves;
    }

    // Loads a save that ships as a text resource and hands its text to the debug tools. A missing
    // resource is logged with its path and leaves the running game untouched.
    void MainScreenDebugPanel::LoadTestSave(const mrt::Ref<mrt::String>& resourceName)
    {
        const mrt::Ref<mrt::String> path = mrt::Str(GameConfig::kTestSaveFolder) + resourceName;
        const mrt::Ref<VE::TextAsset> text =
            mrt::As<VE::TextAsset>(VE::Resources::Load(path, mrt::TypeOf<VE::TextAsset>::Get()->GetTypeObject()));
        if (!Live(text))
        {
            TallowinCommonCore::Logger::For<MainScreenDebugPanel>()->Error(mrt::Str(kMissingSaveError) + path);
            return;
        }
        if (debugTools)
            debugTools->LoadFromText(text->get_text());
        // The asset is needed only until its text has been handed over, so it is released after
        // LoadFromText and not before.
        VE::Resources::UnloadAsset(text);
    }

    void MainScreenDebugPanel::PlayClickSound()
    {
        if (sound)
            sound->PlayClick();
    }

    // Writes to the root's debug log why a new creation can or cannot start, followed by one line
    // per staff member. CopyDebugLog can then put that log on the clipboard.
    void MainScreenDebugPanel::AppendStaffDiagnostics()
    {
        const mrt::Ref<Company> company = RunningCompany();
        if (!appRoot || !debugTools || !company)
            return;
        int32_t idle = 0;
        // The whole condition is added as 0 or 1: two idle members, one busy member and one empty
        // entry give 2.
        if (company->staff)
            for (const mrt::Ref<Character>& member : *company->staff)
                idle += member && member->state == StaffState::Idle;
        const bool creationIdle = debugTools->IsCreationIdle();
        const mrt::Ref<mrt::Object> activity = debugTools->GetRunningActivity();
        const auto line = [this](const std::string& text) { appRoot->AppendDebugLog(mrt::Str(text + "\n")); };
        // Three things must hold at once: creation is idle, no activity is running and at least
        // one member is idle. With an idle creation, no activity but nobody free, the line says
        // no.
        line(std::string("New game possible: ") + (creationIdle && !activity && idle > 0 ? "yes" : "no"));
        line(std::string("Creation idle: ") + (creationIdle ? "yes" : "no") + ", step " + std::to_string(debugTools->GetCreationStep()));
        line(std::string("Running activity: ") + (activity ? mrt::ToUtf8(activity->ToString()) : "none"));
        line("Idle staff: " + std::to_string(idle));
        if (company->staff)
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member)
                    line("State " + std::to_string(member->state) + ", name " + mrt::ToUtf8(member->get_Name()));
    }

    void MainScreenDebugPanel::DebugAddRandomResearch()
    {
        const mrt::Ref<Company> company = RunningCompany();
        if (!company || !dataRegistry)
            return;
        // Drawn from all research items and put on the available list, not the researched one, so
        // the item still has to be researched in the game.
        const mrt::Ref<ResearchItem> item = StaticHelpers::PickRandom(dataRegistry->get_AllResearchItems());
        if (!item)
            return;
        if (!company->availableResearch)
            company->availableResearch = mrt::New<Company::ResearchItems>();
        company->availableResearch->Add(item);
    }

    // Enters the engine hint item as researched. The item is asked for first, so a registry
    // without one leaves the company's list as it was, even if that is still null.
    void MainScreenDebugPanel::DebugAddCreationHintItem()
    {
        const mrt::Ref<Company> company = RunningCompany();
        if (!company || !dataRegistry || !dataRegistry->GetEngineHintItem())
            return;
        if (!company->researched)
            company->researched = mrt::New<Company::ResearchItems>();
        company->researched->Add(dataRegistry->GetEngineHintItem());
    }

    // Shared by the test bubble and the delayed one. The view may be created on the spot, since
    // the drawn member need not have one yet.
    void MainScreenDebugPanel::ShowBubbleOnRandomMember(const mrt::Ref<mrt::String>& text)
    {
        const mrt::Ref<Character> member = PickRandomMember();
        if (!member || !viewRegistry)
            return;
        // The duration comes from the game settings, with a fixed fallback when there are none.
        if (const mrt::Ref<ICharacterView> view = viewRegistry->FindOrCreateCharacterView(member.Get(), false))
            view->ShowBubble(text, assetLookup ? static_cast<double>(assetLookup->SpeechBubbleMilliseconds()) : kFallbackBubbleMilliseconds);
    }

    // Shows a localised text. The delayed bubble differs in that it shows what was typed,
    // unchanged.
    void MainScreenDebugPanel::ShowTestBubble() { ShowBubbleOnRandomMember(StaticHelpers::LocaGet(mrt::Str(kBubbleKey))); }

    // True at exactly one office level, not from that level on, so the row disappears again after
    // the next upgrade.
    bool MainScreenDebugPanel::ShowsExtensionRow() const
    {
        const mrt::Ref<Company> company = RunningCompany();
        return company && company->officeLevel == kExtensionLevel;
    }

    // Opens one of the two extensions, A when first is true and B otherwise, and refreshes what
    // shows it.
    void MainScreenDebugPanel::DebugOpenExtension(bool first)
    {
        const mrt::Ref<Company> company = RunningCompany();
        // ShowsExtensionRow is false without a company, so the progress is read only when there is
        // one. The order of the two tests matters.
        if (!ShowsExtensionRow() || !company->progress)
            return;
        CompanyProgress& progress = *company->progress;
        if (first)
        {
            progress.extensionAOpen = true;
            // Both counts start again at 0, so pressing the button for an open extension resets
            // it.
            progress.extensionACountA = progress.extensionACountB = 0;
        }
        else
        {
            progress.extensionBOpen = true;
            progress.extensionBCountA = progress.extensionBCountB = 0;
        }
        // The progress has to be changed before the refreshes, as they redraw from the current
        // state.
        if (viewRegistry)
            viewRegistry->RefreshOfficeViews();
        if (tutorial)
            tutorial->ShowHint(mrt::Str(kExtensionHint), 0);
        if (Live(officeScene))
            officeScene->Refresh();
    }

    // Works in two steps: the symbol is set on each member's bubble, and then the registry brings
    // all views up to date in one call.
    void MainScreenDebugPanel::DebugShowTestSymbols()
    {
        const mrt::Ref<Company> company = RunningCompany();
        if (!company || !company->staff)
            return;
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member)
                if (const mrt::Ref<ISymbolBubble> bubble = member->GetSymbolBubble())
                    bubble->SetSymbol(kTestSymbol);
        if (viewRegistry)
            viewRegistry->UpdateViewSymbols();
    }

    // Gives the first staff member one random skill gain through ApplySkillGain, the call that
    // takes a whole gain object, instead of writing the skill directly.
    void MainScreenDebugPanel::DebugTrainingTest()
    {
        const mrt::Ref<Company> company = RunningCompany();
        const mrt::Ref<Character> first = company ? company->GetFirstStaff() : nullptr;
        if (!first)
            return;
        const int32_t stat = StaticHelpers::RandomIndex(static_cast<int32_t>(std::size(kTrainingStats)));
        // The random index starts at 0, so adding 1 gives a range from 1 to
        // kHighestTrainingAmount. A stat draw of 2 with an amount draw of 0 gives one point of
        // kSpeedPoint.
        const int32_t amount = 1 + StaticHelpers::RandomIndex(kHighestTrainingAmount);
        const mrt::Ref<SkillGain> gain = mrt::New<SkillGain>();
        // The lower bound keeps a negative index from reading in front of the array; the amount is
        // held at 1 or more in the same way.
        gain->kind = mrt::Str(kTrainingStats[std::max(stat, 0)]);
        gain->amount = std::max(amount, 1);
        first->ApplySkillGain(gain);
    }

    void MainScreenDebugPanel::ToggleStatusLog()
    {
        if (!appRoot || !appRoot->Panels)
            return;
        if (const auto hud = mrt::As<CompanyStatusHud>(appRoot->Panels->FindPanel(mrt::TypeOf<CompanyStatusHud>::Get())))
            hud->SetLogVisible(!hud->get_LogVisible());
    }

    // Two separate tests on one button: the cloud copy is refreshed, and the HUD is switched to
    // its other panel.
    void MainScreenDebugPanel::FetchCloudAndSwitchPanel()
    {
        if (saveManager)
            saveManager->RefreshCloud();
        const auto hud = appRoot && appRoot->Panels ? mrt::As<CompanyStatusHud>(appRoot->Panels->FindPanel(mrt::TypeOf<CompanyStatusHud>::Get())) : nullptr;
        // The status HUD reads the settings object it was given: the game's one.
        const mrt::Ref<GameConfig> settings = hud && hud->settings ? hud->settings : assetLookup;
        // The setting is flipped before ApplyPanelSetting, because the HUD takes the new value
        // from there. Without a HUD the flag in the game settings still changes.
        if (settings)
            settings->ShowAlternativePanel = !settings->ShowAlternativePanel;
        if (hud)
            hud->ApplyPanelSetting();
    }

    void MainScreenDebugPanel::CallGameService()
    {
        if (gameService)
            gameService->CallGameServiceOperation();
    }

    void MainScreenDebugPanel::ToggleCameraShift()
    {
        if (Live(cameraHolder))
            cameraHolder->set_Shifted(!cameraHolder->get_Shifted());
    }

    // Needs both the company and the event definitions. The question is not shown now but set for
    // kRatingNoticeDelayWeeks ahead.
    void MainScreenDebugPanel::ScheduleRatingNotice()
    {
        if (const mrt::Ref<Company> company = RunningCompany(); company && eventDefinitions)
            ReviewRevealPanel::ScheduleEnjoymentQuestion(*company, *eventDefinitions, kRatingNoticeDelayWeeks);
    }

    void MainScreenDebugPanel::CopyDebugLog()
    {
        // With no log yet, an empty text is copied, which replaces what was on the clipboard.
        clipboardText = appRoot && appRoot->debugText ? appRoot->debugText : mrt::String::Empty();
        if (clipboard)
            clipboard->SetText(clipboardText);
    }

    void MainScreenDebugPanel::OpenPastedAddress()
    {
        const mrt::Ref<mrt::String> pasted = clipboard ? clipboard->GetText() : nullptr;
        // An unreadable clipboard counts as empty text. The page is then still opened, with an
        // empty query value.
        clipboardText = pasted ? pasted : mrt::String::Empty();
        VE::Application::OpenURL(PastedAddress(clipboardText));
    }

    // Reserved characters are escaped: a pasted "x&y" is sent as "x%26y" and stays a single value.
    mrt::Ref<mrt::String> MainScreenDebugPanel::PastedAddress(const mrt::Ref<mrt::String>& pasted)
    {
        // Whatever was pasted stays one query value: it cannot change the
        // page, the host or the scheme of the address.
        return mrt::Str(kPastedAddressPrefix) + VE::Networking::VezozWebRequest::EscapeURL(pasted ? pasted : mrt::String::Empty(), mrt::Encoding::UTF8());
    }

    // Closes the debug panel first, so that it does not cover the office when the bubble appears.
    void MainScreenDebugPanel::ShowDelayedBubble()
    {
        if (appRoot)
            appRoot->set_ShowDebugGui(false);
        const mrt::WeakRef<MainScreenDebugPanel> self(mrt::RefTo(this));
        // The text and the member are both picked when the delay ends, not at the click. The timer
        // holds the panel weakly, so a panel that has gone by then shows nothing.
        TimedRoutines::RunWithDelay(nullptr, DoneAction::FromCallable([self] {
                                        if (const auto panel = self.Lock())
                                            panel->ShowBubbleOnRandomMember(panel->debugBubbleText);
                                    }),
                                    kDelayedBubbleSeconds);
    }

    // Saves through the debug tools and closes the command menu afterwards. It tests for a
    // blocking panel itself, so it also refuses when it is called from elsewhere than the button.
    void MainScreenDebugPanel::QuickSave()
    {
        if (!debugTools || (appRoot && appRoot->IsBlockingPanelShown()))
            return;
        const mrt::WeakRef<MainScreenDebugPanel> self(mrt::RefTo(this));
        // The steps are chained: the save reports back, some frames pass, and only then is the
        // menu closed. Both callbacks carry just the weak reference, which is locked in the
        // innermost one.
        debugTools->AutoSave([self] {
            AppRoot::RunAfterFrames([self] {
                const auto panel = self.Lock();
                if (!panel)
                    return;
                // A closing hook that has been set replaces the default way completely. Without it
                // the main screen closes its menu and the blur is taken off as well.
                if (panel->closeCommandMenu)
                    panel->closeCommandMenu();
                else if (const mrt::Ref<MainScreenPanel> screen = panel->MainScreen())
                {
                    screen->CloseCommandMenuIfOpen();
                    if (Live(screen->blur))
                        screen->blur->SetBlurred(false);
                }
            });
        });
    }

    // Runs drawing code so that one failing action is logged and the caller can still close its
    // layout area.
    void MainScreenDebugPanel::Guarded(const mrt::Function<void()>& rows)
    {
        try
        {
            rows();
        }
        catch (const mrt::Thrown<VE::ExitGUIException>&)
        {
            // The engine ends a GUI pass early by throwing this exception, so it is passed on. Its
            // handler stands before the general one, which would otherwise log it as a failure.
            throw;
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            TallowinCommonCore::Logger::For<MainScreenDebugPanel>()->ErrorMessage(TallowinCommonCore::LogCategory::Notice,
                                                                                  mrt::Str(kAreaFailed) + e.Get()->GetMessage());
        }
    }

    // Drawn on each GUI pass, whether or not the debug rows are open. The area is begun and ended
    // even when the button is hidden, so the layout calls stay paired.
    void MainScreenDebugPanel::DrawQuickSave()
    {
        const float w = static_cast<float>(VE::Screen::get_width()), h = static_cast<float>(VE::Screen::get_height());
        // Leaves the top 150 pixels free: on a screen 1080 high the area is 930 high and reaches
        // the bottom edge.
        VE::GUILayout::BeginArea(VE::Rect(0.0f, 150.0f, w, h - 150.0f));
        // Hidden under the notification dialog and pages (blocking) and the overlay.
        const bool covered = appRoot && (appRoot->IsBlockingPanelShown() || (appRoot->Overlay && appRoot->Overlay->IsOverlayShown()));
        // The button call stands last in the condition, so a hidden or covered button is not drawn
        // and cannot take clicks.
        if (quickSaveButtonShown && !covered &&
            VE::GUILayout::Button(S("Quick save"), VE::GUILayout::Options({VE::GUILayout::Height(60.0f), VE::GUILayout::Width(100.0f)})))
            QuickSave();
        VE::GUILayout::EndArea();
    }

    // Each button call draws the button and also returns whether it was pressed, so drawing and
    // acting share one line. Where a reference is needed too, the button stands first in the
    // condition: it is drawn even when the reference is missing and then does nothing. Every
    // horizontal group must be closed before the next one begins.
    void MainScreenDebugPanel::DrawRows()
    {
        const auto button = [](const char* caption) { return VE::GUILayout::Button(S(caption), Tall()); };

        VE::GUILayout::BeginHorizontal();
        // The GUI colour is global and applies to whatever is drawn next, so it is set back to
        // white right after the label.
        VE::GUI::set_color(VE::Color(0, 0, 0, 1));
        VE::GUILayout::Label(S("Time factor"));
        VE::GUI::set_color(VE::Color(1, 1, 1, 1));
        // The cast drops the decimals from the caption, so 200.0 reads "x200"; the root gets the
        // factor as a double.
        for (const double factor : {10.0, 20.0, 50.0, 200.0})
            if (VE::GUILayout::Button(mrt::Str("x" + std::to_string(static_cast<int>(factor))), Tall()) && appRoot)
                appRoot->debugTimeFactor = factor;
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (button("Cash +100M"))
            DebugAddCash(kCashStep);
        if (button("Research all"))
            DebugResearchEverything();
        if (button("Extra command"))
            DebugEnableExtraCommand();
        if (button("Points +1K"))
            DebugAddPoints(kPointsStep);
        if (button("Fans +1M"))
            DebugAddFans(kFansStep);
        // Uses the same step as the plus button with the sign turned.
        if (button("Cash -100M"))
            DebugAddCash(-kCashStep);
        if (button("Specialists"))
            DebugSetProfileFlags();
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (button("+1 year"))
            DebugAddYears(1);
        if (button("+10 years"))
            DebugAddYears(10);
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(S("-"), Square()))
            ChangeSaveLevel(-1);
        VE::GUILayout::Label(mrt::Str("Test saves " + std::to_string(debugSaveLevel)));
        if (VE::GUILayout::Button(S("+"), Square()))
            ChangeSaveLevel(1);
        // The list is built again on every pass, so a changed level needs no extra refresh.
        for (const TestSave& save : TestSavesOfLevel())
            if (VE::GUILayout::Button(save.caption, Tall()))
                LoadTestSave(save.resourceName);
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (button("Click sound"))
            PlayClickSound();
        if (button("Diagnostics"))
            AppendStaffDiagnostics();
        if (button("Random research"))
            DebugAddRandomResearch();
        if (button("Hint item"))
            DebugAddCreationHintItem();
        if (button("Bubble"))
            ShowTestBubble();
        if (button("Unload atlases") && atlasUnloader)
            atlasUnloader->UnloadLargeAtlases();
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        // These two buttons exist only at the matching office level; the rest of the row is drawn
        // in any case.
        if (ShowsExtensionRow())
        {
            if (button("Ext. B on"))
                DebugOpenExtension(false);
            if (button("Ext. A on"))
                DebugOpenExtension(true);
        }
        if (button("Symbol 3"))
            DebugShowTestSymbols();
        if (button("Training"))
            DebugTrainingTest();
        // The caption names what the click will do, not the present state. The flag belongs to
        // DrawQuickSave and keeps its value after the debug panel is closed.
        if (VE::GUILayout::Button(quickSaveButtonShown ? S("Hide quick save") : S("Show quick save"), Tall()))
            quickSaveButtonShown = !quickSaveButtonShown;
        if (button("Message log"))
            ToggleStatusLog();
        if (button("Cloud + HUD"))
            FetchCloudAndSwitchPanel();
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (button("Game service"))
            CallGameService();
        if (button("Frame time") && appRoot)
            appRoot->showFrameTime = !appRoot->showFrameTime;
        if (button("Camera shift"))
            ToggleCameraShift();
        if (button("Rating notice"))
            ScheduleRatingNotice();
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (button("Copy state") && debugTools)
            debugTools->CopyStateToClipboard();
        if (button("Copy debug log"))
            CopyDebugLog();
        if (button("Open pasted link"))
            OpenPastedAddress();
        VE::GUILayout::EndHorizontal();

        // Drawn outside the horizontal groups, so it takes a line of its own. Only the flag
        // changes here; the rows stay away from the next OnGUI call on.
        if (button("Close the debug panel") && appRoot)
            appRoot->set_ShowDebugGui(false);

        VE::GUILayout::BeginHorizontal();
        // The field returns the edited text on each pass, so it has to be stored back or the
        // typing would be lost. A null text is replaced by an empty one first.
        debugBubbleText = VE::GUILayout::TextField(debugBubbleText ? debugBubbleText : mrt::String::Empty(), Tall());
        if (button("Bubble in 3 s"))
            ShowDelayedBubble();
        VE::GUILayout::EndHorizontal();
    }

    // Called by the engine for each GUI event, often more than once per frame, so the work is
    // graded: the cheap lookup and the quick save button come first, everything else only behind
    // the debug flag.
    void MainScreenDebugPanel::OnGUI()
    {
        // The scene holds no running game: the panel takes the root's.
        TakeRunningGame();
        // Stands before the test of the debug flag, so the quick save button stays in reach while
        // the debug rows are closed.
        DrawQuickSave();
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        // The rest is looked up only while the rows show: the office's
        // objects are searched for in the scenes.
        ResolveServices();
        // Repeated on every pass, so the command menu cannot stay open under the rows. The hook
        // goes first, as in QuickSave.
        if (closeCommandMenu)
            closeCommandMenu();
        else if (const mrt::Ref<MainScreenPanel> screen = MainScreen())
            screen->CloseCommandMenuIfOpen();
        // A column 800 pixels wide, from 300 to 1100, over the full height of the screen.
        VE::GUILayout::BeginArea(VE::Rect(300.0f, 0.0f, 800.0f, static_cast<float>(VE::Screen::get_height())));
        // A logged failure in a row returns here normally, so EndArea still runs and matches
        // BeginArea.
        Guarded([this] { DrawRows(); });
        VE::GUILayout::EndArea();
    }

    // Makes these members known to the managed runtime by name. The four methods beside OnGUI can
    // be called that way too, among them DebugRichCompany and DebugApplyLooks, which have no
    // button in the rows.
    void MainScreenDebugPanel::Bind(mrt::ClassBuilder<MainScreenDebugPanel>& c)
    {
        c.Field("appRoot", &MainScreenDebugPanel::appRoot);
        c.Field("runningGame", &MainScreenDebugPanel::runningGame);
        c.Field("atlasUnloader", &MainScreenDebugPanel::atlasUnloader);
        c.Field("assetLookup", &MainScreenDebugPanel::assetLookup);
        c.Field("officeScene", &MainScreenDebugPanel::officeScene);
        c.Field("cameraHolder", &MainScreenDebugPanel::cameraHolder);
        c.Field("quickSaveButtonShown", &MainScreenDebugPanel::quickSaveButtonShown);
        c.Field("debugSaveLevel", &MainScreenDebugPanel::debugSaveLevel);
        c.Field("debugBubbleText", &MainScreenDebugPanel::debugBubbleText);
        c.Field("debugLookA", &MainScreenDebugPanel::debugLookA);
        c.Field("debugLookB", &MainScreenDebugPanel::debugLookB);
        c.Method("OnGUI", &MainScreenDebugPanel::OnGUI);
        c.Method("DebugResearchEverything", &MainScreenDebugPanel::DebugResearchEverything);
        c.Method("DebugAddEngine", &MainScreenDebugPanel::DebugAddEngine);
        c.Method("DebugRichCompany", &MainScreenDebugPanel::DebugRichCompany);
        c.Method("DebugApplyLooks", &MainScreenDebugPanel::DebugApplyLooks);
    }

    void RegisterMainScreenDebugClasses(mrt::Assembly& assembly) { assembly.Register<MainScreenDebugPanel>("Game", "MainScreenDebugPanel"); }
}
