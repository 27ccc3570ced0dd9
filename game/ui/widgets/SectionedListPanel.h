#pragma once

// The base of the selection panels that open over the running game for a
// notification: the choosable elements in sections side by side in a
// horizontal strip (one per category, with a title and an icon), a jump tab
// per section, selection of an entry and the start of the selected one.
// Screens of the game call it ListSelectionPanel.
//
// SectionedListPanelCore holds the logic; SectionedListPanel<TItem, TData>
// adds the typed builder of the entries.

#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/ResearchDesk.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/model/RunningGame.h"
#include "game/model/messages/Notification.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/ListSections.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"

namespace Game
{
    class GameDataRegistry;

    class SectionedListPanelCore : public PanelBase
    {
        MRT_CLASS(SectionedListPanelCore, PanelBase)
    public:
        using Sections = std::vector<mrt::Ref<ListSectionView>>;

        static constexpr const char* kScrollTag = "SectionedListPanel.Scroll";
        static constexpr const char* kNoContentError = "SectionedListPanel: no content to scroll.";
        static constexpr const char* kNoTargetError = "SectionedListPanel: no section to scroll to.";
        static constexpr const char* kNoNotificationError = "SectionedListPanel: closed without a notification.";
        // The labels a started research gets: the first with startVariant.
        static const char16_t* const kStartLabels[2];

        SectionedListPanelCore();

        mrt::Ref<GameDataRegistry> categoryTitles;
        // The running game (its company and pause) and the research the
        // panel starts; the root's game and the composition's research when
        // the scene names none.
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<IResearchDesk> researchDesk;
        mrt::Ref<injection::Container> container;
        // The running game's container, handed in when the screens wake: it
        // becomes the panel's once the panel shows, so that the rows'
        // builder keeps the one it took at its own wake.
        mrt::Ref<injection::Container> gameContainer;
        mrt::Ref<VezozEngine::UI::ScrollRect> scrollView;
        mrt::Ref<VezozEngine::RectTransform> content;
        mrt::Ref<VezozEngine::GameObject> startPanel;
        mrt::Ref<VezozEngine::Transform> tabRoot;
        mrt::Ref<VezozEngine::AnimationCurve> scrollCurve;
        float scrollTimeFactor = 0.5f;
        float highlightSeconds = 1.25f;
        float scaleFactor = 1.0f;
        mrt::Ref<ListSectionView> sectionTemplate;
        float entryDelay = 0.0f;
        std::vector<mrt::Ref<ListSectionTab>> tabs;
        mrt::Ref<VezozEngine::RectTransform> scrollTarget;
        VezozEngine::Vector2 scrollStart;
        VezozEngine::Vector2 scrollEnd;
        Sections sections;
        // The tabs the built sections took: one past the highest section index.
        int32_t tabsInUse = 0;
        bool startVariant = false;
        mrt::Ref<mrt::Object> selectedData;
        mrt::Ref<VezozEngine::UI::HorizontalOrVerticalLayoutGroup> layoutGroup;
        float spacing = 30.0f;
        mrt::Ref<NotificationDialogRequest> request;
        mrt::Ref<Notification> notification;

        void OnElementAwake() override;
        // The running game the scene could not name; the container goes to the rows.
        void SupplyServices();
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        // The background's click closes the panel.
        void OnBackRequested() override;

        // Fills the sections; each panel has its own.
        virtual void BuildSections() {}
        // Called by the panels after their last section.
        virtual void OnListBuilt() {}

        void ClearSections();
        // Shows the tabs of the sections built, hides the others.
        void ShowUsedTabs();
        void ScrollToSection(int32_t index, const mrt::Ref<ListSectionView>& section);
        void ScrollTo(const mrt::Ref<VezozEngine::RectTransform>& target);
        void ScrollToFirstSection();
        void UpdateCurrentSection();
        void HighlightTab(const mrt::Ref<ListSectionView>& section);
        void SetStartVisible(bool visible);
        void RefreshTabLookLater(const mrt::Ref<ListSectionTab>& tab, bool enabled);
        void StartSelected();
        int32_t get_ViewportWidth();
        // The running scroll's step at tween value t.
        void ScrollStep(float t);

        static void Bind(mrt::ClassBuilder<SectionedListPanelCore>& c);

    protected:
        // The icon of a category: none unless a panel's icons provide one.
        virtual mrt::Ref<VezozEngine::Sprite> GetCategoryIcon(int32_t category);
        virtual ItemListBuilderCore& EntryBuilder() = 0;

        // A section over `count` entries, filled by `fill` with its transform.
        mrt::Ref<ListSectionView> MakeSection(int32_t count, const std::function<void(const mrt::Ref<VezozEngine::Transform>&)>& fill,
                                              int32_t index, const mrt::Ref<mrt::String>& title, const mrt::Ref<VezozEngine::Sprite>& icon);
        mrt::Ref<mrt::String> CategoryTitle(int32_t category);
        void EntrySelected(const mrt::Ref<mrt::Object>& data);
        void EntryDeselected();
    };

    template <class TItem, class TData> class SectionedListPanel : public SectionedListPanelCore
    {
        MRT_CLASS(SectionedListPanel, SectionedListPanelCore)
    public:
        using Builder = ItemListBuilder<TItem, TData>;
        using DataList = typename Builder::DataList;

        SectionedListPanel() { builder = mrt::New<Builder>(); }

        mrt::Ref<Builder> builder;
        mrt::Ref<TItem> entryPrefab;

        void OnElementAwake() override
        {
            SectionedListPanelCore::OnElementAwake();
            // A scene that injects nothing still gets rows, made without injection.
            if (!builder->container)
                builder->container = container ? container : mrt::New<injection::Container>();
            builder->set_AllowToggleOff(true);
            mrt::WeakRef<SectionedListPanel> weak{mrt::Ref<SectionedListPanel>(this)};
            builder->add_ItemDeselected(Builder::Deselected::FromCallable([weak](mrt::Ref<TItem> item) {
                if (mrt::Ref<SectionedListPanel> self = weak.Lock())
                    self->OnEntryDeselected(item);
            }));
        }

        mrt::Ref<ListSectionView> AddSection(const mrt::Ref<DataList>& data, int32_t index, int32_t category)
        {
            mrt::Ref<ListSectionView> section = CreateSection(data, index, CategoryTitle(category), GetCategoryIcon(category));
            section->set_CategoryId(category);
            return section;
        }

        mrt::Ref<ListSectionView> CreateSection(const mrt::Ref<DataList>& data, int32_t index, const mrt::Ref<mrt::String>& title,
                                                const mrt::Ref<VezozEngine::Sprite>& icon)
        {
            mrt::WeakRef<SectionedListPanel> weak{mrt::Ref<SectionedListPanel>(this)};
            auto onSelected = Builder::Selected::FromCallable([weak](mrt::Ref<TItem> item) {
                if (mrt::Ref<SectionedListPanel> self = weak.Lock())
                    self->OnEntrySelected(item);
            });
            const int32_t count = data ? data->Count() : 0;
            return MakeSection(count, [&](const mrt::Ref<VezozEngine::Transform>& parent) {
                builder->Build(entryPrefab, parent, data, onSelected, mrt::New<ListBuildOptions>(nullptr, ListBuildFlags{.stopRunning = false, .clearFirst = false}), entryDelay);
            }, index, title, icon);
        }

        virtual void OnEntrySelected(const mrt::Ref<TItem>& item) { EntrySelected(item ? mrt::Ref<mrt::Object>(item->get_Data()) : nullptr); }
        virtual void OnEntryDeselected(const mrt::Ref<TItem>&) { EntryDeselected(); }

    protected:
        ItemListBuilderCore& EntryBuilder() override { return *builder; }
    };

    void RegisterSectionedListPanelClasses(mrt::Assembly& assembly);
}
