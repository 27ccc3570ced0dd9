/*
 * Shows a company's games in pages, lets the player mark one, and reports the result through a
 * shared pick record. OnShown resets the panel, BuildList chooses and sorts the games and pauses
 * the running game, and ShowPage hands one page of them to the list builder. The page buttons stay
 * hidden until the builder reports completion, then UpdatePageButtons places them around the rows.
 * Both ways out, Finish and Close, leave for the in-game state and release the pause; they differ
 * in that Close also clears the picked id. OnHidden runs the opener's action last.
 */
#include "game/ui/panels/GamePickerPanel.h"

#include <algorithm>
#include <cstdio>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/UiHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    // Registers just the two flags; onPicked is not registered, so it can be set from code but not
    // found by field name.
    void GamePickerArgs::Bind(mrt::ClassBuilder<GamePickerArgs>& c)
    {
        c.Field("firstFilter", &GamePickerArgs::firstFilter);
        c.Field("secondFilter", &GamePickerArgs::secondFilter);
    }

    // GamePickerItem

    void GamePickerItem::OnBind(const mrt::Ref<GameProject>& game, const mrt::Ref<mrt::Object>&)
    {
        // A null game leaves the texts as they are, and each text is optional, so a row prefab may
        // carry only a name or only a score.
        if (!game)
            return;
        if (nameText)
            RtlTextSetter::SetCanvasText(nameText, game->name);
        if (scoreText)
        {
            // One decimal place, so 7.46 becomes "7.5". snprintf cuts the text to the buffer size,
            // terminator included, so a huge value cannot run past it.
            char score[32];
            std::snprintf(score, sizeof score, "%.1f", game->score);
            scoreText->set_Text(LanguageNumber(score));
        }
    }

    void GamePickerItem::OnSelectionChanged(bool selected)
    {
        if (!button)
            return;
        // The settings' selection colour; without a running game, a warm yellow.
        const mrt::Ref<GameConfig> settings = RunningGame::Settings();
        // An unselected row is white whatever the settings hold; the settings are consulted for a
        // selected one only.
        const VezozEngine::Color tint = !selected ? VezozEngine::Color(1, 1, 1, 1) : settings ? settings->SelectedColour : VezozEngine::Color(1.0f, 0.85f, 0.4f, 1.0f);
        button->SetNormalColor(tint.r, tint.g, tint.b, tint.a);
    }

    void GamePickerItem::Bind(mrt::ClassBuilder<GamePickerItem>& c)
    {
        c.Field("nameText", &GamePickerItem::nameText);
        c.Field("scoreText", &GamePickerItem::scoreText);
    }

    // GamePickerPanel

    GamePickerPanel::GamePickerPanel() : games(mrt::New<Games>()) {}

    // Throws when no pick record was handed over, so callers can use the reference without a test.
    // The method is const, yet the record it returns can be changed, because it belongs to whoever
    // supplied it and not to the panel.
    GamePickState& GamePickerPanel::Pick() const
    {
        if (!pickState)
            mrt::ThrowNullReference();
        return *pickState;
    }

    void GamePickerPanel::Click()
    {
        if (sound)
            sound->PlayClick();
    }

    // Does the one-time wiring. The page buttons are made here and then reused for every opening,
    // which is why OnShown only hides them.
    void GamePickerPanel::OnElementAwake()
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnElementAwake();
        EnsureListBuilder(filler, get_logger(), container);
        // The click handlers hold the panel weakly: they do not keep it alive, and a click that
        // arrives after it is gone does nothing.
        const mrt::WeakRef<GamePickerPanel> self(mrt::RefTo(this));
        if (confirmButton)
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<GamePickerPanel> panel = self.Lock())
                    panel->OnConfirmClicked();
            }));
        nextButton = CreatePageButton([self] {
            if (const mrt::Ref<GamePickerPanel> panel = self.Lock())
                panel->ChangePage(1);
        });
        previousButton = CreatePageButton([self] {
            if (const mrt::Ref<GamePickerPanel> panel = self.Lock())
                panel->ChangePage(-1);
        });
    }

    // Returns null when there is no prefab, so every user of nextButton and previousButton has to
    // cope with a null button.
    mrt::Ref<ButtonWidget> GamePickerPanel::CreatePageButton(mrt::Function<void()> action)
    {
        if (!VE::Object::op_Implicit(pageButtonPrefab))
            return nullptr;
        // The button becomes a child of the list parent, beside the rows. That is why
        // UpdatePageButtons has to reorder siblings once the rows exist.
        const mrt::Ref<ButtonWidget> button = VE::Object::Instantiate(pageButtonPrefab, listParent, false);
        // A copy of a hidden prefab wakes before its click is bound; it stays
        // hidden until the pages need it.
        button->get_gameObject()->SetActive(true);
        button->BindClick(ButtonWidget::Handler::FromCallable(std::move(action)));
        button->get_transform()->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
        button->get_gameObject()->SetActive(false);
        return button;
    }

    // Rounds up without floating point: with 15 to a page, 30 games give 29 / 15 + 1 = 2 pages and
    // 31 give 30 / 15 + 1 = 3. No games still count as one page, which keeps the clamp range in
    // ChangePage valid. perPage must be above zero.
    int32_t GamePickerPanel::get_PageCount() const { return games->Count() == 0 ? 1 : (games->Count() - 1) / perPage + 1; }

    void GamePickerPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        // Page, buttons and games are reset before the argument is looked at, so nothing of an
        // earlier opening survives even when the argument turns out unusable.
        page = 0;
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(nextButton, false);
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(previousButton, false);
        games->Clear();
        // Null when the argument is missing or of another type. OnHidden then has no action to
        // run, and the return below comes before the game is paused.
        args = mrt::As<GamePickerArgs>(argument);
        if (!args)
        {
            get_logger()->Error(mrt::Str(kNoArgumentsError));
            return;
        }
        if (BuildList(args->firstFilter, args->secondFilter))
            ShowPage(fillInterval);
    }

    // Chooses the source, then copies it into games. The second filter wins when both flags are
    // set. The copy matters because the sort below would otherwise reorder the company's own list.
    bool GamePickerPanel::BuildList(bool firstFilter, bool secondFilter)
    {
        const mrt::Ref<Company>& company = runningGame->GetCompany();
        GamePickState& pick = Pick();
        mrt::Ref<Games> source;
        if (secondFilter)
        {
            source = mrt::New<Games>();
            for (const mrt::Ref<GameProject>& g : *company->releasedGames)
                if (g && g->CanGetFollowUpWork(*company))
                    source->Add(g);
        }
        else if (firstFilter)
            source = pick.useSecondList ? company->GetPickListB() : company->GetPickListA();
        else
            source = company->releasedGames;
        // Tested before PauseGame, so leaving early has no pause to release.
        if (!source || source->Count() == 0)
        {
            GoToUiState(appRoot, UiStates::kInGame);
            return false;
        }
        runningGame->PauseGame(kDialogPause);
        // Games with followUpFlag set are dropped, except under the second filter, where
        // CanGetFollowUpWork has already decided.
        for (const mrt::Ref<GameProject>& g : *source)
            if (g && (secondFilter || !g->details->followUpFlag))
                games->Add(g);
        // Newest release first; the stable sort keeps games of the same week in source order.
        // Release weeks 5, 9, 9 come out as 9, 9, 5 with the two nines in their former order.
        std::stable_sort(games->begin(), games->end(),
                         [](const mrt::Ref<GameProject>& a, const mrt::Ref<GameProject>& b) { return a->releaseWeek > b->releaseWeek; });
        // A required pick starts empty, so an id left from before cannot enable the confirm
        // button. When no pick is required the record is left untouched.
        if (pick.pickRequired)
            pick.pickedGameId = nullptr;
        UiHelpers::SetChildTextLocalized(mrt::Ref<VE::Component>(this), mrt::Str(pick.pickRequired ? kPickTitleKey : kTitleKey));
        if (confirmButton)
            confirmButton->SetText(StaticHelpers::LocaGetWithNote(mrt::Str(pick.pickRequired ? kPickConfirmKey : kConfirmKey),
                                                                  mrt::Str(StaticHelpers::kDefaultNote)));
        // Has to follow the reset above, since the button's state is derived from the picked id.
        UpdateConfirmEnabled();
        return true;
    }

    // Shows the current page, with interval as the delay handed to the builder: fillInterval on
    // opening, zero when turning pages.
    void GamePickerPanel::ShowPage(float interval)
    {
        const int32_t start = page * perPage;
        // The last page may be short: with 31 games and 15 to a page, page 2 starts at 30 and
        // holds min(15, 1) = 1 game.
        const int32_t count = std::min(perPage, games->Count() - start);
        auto shown = mrt::New<Games>();
        for (int32_t i = 0; i < count; ++i)
            shown->Add((*games)[start + i]);
        const mrt::WeakRef<GamePickerPanel> self(mrt::RefTo(this));
        auto options = mrt::New<ListBuildOptions>();
        // The page buttons are updated on completion and not right after Build, because their
        // sibling positions depend on the rows being there.
        options->OnComplete = mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<GamePickerPanel> panel = self.Lock())
                panel->UpdatePageButtons();
        });
        filler->Build(mrt::As<Item>(itemPrefab), listParent, shown, Filler::Selected::FromCallable([self](mrt::Ref<Item> view) {
            if (const mrt::Ref<GamePickerPanel> panel = self.Lock())
                panel->OnItemClicked(view);
        }),
                      options, interval);
        if (listParent)
            if (const mrt::Ref<VE::Behaviour> layout = listParent->GetComponent<VE::Behaviour>(); VE::Object::op_Implicit(layout))
                StaticHelpers::RestartBehaviour(layout);
    }

    // Runs once the rows of a page are built. Next shows on all but the last page and previous on
    // all but the first: of three pages, page 0 has only next, page 1 both, page 2 only previous.
    void GamePickerPanel::UpdatePageButtons()
    {
        const int32_t pages = get_PageCount();
        if (pages <= 1)
        {
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(nextButton, false);
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(previousButton, false);
            return;
        }
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(nextButton, page < pages - 1);
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(previousButton, page > 0);
        if (previousButton)
            previousButton->get_transform()->SetAsFirstSibling();
        // childCount + 1 lies beyond every existing child index, which aims the button behind the
        // rows. Previous is moved to the front before this.
        if (nextButton && listParent)
            nextButton->get_transform()->SetSiblingIndex(listParent->get_childCount() + 1);
    }

    // Moves by delta pages and stays within the list.
    void GamePickerPanel::ChangePage(int32_t delta)
    {
        // Stepping back from page 0 or forward from the last page clamps to the current page. The
        // return below then leaves the pick alone and rebuilds nothing.
        const int32_t target = std::clamp(page + delta, 0, get_PageCount() - 1);
        if (target == page)
            return;
        // Drops the pick, as its row is about to leave the screen; without this the confirm button
        // could accept a game that is no longer shown. It also plays the click sound.
        OnItemClicked(nullptr);
        page = target;
        // Next is hidden until the new rows are complete, while previous can be set at once from
        // the new page number.
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(nextButton, false);
        TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(previousButton, page > 0);
        ShowPage(0.0f);
        const mrt::WeakRef<GamePickerPanel> self(mrt::RefTo(this));
        AppRoot::RunAfterFramesCount(
            [self, delta] {
                // Some frames pass before this runs, so the panel or its scroller may be gone by
                // then; both are tested again.
                const mrt::Ref<GamePickerPanel> panel = self.Lock();
                if (!panel || !VE::Object::op_Implicit(panel->scroller))
                    return;
                // A vertical list starts at its top (1) and ends at its bottom (0).
                panel->scroller->set_verticalNormalizedPosition(delta <= 0 ? 1.0f : 0.0f);
            },
            kScrollDelayFrames);
    }

    void GamePickerPanel::OnItemClicked(const mrt::Ref<Item>& view)
    {
        Click();
        GamePickState& pick = Pick();
        // A null view, or one without data, clears the id. Without a required pick the record is
        // not written at all.
        if (pick.pickRequired)
            pick.pickedGameId = view && view->get_Data() ? view->get_Data()->id : nullptr;
        UpdateConfirmEnabled();
    }

    void GamePickerPanel::UpdateConfirmEnabled()
    {
        const GamePickState& pick = Pick();
        // Confirm is open whenever no pick is required; otherwise it needs a non-empty id. Call
        // this after each change to pickedGameId, as nothing else refreshes the button.
        if (confirmButton)
            confirmButton->SetInteractable(!pick.pickRequired || !mrt::String::IsNullOrEmpty(pick.pickedGameId));
    }

    void GamePickerPanel::OnConfirmClicked()
    {
        Click();
        // A press on the disabled button shakes it as feedback and leaves the panel open.
        if (confirmButton && !confirmButton->IsInteractable())
        {
            confirmButton->Shake();
            return;
        }
        const mrt::WeakRef<GamePickerPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<GamePickerPanel> panel = self.Lock())
                panel->Finish();
        }));
    }

    // Leaves pickedGameId as it is, so the opener's action can read it. The resume uses the same
    // kDialogPause value as the pause in BuildList.
    void GamePickerPanel::Finish()
    {
        GoToUiState(appRoot, UiStates::kInGame);
        runningGame->ResumeGame(kDialogPause);
    }

    void GamePickerPanel::Close()
    {
        Click();
        // Cleared before the state change, so that an action run by the hiding panel already sees
        // no pick.
        Pick().pickedGameId = nullptr;
        GoToUiState(appRoot, UiStates::kInGame);
        runningGame->ResumeGame(kDialogPause);
    }

    void GamePickerPanel::Update()
    {
        PanelBase::Update();
        // An open modal keeps the back key for itself. Without an app root there is none to ask,
        // and the key closes the picker.
        if (InputHelpers::IsBackPressed() && (!appRoot || appRoot->NoModalOpen()))
            Close();
    }

    void GamePickerPanel::OnHidden()
    {
        PanelBase::OnHidden();
        // A copy: the action may open the picker again.
        const mrt::Ref<GamePickerArgs> closing = args;
        if (closing && closing->onPicked)
            closing->onPicked();
    }

    // The strings are the names by which these members are looked up, so renaming one also affects
    // whatever refers to it by name. pickState and filler are left out: the first is handed over
    // in code, the second made at wake-up.
    void GamePickerPanel::Bind(mrt::ClassBuilder<GamePickerPanel>& c)
    {
        c.Field("runningGame", &GamePickerPanel::runningGame);
        c.Field("container", &GamePickerPanel::container).Attr<injection::InjectAttribute>();
        c.Field("listParent", &GamePickerPanel::listParent);
        c.Field("itemPrefab", &GamePickerPanel::itemPrefab);
        c.Field("fillInterval", &GamePickerPanel::fillInterval);
        c.Field("confirmButton", &GamePickerPanel::confirmButton);
        c.Field("pageButtonPrefab", &GamePickerPanel::pageButtonPrefab);
        c.Field("scroller", &GamePickerPanel::scroller);
        c.Field("perPage", &GamePickerPanel::perPage);
        c.Method("OnConfirmClicked", &GamePickerPanel::OnConfirmClicked);
        c.Method("Close", &GamePickerPanel::Close);
    }

    void RegisterGamePickerPanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<GamePickerArgs>("Game", "GamePickerArgs");
        RegisterListItemClass<GamePickerItem>(assembly, "Game", "GamePickerItem");
        // Registered for the general row type over GameProject, the one Filler uses, and not for
        // GamePickerItem, so other row classes over a game work too.
        RegisterItemListBuilder<GamePickerPanel::Item, GameProject>(assembly);
        assembly.Register<GamePickerPanel>("Game", "GamePickerPanel");
    }
}
