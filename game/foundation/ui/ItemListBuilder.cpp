/*
 * Fills a parent with pooled item views, one for each element of a data list, and tracks which of
 * them are selected. StartFill and StartRebind check the parent, then put a routine on the
 * coroutine kit; its steps call back into the builder to place, prepare and scroll the views. The
 * builder remembers the views by parent, so a later clear can return them to the pool. Clicks come
 * back through one shared handler to OnItemClicked, which keeps either one selected item or one
 * per group and raises the events.
 */
#include "game/foundation/ui/ItemListBuilder.h"

#include <algorithm>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/ui/LiveObjects.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {

        // Runs the action after some frames on the kit, where no frame-delay
        // runner is installed.
        class FrameDelayOnKit final : public corokit::ICoroutine
        {
        public:
            FrameDelayOnKit(mrt::Function<void()> action, int32_t frames) : action(std::move(action)), frames(frames) {}
            bool MoveNext() override
            {
                // The test comes before the decrement, so with frames = 2 two steps only wait and
                // the third runs the action; with 0 the first step runs it.
                if (frames-- > 0)
                    return true;
                if (action)
                    action();
                return false;
            }
            float get_Current() override { return corokit::CoroutineScheduler::WaitForOneFrame; }
            void Dispose() override { frames = -1; }
            void Reset() override {}

        private:
            mrt::Function<void()> action;
            int32_t frames;
        };

        // An installed runner takes over the action completely; the kit is used only when there is
        // none.
        void RunAfterFramesOrOnKit(ItemListBuilderCore::FrameDelayRunner runner, mrt::Function<void()> action, int32_t frames)
        {
            if (runner != nullptr)
            {
                runner(std::move(action), frames);
                return;
            }
            CoroutineKitRunner::Install();
            corokit::CoroutineScheduler::Run(std::make_shared<FrameDelayOnKit>(std::move(action), frames));
        }
    }

    // The steps of a fill or a re-bind: its start in the first step, then one
    // element per step while the delay is above 0 (the routine waits it
    // between two), else every element at once.
    class ItemListRoutine : public corokit::ICoroutine
    {
    public:
        mrt::Ref<ItemListBuilderCore> builder;
        mrt::Ref<VE::Transform> parent;
        ItemListBuilderCore::DataView data;
        mrt::Ref<ListBuildOptions> options;
        float delay = 0.0f;

        bool MoveNext() override
        {
            // Begin runs in the first step and not when the routine is created, so it sees the
            // list and the options as they are at that moment. It may also change the delay, which
            // the loop below reads afterwards.
            if (!started)
            {
                started = true;
                Begin();
            }
            // With delay 0 the loop binds everything in one step. With delay 0.1 and 3 elements it
            // binds one per step and waits after each, the last included, so a fourth step finds
            // nothing left and ends the routine.
            while (BindOne(index))
            {
                // Advanced before the wait, so the next step goes on with the following element
                // instead of binding the same one twice.
                ++index;
                if (delay > 0.0f)
                {
                    current = corokit::CoroutineScheduler::WaitForSeconds(delay);
                    return true;
                }
            }
            return false;
        }
        float get_Current() override { return current; }
        void Dispose() override {}
        void Reset() override {}

    protected:
        virtual void Begin() = 0;
        // Binds the element at the index; false when there is none left.
        virtual bool BindOne(int32_t index) = 0;
        // Asked anew at each use, so a delayed fill follows a list that grows or shrinks between
        // its steps.
        int32_t Count() { return data.count(data.list.Get()); }
        mrt::Object* At(int32_t i) { return data.at(data.list.Get(), i); }

    private:
        bool started = false;
        int32_t index = 0;
        float current = 0.0f;
    };

    // The fill of one Build.
    class ItemListFill final : public ItemListRoutine
    {
    public:
        mrt::Ref<SelectableListItemBase> prefab;

    protected:
        void Begin() override
        {
            // A prefab that has a parent is itself an object in the hierarchy, so it is hidden to
            // keep it from showing beside its copies. PrepareView shows each copy.
            if (prefab->get_transform()->get_parent())
                prefab->Show(false);
            if (!builder->pool)
                builder->pool = std::make_unique<ComponentPool<SelectableListItemBase>>(builder->container);
            if (options->ScrollTarget)
            {
                const int32_t count = Count();
                int32_t target = -1;
                // Elements are compared by identity, not by value, and the first match ends the
                // search.
                for (int32_t i = 0; i < count && target < 0; ++i)
                {
                    if (At(i) == options->ScrollTarget.Get())
                        target = i;
                }
                // The first element needs no scrolling, and a target that is not in the list
                // leaves -1 and scrolls nothing. Element 3 of 7 gives 3 / 6 = 0.5, the last one
                // gives 1. Setting the delay to 0 makes this same step bind every element, since
                // the position is a share of the full list.
                if (target > 0 && count > 1)
                {
                    delay = 0.0f;
                    builder->ScrollLater(options, static_cast<float>(target) / static_cast<float>(count - 1));
                }
            }
            counter = 0;
        }
        bool BindOne(int32_t i) override
        {
            if (i >= Count())
            {
                // Reached when the elements run out, also at once for an empty list. A fill that
                // is stopped earlier does not get here, so its OnComplete is not called.
                TallowinCommonCore::CommonUtils::SafeInvoke(options->OnComplete);
                return false;
            }
            mrt::Ref<SelectableListItemBase> view = builder->PlaceView(prefab, parent, counter);
            builder->PrepareView(view, At(i), options);
            // PlaceView has already raised the counter, so 1 means the first view of this fill.
            // The click has to follow PrepareView, which sets the callback and binds the element.
            if (options->SelectFirst && counter == 1)
                view->OnClick();
            return true;
        }

    private:
        int32_t counter = 0;
    };

    // A re-bind of the views already under a parent, in their order.
    class ItemListRebind final : public ItemListRoutine
    {
    protected:
        // Hides all the collected views first; BindOne then shows those that get an element again.
        void Begin() override
        {
            builder->CollectViews(parent, views);
            for (const auto& view : views)
                view->get_gameObject()->SetActive(false);
        }
        bool BindOne(int32_t i) override
        {
            // The shorter side sets the end: with 5 views and 3 elements two views stay hidden,
            // and with 3 views and 5 elements the last two elements get no view. Unlike a fill, a
            // re-bind creates no views and does not call OnComplete.
            if (i >= Count() || i >= static_cast<int32_t>(views.size()))
                return false;
            const mrt::Ref<SelectableListItemBase>& view = views[static_cast<size_t>(i)];
            view->SetSelected(false);
            builder->PrepareView(view, At(i), options);
            return true;
        }

    private:
        std::vector<mrt::Ref<SelectableListItemBase>> views;
    };

    ItemListBuilderCore::ItemListBuilderCore()
    {
        logger = TallowinCommonCore::Logger::For<ItemListBuilderCore>();
        // One object serves all calls that pass no options, so a change to it would show in each
        // later call of that kind.
        defaultOptions = mrt::New<ListBuildOptions>();
    }

    // The tag is a constant and not made per builder, so this also ends the fills and re-binds
    // that other builders have running.
    void ItemListBuilderCore::StopAll() { corokit::CoroutineScheduler::StopByTag(kFillTag); }

    void ItemListBuilderCore::SetFrameDelayRunner(FrameDelayRunner runner) { s_FrameDelay = runner; }

    mrt::Ref<ListBuildOptions> ItemListBuilderCore::OptionsOrDefault(const mrt::Ref<ListBuildOptions>& options) const
    {
        return options ? options : defaultOptions;
    }

    // Clears, stops and starts in that order. The caller's data view is moved into the routine,
    // which also holds a counted reference to the builder and so keeps it alive until the routine
    // is gone.
    void ItemListBuilderCore::StartFill(const mrt::Ref<Item>& prefab, const mrt::Ref<VE::Transform>& parent, DataView data,
                                        const mrt::Ref<ListBuildOptions>& given, float delay)
    {
        mrt::Ref<ListBuildOptions> options = OptionsOrDefault(given);
        if (!IsLive(parent))
        {
            logger->Error(mrt::Str(kNoParentError));
            return;
        }
        // The parent's views are parked rather than released: the fill's
        // first step takes them back in place, and the guard settles the
        // rest however that step ends.
        struct SettleGuard
        {
            ItemListBuilderCore* builder;
            ~SettleGuard()
            {
                if (builder->pool)
                    builder->pool->Settle();
            }
        } settle{this};
        // Without ClearFirst the new views are added after those already there. Without
        // StopRunning an earlier fill carries on beside this one.
        if (options->ClearFirst)
            ReleaseParent(parent, true);
        if (options->StopRunning)
            StopAll();
        auto fill = std::make_shared<ItemListFill>();
        fill->builder = mrt::Ref<ItemListBuilderCore>(this);
        fill->prefab = prefab;
        fill->parent = parent;
        fill->data = std::move(data);
        fill->options = options;
        fill->delay = delay;
        CoroutineKitRunner::Install();
        corokit::CoroutineScheduler::Run(fill, std::string(kFillTag));
    }

    // Re-uses the views already under the parent instead of taking any from the pool. It stops
    // running routines whatever StopRunning says and ignores ClearFirst, since a clear would take
    // away the very views it binds.
    void ItemListBuilderCore::StartRebind(const mrt::Ref<VE::Transform>& parent, DataView data, const mrt::Ref<ListBuildOptions>& given,
                                          float delay)
    {
        mrt::Ref<ListBuildOptions> options = OptionsOrDefault(given);
        if (!IsLive(parent))
        {
            logger->Error(mrt::Str(kNoParentError));
            return;
        }
        StopAll();
        auto rebind = std::make_shared<ItemListRebind>();
        rebind->builder = mrt::Ref<ItemListBuilderCore>(this);
        rebind->parent = parent;
        rebind->data = std::move(data);
        rebind->options = options;
        rebind->delay = delay;
        CoroutineKitRunner::Install();
        corokit::CoroutineScheduler::Run(rebind, std::string(kFillTag));
    }

    // Takes a view from the pool, names it, records it under its parent and puts it last among the
    // children. The pool must exist, which the fill's Begin sees to. The counter is the caller's
    // and goes up by one for each view, so names are numbered from 0 within a fill.
    mrt::Ref<SelectableListItemBase> ItemListBuilderCore::PlaceView(const mrt::Ref<Item>& prefab, const mrt::Ref<VE::Transform>& parent,
                                                                    int32_t& counter)
    {
        mrt::Ref<Item> view = pool->Get(prefab->get_gameObject());
        view->SetSelected(false);
        view->get_gameObject()->set_name(mrt::Str(std::string(kViewNamePrefix) + std::to_string(counter)));
        ++counter;
        // Parents are matched by identity in a plain list; a parent seen for the first time gets a
        // new entry at the end.
        auto entry = std::find_if(itemsByParent.begin(), itemsByParent.end(), [&](const auto& e) { return e.first.Get() == parent.Get(); });
        if (entry == itemsByParent.end())
        {
            itemsByParent.emplace_back(parent, std::vector<mrt::Ref<Item>>{});
            entry = itemsByParent.end() - 1;
        }
        entry->second.push_back(view);
        mrt::Ref<VE::Transform> transform = view->get_transform();
        // A view parked by this fill's clear is still under the parent:
        // moving it to the end orders the children as a re-parent would.
        if (transform->get_parent().Get() == parent.Get())
            transform->SetAsLastSibling();
        else
            transform->SetParent(parent, true);
        // Set after the parenting, because SetParent with true keeps the world pose and may change
        // the local scale to do so.
        transform->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
        return view;
    }

    void ItemListBuilderCore::PrepareView(const mrt::Ref<Item>& view, mrt::Object* element, const mrt::Ref<ListBuildOptions>& options)
    {
        if (!clickHandler)
        {
            // The handler is made once and shared by the views. It holds the builder weakly: the
            // builder owns the pool and the view lists, so a strong reference from a view's
            // callback back to it would form a cycle that keeps both alive.
            mrt::WeakRef<ItemListBuilderCore> weak(mrt::Ref<ItemListBuilderCore>(this));
            clickHandler = SelectableListItemBase::ClickCallback::FromCallable([weak](mrt::Ref<SelectableListItemBase> item) {
                if (mrt::Ref<ItemListBuilderCore> self = weak.Lock())
                    self->OnItemClicked(item);
            });
        }
        view->clickCallback = clickHandler;
        view->Show(true);
        view->BindObject(mrt::Ref<mrt::Object>(element), options->Context);
    }

    // Copies the scroll view's reference now and tests it again when the action runs, because the
    // object may be destroyed during the frames in between. Only the horizontal position is set.
    void ItemListBuilderCore::ScrollLater(const mrt::Ref<ListBuildOptions>& options, float position)
    {
        mrt::Ref<VE::UI::ScrollRect> view = options->ScrollView;
        RunAfterFramesOrOnKit(s_FrameDelay, [view, position]() {
            if (VE::Object::op_Implicit(view))
                view->set_horizontalNormalizedPosition(position);
        }, kScrollDelayFrames);
    }

    void ItemListBuilderCore::ClearParent(const mrt::Ref<VE::Transform>& parent) { ReleaseParent(parent, false); }

    // Gives the recorded views of a parent back to the pool, parked in place when a fill is about
    // to take them again. The selection is cleared in either case, for all parents and groups and
    // even when this parent has no record.
    void ItemListBuilderCore::ReleaseParent(const mrt::Ref<VE::Transform>& parent, bool park)
    {
        auto entry = std::find_if(itemsByParent.begin(), itemsByParent.end(), [&](const auto& e) { return e.first.Get() == parent.Get(); });
        if (entry != itemsByParent.end())
        {
            // The list is moved out before its entry is erased, since erasing destroys the entry
            // and the loop still needs the views.
            std::vector<mrt::Ref<Item>> views = std::move(entry->second);
            itemsByParent.erase(entry);
            if (!pool)
                pool = std::make_unique<ComponentPool<Item>>(container);
            for (const auto& view : views)
            {
                // A view whose object was destroyed meanwhile is dropped instead of going back to
                // the pool.
                if (!IsLive(view))
                    continue;
                if (park)
                    pool->ReleaseParked(view);
                else
                    pool->Release(view);
            }
        }
        ClearSelection();
    }

    void ItemListBuilderCore::ReleaseItem(const mrt::Ref<Item>& item)
    {
        if (!pool)
            pool = std::make_unique<ComponentPool<Item>>(container);
        pool->Release(item);
    }

    // Null means that no views are recorded for the parent. The result points into the builder's
    // own storage, so do not keep it across a fill or a clear, which can move or erase the entry.
    const std::vector<mrt::Ref<SelectableListItemBase>>* ItemListBuilderCore::ItemsUnder(const mrt::Ref<VE::Transform>& parent) const
    {
        for (const auto& e : itemsByParent)
        {
            if (e.first.Get() == parent.Get())
                return &e.second;
        }
        return nullptr;
    }

    // Only forgets the selection: the views keep their selected look and no deselect event is
    // raised.
    void ItemListBuilderCore::ClearSelection()
    {
        selectedByGroup.clear();
        currentItem = nullptr;
    }

    // Decides what a click does to the selection. Clicks on objects that are no item, or on items
    // that refuse selection, change nothing.
    void ItemListBuilderCore::OnItemClicked(const mrt::Ref<mrt::Object>& clicked)
    {
        mrt::Ref<Item> view = mrt::As<Item>(clicked);
        if (!view)
            return;
        const int32_t mode = view->get_ToggleMode();
        // The item's own mode comes first: kToggleAlways can be clicked off, kToggleNever cannot,
        // and any other mode follows the builder's allowToggleOff.
        const bool toggleable = mode == SelectableListItemBase::kToggleAlways || (mode != SelectableListItemBase::kToggleNever && allowToggleOff);
        if (!view->CanSelect())
            return;
        if (selectPerGroup)
        {
            if (!toggleable && view->get_IsSelected())
                return;
            const std::u16string key(view->get_GroupKey()->View());
            auto entry = std::find_if(selectedByGroup.begin(), selectedByGroup.end(), [&](const auto& e) { return e.first == key; });
            mrt::Ref<Item> holder = entry != selectedByGroup.end() ? entry->second : nullptr;
            if (holder && holder.Get() == view.Get())
            {
                view->SetSelected(false);
                RaiseDeselectedItem(view);
            }
            else if (holder)
            {
                // Both views change state before either event is raised, so a listener finds the
                // old one off and the new one on.
                holder->SetSelected(false);
                view->SetSelected(true);
                RaiseDeselectedItem(holder);
                RaiseSelectedItem(view);
            }
            else
            {
                view->SetSelected(true);
                RaiseSelectedItem(view);
            }
            mrt::Ref<Item> now = view->get_IsSelected() ? view : nullptr;
            // Looked up a second time because a listener of the events above may have cleared or
            // changed the groups, which would leave the earlier iterator dangling. A group whose
            // item was clicked off keeps its entry with a null item.
            entry = std::find_if(selectedByGroup.begin(), selectedByGroup.end(), [&](const auto& e) { return e.first == key; });
            if (entry != selectedByGroup.end())
                entry->second = now;
            else
                selectedByGroup.emplace_back(key, now);
            return;
        }
        if (currentItem)
        {
            const bool same = currentItem.Get() == view.Get();
            // With A selected, a click on B deselects A and goes on to select B. A click on A ends
            // with nothing selected if A is toggleable; if not, this block is skipped and A is
            // selected again below, with its event raised once more.
            if ((toggleable && same) || !same)
            {
                // Moved out first, so currentItem is already empty when the deselect event reaches
                // its listeners.
                mrt::Ref<Item> previous = std::move(currentItem);
                previous->SetSelected(false);
                RaiseDeselectedItem(previous);
                currentItem = nullptr;
                if (same)
                    return;
            }
        }
        currentItem = view;
        view->SetSelected(true);
        RaiseSelectedItem(view);
    }

    void ListBuildOptions::Bind(mrt::ClassBuilder<ListBuildOptions>& c)
    {
        c.Field("StopRunning", &ListBuildOptions::StopRunning);
        c.Field("ClearFirst", &ListBuildOptions::ClearFirst);
        c.Field("Context", &ListBuildOptions::Context);
        c.Field("SelectFirst", &ListBuildOptions::SelectFirst);
        c.Field("ScrollTarget", &ListBuildOptions::ScrollTarget);
        c.Field("ScrollView", &ListBuildOptions::ScrollView);
        c.Field("OnComplete", &ListBuildOptions::OnComplete);
    }

    void ItemListBuilderCore::Bind(mrt::ClassBuilder<ItemListBuilderCore>& c)
    {
        // The attributes mark both fields for injection. The constructor has already set a logger,
        // while the container stays unset until it is injected, and the pool is built with
        // whatever it holds at that time.
        c.Field("logger", &ItemListBuilderCore::logger).Attr<injection::InjectAttribute>();
        c.Field("container", &ItemListBuilderCore::container).Attr<injection::InjectAttribute>();
    }

    void RegisterItemListBuilderClasses(mrt::Assembly& a)
    {
        a.Register<ListBuildOptions>("Game", "ListBuildOptions");
        // Registered as abstract, so the runtime knows the class as a base for concrete builders
        // and not as one to create.
        a.Register<ItemListBuilderCore>("Game", "ItemListBuilderCore").Abstract();
    }
}
