#pragma once

// One of a set of views shown at a time: pages of a panel, tabs, the steps
// of a sequence. Switching hides the current view, shows the new one, puts
// its localized title on the switcher's host and raises SelectionChanged.

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class AppRoot;
    class ViewSwitcher;

    class SwitchableView : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SwitchableView, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<AppRoot> appRoot;
        bool isDefault = false;
        // Shown on the switcher's host while selected; empty for none.
        mrt::Ref<mrt::String> titleKey;

        mrt::Ref<ViewSwitcher> get_switcher() const { return switcher; }
        void set_switcher(const mrt::Ref<ViewSwitcher>& value) { switcher = value; }
        int32_t get_arg() const { return arg; }
        void set_arg(int32_t value) { arg = value; }

        // Hidden, its hooks run, listening to the language once however
        // often it runs.
        void Init(const mrt::Ref<ViewSwitcher>& owner);
        void Select(int32_t argument);
        void Deselect();
        void SelectThisDefault();
        void SelectInSwitcher(const mrt::Ref<SwitchableView>& view);
        void SetActive(bool active);

        virtual void OnInit() {}
        virtual void OnSelected() {}
        virtual void OnDeselected() {}
        virtual void OnLanguageChanged() {}

        static void Bind(mrt::ClassBuilder<SwitchableView>& c);

    private:
        // A destroyed view hears nothing: the root outlives the views.
        void LanguageChanged();

        mrt::Ref<ViewSwitcher> switcher;
        int32_t arg = 0;
        mrt::Ref<mrt::Action<>> languageHandler;
    };

    class ViewSwitcher : public mrt::Object
    {
        MRT_CLASS(ViewSwitcher, mrt::Object)
    public:
        using ViewList = mrt::List<mrt::Ref<SwitchableView>>;
        using ChangedHandler = mrt::Action<mrt::Ref<ViewSwitcher>>;

        static constexpr const char* kNoViewsWarning = "ViewSwitcher: no views to switch between.";
        static constexpr const char* kSeveralDefaultsError = "ViewSwitcher: more than one view is marked as the default; the first one is.";
        static constexpr const char* kNoDefaultInfo = "ViewSwitcher: no view is marked as the default; the first one is.";

        ViewSwitcher();

        void Init(const mrt::Ref<ViewList>& list, const mrt::Ref<VezozEngine::Component>& host);
        void Select(const mrt::Ref<SwitchableView>& view, int32_t arg);
        void SelectView(const mrt::Ref<SwitchableView>& view, int32_t arg) { Select(view, arg); }
        void SelectDefault();
        bool IsDefaultSelected();
        mrt::Ref<ViewList> GetViews(bool includeAll);

        mrt::Ref<VezozEngine::Component> get_host() const { return host.Lock(); }
        mrt::Ref<SwitchableView> get_currentView() const { return currentView; }
        mrt::Ref<SwitchableView> get_defaultView() const { return defaultView; }
        int32_t get_currentArg() const { return currentArg; }
        void set_currentArg(int32_t value) { currentArg = value; }
        void add_SelectionChanged(const mrt::Ref<ChangedHandler>& handler);
        void remove_SelectionChanged(const mrt::Ref<ChangedHandler>& handler);

        static void Bind(mrt::ClassBuilder<ViewSwitcher>& c);

    protected:
        virtual void OnViewsAssigned(const mrt::Ref<ViewList>& list) = 0;
        virtual void OnSelectionChanged();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // The panel that owns the switcher: a back reference.
        mrt::WeakRef<VezozEngine::Component> host;
        mrt::Ref<ViewList> views;
        mrt::Ref<SwitchableView> defaultView;
        mrt::Ref<SwitchableView> currentView;
        int32_t currentArg = 0;
        mrt::Ref<ChangedHandler> SelectionChanged;
    };

    // Steps through its views in order.
    class SequentialViewSwitcher : public ViewSwitcher
    {
        MRT_CLASS(SequentialViewSwitcher, ViewSwitcher)
    public:
        static constexpr const char* kPastTheEndWarning = "SequentialViewSwitcher: there is no view after the last one.";

        SequentialViewSwitcher();

        int32_t get_Index() const { return index; }
        void ResetIndex() { index = 0; }
        void SelectNext();
        bool IsLastSelected();

        static void Bind(mrt::ClassBuilder<SequentialViewSwitcher>& c);

    protected:
        void OnViewsAssigned(const mrt::Ref<ViewList>&) override {}
        void OnSelectionChanged() override;

    private:
        int32_t index = 0;
    };

    // A switcher with nothing of its own.
    class PlainViewSwitcher : public ViewSwitcher
    {
        MRT_CLASS(PlainViewSwitcher, ViewSwitcher)
    public:
        PlainViewSwitcher();
        mrt::Ref<PlainViewSwitcher> GetSelf() { return mrt::Ref<PlainViewSwitcher>(this); }

    protected:
        void OnViewsAssigned(const mrt::Ref<ViewList>&) override {}
    };

    void RegisterViewSwitcherClasses(mrt::Assembly& assembly);
}
