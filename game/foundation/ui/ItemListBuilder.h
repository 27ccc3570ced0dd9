#pragma once

// The one filler of the game's lists: given an item-view prefab, a parent and
// a list of data elements, it makes or reuses one view per element, one
// element per step of a coroutine, binds it and then keeps the selection of
// those views, one overall or one per group key.
//
// Every builder's fill runs under one shared tag, so a build with
// StopRunning (the default) or any Rebind stops the fills of every builder,
// not only its own: a screen that fills two lists at once passes options
// without StopRunning to the second build.
//
// ItemListBuilderCore holds the logic over the untyped item base;
// ItemListBuilder<TItem, TData> is its typed face.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ComponentPool.h"
#include "game/foundation/ui/ListBuildOptions.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "managed/engine/Scripting/GameObject.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class ItemListBuilderCore : public mrt::Object
    {
        MRT_CLASS(ItemListBuilderCore, mrt::Object)
    public:
        using Item = SelectableListItemBase;
        // Runs an action after some frames: the application root's frame
        // delays, installed by the root's layer.
        using FrameDelayRunner = void (*)(mrt::Function<void()> action, int32_t frames);

        static constexpr const char* kFillTag = "ItemListBuilder.Fill";
        static constexpr const char* kViewNamePrefix = "ListItem";
        static constexpr const char* kNoParentError = "ItemListBuilder: no parent to fill; nothing is built.";
        static constexpr int32_t kScrollDelayFrames = 2;

        ItemListBuilderCore();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<injection::Container> container;
        mrt::Ref<ListBuildOptions> defaultOptions;

        bool get_AllowToggleOff() const { return allowToggleOff; }
        void set_AllowToggleOff(bool value) { allowToggleOff = value; }
        bool get_SelectPerGroup() const { return selectPerGroup; }
        void set_SelectPerGroup(bool value) { selectPerGroup = value; }
        const mrt::Ref<Item>& get_CurrentItem() const { return currentItem; }

        // Stops every builder's running fill.
        static void StopAll();
        static void SetFrameDelayRunner(FrameDelayRunner runner);

        void ClearSelection();
        void OnItemClicked(const mrt::Ref<mrt::Object>& clicked);
        // The views this builder placed under the parent, in creation order.
        const std::vector<mrt::Ref<Item>>* ItemsUnder(const mrt::Ref<VezozEngine::Transform>& parent) const;
        int32_t PooledCount() const { return pool ? pool->get_Count() : 0; }
        // Releases the views placed under the parent to the pool, then
        // clears the selection (Clear of the typed face).
        void ClearParent(const mrt::Ref<VezozEngine::Transform>& parent);

        // What a fill reads of its data list.
        struct DataView
        {
            mrt::Ref<mrt::Object> list;
            int32_t (*count)(mrt::Object* list) = nullptr;
            mrt::Object* (*at)(mrt::Object* list, int32_t index) = nullptr;
        };

        static void Bind(mrt::ClassBuilder<ItemListBuilderCore>& c);

    protected:
        void StartFill(const mrt::Ref<Item>& prefab, const mrt::Ref<VezozEngine::Transform>& parent, DataView data,
                       const mrt::Ref<ListBuildOptions>& options, float delay);
        void StartRebind(const mrt::Ref<VezozEngine::Transform>& parent, DataView data, const mrt::Ref<ListBuildOptions>& options,
                         float delay);
        void ReleaseItem(const mrt::Ref<Item>& item);
        mrt::Ref<ListBuildOptions> OptionsOrDefault(const mrt::Ref<ListBuildOptions>& options) const;

        // The typed face's callbacks.
        virtual void RaiseSelectedItem(const mrt::Ref<Item>& item) = 0;
        virtual void RaiseDeselectedItem(const mrt::Ref<Item>& item) = 0;
        // Every view of the typed face's item class under the parent, the
        // inactive ones included.
        virtual void CollectViews(const mrt::Ref<VezozEngine::Transform>& parent, std::vector<mrt::Ref<Item>>& out) = 0;

    private:
        friend class ItemListRoutine;
        friend class ItemListFill;
        friend class ItemListRebind;

        // One step's placement of a new view for the element.
        mrt::Ref<Item> PlaceView(const mrt::Ref<Item>& prefab, const mrt::Ref<VezozEngine::Transform>& parent, int32_t& counter);
        void PrepareView(const mrt::Ref<Item>& view, mrt::Object* element, const mrt::Ref<ListBuildOptions>& options);
        void ScrollLater(const mrt::Ref<ListBuildOptions>& options, float position);
        // Clear's release; parked views stay shown under the parent until
        // the pool settles them.
        void ReleaseParent(const mrt::Ref<VezozEngine::Transform>& parent, bool park);

        mrt::Ref<SelectableListItemBase::ClickCallback> clickHandler;
        mrt::Ref<Item> currentItem;
        bool allowToggleOff = false;
        bool selectPerGroup = false;
        std::unique_ptr<ComponentPool<Item>> pool;
        std::vector<std::pair<mrt::Ref<VezozEngine::Transform>, std::vector<mrt::Ref<Item>>>> itemsByParent;
        std::vector<std::pair<std::u16string, mrt::Ref<Item>>> selectedByGroup;
        static inline FrameDelayRunner s_FrameDelay = nullptr;
    };

    template <class TItem, class TData> class ItemListBuilder : public ItemListBuilderCore
    {
        MRT_CLASS(ItemListBuilder, ItemListBuilderCore)
    public:
        using DataList = mrt::List<mrt::Ref<TData>>;
        using Selected = GenericDelegate<TItem>;
        using Deselected = mrt::Action<mrt::Ref<TItem>>;

        void Build(const mrt::Ref<TItem>& prefab, const mrt::Ref<VezozEngine::Transform>& parent, const mrt::Ref<DataList>& data,
                   const mrt::Ref<Selected>& onSelected, const mrt::Ref<ListBuildOptions>& options = nullptr, float delay = 0.0f)
        {
            selectedCallback = onSelected;
            StartFill(prefab, parent, View(data), options, delay);
        }
        void Rebind(const mrt::Ref<VezozEngine::Transform>& parent, const mrt::Ref<DataList>& data, const mrt::Ref<Selected>& onSelected,
                    const mrt::Ref<ListBuildOptions>& options = nullptr, float delay = 0.0f)
        {
            selectedCallback = onSelected;
            StartRebind(parent, View(data), options, delay);
        }
        void Clear(const mrt::Ref<VezozEngine::Transform>& parent, const mrt::Ref<TItem>& = nullptr) { ClearParent(parent); }
        void Release(const mrt::Ref<TItem>& item) { ReleaseItem(item); }
        void RaiseSelected(const mrt::Ref<TItem>& item)
        {
            if (selectedCallback)
                selectedCallback->Invoke(item);
        }
        mrt::Ref<TItem> get_currentItem() const { return Typed(get_CurrentItem()); }

        void add_ItemDeselected(const mrt::Ref<Deselected>& handler) { ItemDeselected.Add(handler); }
        void remove_ItemDeselected(const mrt::Ref<Deselected>& handler) { ItemDeselected.Remove(handler); }

        mrt::Ref<Selected> selectedCallback;
        mrt::Event<void(mrt::Ref<TItem>)> ItemDeselected;

    protected:
        void RaiseSelectedItem(const mrt::Ref<Item>& item) override { RaiseSelected(Typed(item)); }
        void RaiseDeselectedItem(const mrt::Ref<Item>& item) override { ItemDeselected.Invoke(Typed(item)); }
        void CollectViews(const mrt::Ref<VezozEngine::Transform>& parent, std::vector<mrt::Ref<Item>>& out) override
        {
            mrt::Ref<mrt::List<mrt::Ref<TItem>>> found = mrt::New<mrt::List<mrt::Ref<TItem>>>();
            parent->GetComponentsInChildren<TItem>(true, found);
            for (int32_t i = 0; i < found->Count(); ++i)
                out.push_back((*found)[i]);
        }

    private:
        static mrt::Ref<TItem> Typed(const mrt::Ref<Item>& item) { return mrt::Ref<TItem>(static_cast<TItem*>(item.Get())); }
        static DataView View(const mrt::Ref<DataList>& data)
        {
            DataView view;
            view.list = data;
            view.count = [](mrt::Object* list) { return list ? static_cast<DataList*>(list)->Count() : 0; };
            view.at = [](mrt::Object* list, int32_t i) -> mrt::Object* { return (*static_cast<DataList*>(list))[i].Get(); };
            return view;
        }
    };

    // Registers a closed builder once, however many screens use it; the
    // container then creates it with its logger and container injected.
    template <class TItem, class TData> void RegisterItemListBuilder(mrt::Assembly& assembly)
    {
        using Closed = ItemListBuilder<TItem, TData>;
        if (mrt::ClassSlot<Closed>::info.LoadAcquire() == nullptr)
            assembly.Register<Closed>("Game", "ItemListBuilder`2");
    }

    // A panel whose scene stores no builder makes its own when it wakes: with
    // the panel's logger and the given container, else an empty one.
    template <class TBuilder>
    void EnsureListBuilder(mrt::Ref<TBuilder>& builder, const mrt::Ref<TallowinCommonCore::Logger>& logger, const mrt::Ref<injection::Container>& container)
    {
        if (!builder)
        {
            builder = mrt::New<TBuilder>();
            builder->logger = logger;
        }
        if (!builder->container)
            builder->container = container ? container : mrt::New<injection::Container>();
    }

    void RegisterItemListBuilderClasses(mrt::Assembly& assembly);
}
