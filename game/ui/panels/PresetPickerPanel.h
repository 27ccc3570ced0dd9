#pragma once

// The preset picker: the catalog's entries of the current choice's kind,
// in one of two layouts (the sponsored games' or the plans'), one picked
// and started. A locked entry can be picked and looked at, not started.
// The start runs two frames after the switch back to the game, so that the
// panel has closed (its notification consumed) before the game changes.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/DirectorState.h"
#include "game/flow/PresetStart.h"
#include "game/model/RunningGame.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/PickRow.h"
#include "game/ui/widgets/PresetCatalog.h"

namespace Game
{
    // An entry of the list: its label, and the sum it pays or that it waits
    // for a larger office.
    class PresetRow final : public PickRow<PresetEntry>
    {
        MRT_CLASS(PresetRow, PickRow<PresetEntry>)
    public:
        static constexpr const char16_t* kSumKey = u"preset_sum";
        static constexpr const char16_t* kLockedKey = u"preset_locked";

    protected:
        void OnBind(const mrt::Ref<PresetEntry>& entry, const mrt::Ref<mrt::Object>& context) override;
    };

    class PresetPickerPanel final : public PanelBase
    {
        MRT_CLASS(PresetPickerPanel, PanelBase)
    public:
        static constexpr bool kDialogPause = true;
        static constexpr const char16_t* kStartKey = u"preset_start";
        static constexpr int32_t kStartDelayFrames = 2;

        // The root's running game when not set.
        mrt::Ref<IRunningGame> runningGame;
        // The kind of the current choice, the preset start and the rows'
        // container; handed by the screen's installer.
        mrt::Ref<PendingChoices> pending;
        mrt::Ref<IPresetStart> presetStart;
        mrt::Ref<injection::Container> container;
        mrt::Ref<PresetCatalog> presetCatalog;
        mrt::Ref<ButtonWidget> startButton;
        // The two layouts' lists: the sponsored games', the plans'.
        mrt::Ref<VezozEngine::GameObject> firstList;
        mrt::Ref<VezozEngine::GameObject> secondList;
        mrt::Ref<VezozEngine::Transform> listContent;
        // The rows of the two layouts, each filled by a builder of its own
        // (a builder hands its released rows out again, whatever the prefab).
        mrt::Ref<PresetRow> firstItemPrefab;
        mrt::Ref<PresetRow> secondItemPrefab;
        mrt::Ref<ItemListBuilder<PresetRow, PresetEntry>> firstFiller;
        mrt::Ref<ItemListBuilder<PresetRow, PresetEntry>> secondFiller;
        float fillInterval = 0.02f;
        mrt::Ref<VezozEngine::GameObject> emptyMarker;
        mrt::Ref<PresetCatalog::Entries> entries;
        mrt::Ref<PresetEntry> selected;
        mrt::Ref<NotificationDialogRequest> request;

        bool UsesFirstLayout() const;
        void OnItemClicked(const mrt::Ref<PresetEntry>& entry);
        void UpdateStartState();
        void OnStartClicked();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void RequestClose() override;
        void OnLanguageChanged() override;
        void Update() override;

        static void Bind(mrt::ClassBuilder<PresetPickerPanel>& c);

    private:
        void Start(const mrt::Ref<PresetEntry>& entry);
    };
}
