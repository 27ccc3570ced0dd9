#pragma once

// A paged list of the company's games to pick one from: 15 to a page with a
// previous and a next page button, the pick written into the game-pick
// record it is handed, and the opening argument's action run when the panel
// closes (also when it closes without a pick, which clears the pick).

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/CommandRecords.h"
#include "game/model/RunningGame.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/model/company/GameProject.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Controls/ScrollRect.h"

namespace Game
{
    // What the picker is opened with.
    class GamePickerArgs final : public mrt::Object
    {
        MRT_CLASS(GamePickerArgs, mrt::Object)
    public:
        GamePickerArgs() = default;
        GamePickerArgs(mrt::Function<void()> picked, bool first, bool second)
            : onPicked(std::move(picked)), firstFilter(first), secondFilter(second)
        {
        }
        // Runs when the picker closes; may be empty.
        mrt::Function<void()> onPicked;
        // The games of one of the company's two pick lists, not all released games.
        bool firstFilter = false;
        // Only the released games that can get follow-up work.
        bool secondFilter = false;
        static void Bind(mrt::ClassBuilder<GamePickerArgs>& c);
    };

    // One game of the picker's list: its name and review score.
    class GamePickerItem final : public SelectableListItem<GameProject>
    {
        MRT_CLASS(GamePickerItem, SelectableListItem<GameProject>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> scoreText;
        static void Bind(mrt::ClassBuilder<GamePickerItem>& c);

    protected:
        void OnBind(const mrt::Ref<GameProject>& game, const mrt::Ref<mrt::Object>& context) override;
        void OnSelectionChanged(bool selected) override;
    };

    class GamePickerPanel final : public PanelBase
    {
        MRT_CLASS(GamePickerPanel, PanelBase)
    public:
        // A row of the list: the released game's detail view in the scene,
        // any row over a game in tests.
        using Item = SelectableListItem<GameProject>;
        using Filler = ItemListBuilder<Item, GameProject>;
        using Games = mrt::List<mrt::Ref<GameProject>>;

        static constexpr bool kDialogPause = true;
        static constexpr int32_t kScrollDelayFrames = 4;
        static constexpr const char16_t* kTitleKey = u"game_picker_title";
        static constexpr const char16_t* kPickTitleKey = u"game_picker_title_pick";
        static constexpr const char16_t* kConfirmKey = u"game_picker_confirm";
        static constexpr const char16_t* kPickConfirmKey = u"game_picker_confirm_pick";
        static constexpr const char* kNoArgumentsError = "GamePickerPanel: opened without its arguments; nothing to pick from";

        GamePickerPanel();

        // The running game (null: the root's) and its game-pick record,
        // which the screen's installer hands over.
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<GamePickState> pickState;
        // Makes the item views; a plain one when none is injected.
        mrt::Ref<injection::Container> container;
        // Made at wake-up when the scene sets none.
        mrt::Ref<Filler> filler;
        mrt::Ref<VezozEngine::Transform> listParent;
        // Typed by the rows' one non-generic base, so that the scene's row
        // (any class over a game) loads into it.
        mrt::Ref<SelectableListItemBase> itemPrefab;
        float fillInterval = 0.02f;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<ButtonWidget> pageButtonPrefab;
        mrt::Ref<VezozEngine::UI::ScrollRect> scroller;

        mrt::Ref<GamePickerArgs> args;
        mrt::Ref<Games> games;
        int32_t perPage = 15;
        int32_t page = 0;
        mrt::Ref<ButtonWidget> nextButton;
        mrt::Ref<ButtonWidget> previousButton;

        int32_t get_PageCount() const;
        void ShowPage(float interval);
        void ChangePage(int32_t delta);
        void UpdatePageButtons();
        void UpdateConfirmEnabled();
        // A tapped game, or none to clear the selection.
        void OnItemClicked(const mrt::Ref<Item>& view);
        void OnConfirmClicked();
        // Back to the game with the pick kept.
        void Finish();
        // Back to the game without a pick.
        void Close();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void Update() override;
        void OnBackRequested() override { Close(); }

        static void Bind(mrt::ClassBuilder<GamePickerPanel>& c);

    private:
        mrt::Ref<ButtonWidget> CreatePageButton(mrt::Function<void()> action);
        // False when the source is empty (the panel has gone back to the game).
        bool BuildList(bool firstFilter, bool secondFilter);
        GamePickState& Pick() const;
        void Click();
    };

    void RegisterGamePickerPanelClasses(mrt::Assembly& assembly);
}
