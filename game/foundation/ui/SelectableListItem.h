#pragma once

// The base of every item view a list builder fills: one row or tile bound to
// one data element, with a button that reports its clicks to the builder and
// a selected flag. Views fill in their look in OnBind and OnSelectionChanged.
//
// The untyped base holds everything but the data, so that the builder's
// selection logic is compiled once; SelectableListItem<TData> adds the typed
// data and its bind hook.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    // The callback type through which views and builders talk.
    template <class T> using GenericDelegate = mrt::Action<mrt::Ref<T>>;

    class SelectableListItemBase : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SelectableListItemBase, TallowinCommonCore::CommonBehaviour)
    public:
        using ClickCallback = GenericDelegate<SelectableListItemBase>;

        // ToggleMode: whether a second click deselects.
        static constexpr int32_t kToggleByBuilder = 0;
        static constexpr int32_t kToggleAlways = 1;
        static constexpr int32_t kToggleNever = 2;
        // The bool parameter of the item prefabs' button animators.
        static constexpr const char* kSelectedParameter = "Selected";
        // Its id, hashed once.
        static int32_t SelectedParameterId();

        mrt::Ref<ButtonWidget> button;
        mrt::Ref<ClickCallback> clickCallback;

        bool get_IsSelected() const { return isSelected; }
        int32_t get_ToggleMode() const { return toggleMode; }
        // Never null: an item without a key is in the empty key's group.
        mrt::Ref<mrt::String> get_GroupKey() const;
        void set_GroupKey(const mrt::Ref<mrt::String>& key) { groupKey = key; }

        // Finds the button when the prefab set none and binds its click to
        // OnClick (earlier listeners removed); then the initialisation hook.
        void Init();
        void OnClick();
        void Show(bool visible);
        void SetSelected(bool selected);
        void UpdateSelectedLook();
        void RefreshSelectedLook();
        void SetButtonInteractable(bool enabled);
        virtual bool CanSelect() { return true; }

        // The builder's bind with the element as an object; the typed item
        // takes it as its own data type.
        virtual void BindObject(const mrt::Ref<mrt::Object>& data, const mrt::Ref<mrt::Object>& context);

        static void Bind(mrt::ClassBuilder<SelectableListItemBase>& c);

    protected:
        virtual void OnInit() {}
        virtual void OnSelectionChanged(bool) {}
        void set_ToggleMode(int32_t mode) { toggleMode = mode; }

    private:
        bool isSelected = false;
        int32_t toggleMode = kToggleByBuilder;
        mrt::Ref<mrt::String> groupKey;
    };

    template <class TData> class SelectableListItem : public SelectableListItemBase
    {
        MRT_CLASS(SelectableListItem, SelectableListItemBase)
    public:
        using DataType = TData;

        const mrt::Ref<TData>& get_Data() const { return data; }
        void set_Data(const mrt::Ref<TData>& value) { data = value; }

        // Stores the data before the hook sees it.
        void Bind(const mrt::Ref<TData>& element, const mrt::Ref<mrt::Object>& context)
        {
            data = element;
            OnBind(element, context);
        }
        // The builder hands its elements over unexamined: they are the list's
        // own TData references (nulls included).
        void BindObject(const mrt::Ref<mrt::Object>& element, const mrt::Ref<mrt::Object>& context) override
        {
            Bind(mrt::Ref<TData>(static_cast<TData*>(element.Get())), context);
        }

    protected:
        virtual void OnBind(const mrt::Ref<TData>&, const mrt::Ref<mrt::Object>&) {}

    private:
        mrt::Ref<TData> data;
    };

    // Registers an item view class, after its closed base the first time
    // that base is met (several views share one instantiation).
    template <class TItem>
    mrt::ClassBuilder<TItem> RegisterListItemClass(mrt::Assembly& assembly, std::string_view ns, std::string_view name)
    {
        using Closed = SelectableListItem<typename TItem::DataType>;
        if constexpr (!std::is_same_v<TItem, Closed>)
        {
            if (mrt::ClassSlot<Closed>::info.LoadAcquire() == nullptr)
                assembly.Register<Closed>("Game", "SelectableListItem`1");
        }
        return assembly.Register<TItem>(ns, name);
    }

    void RegisterSelectableListItemClasses(mrt::Assembly& assembly);
}
