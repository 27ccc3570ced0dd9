/*
 * Manages a set of views of which one is current. Init hands the switcher to its views, which hide
 * themselves, and settles the default, but selects nothing; a later Select hides the old view,
 * shows the new one and then raises SelectionChanged. Views can also ask their switcher to move
 * on, so the references run both ways. The sequential variant adds an index that follows the
 * current view, whichever way it was selected.
 */
#include "game/ui/widgets/ViewSwitcher.h"

#include "game/flow/AppRoot.h"
#include "game/ui/lists/RunningGame.h"
#include "game/model/root/LanguageChanges.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    namespace VE = VezozEngine;

    // SwitchableView

    void SwitchableView::Init(const mrt::Ref<ViewSwitcher>& owner)
    {
        // Set first, so that the OnInit and OnLanguageChanged hooks below can already reach the
        // switcher.
        switcher = owner;
        get_CachedGameObject()->SetActive(false);
        OnInit();
        // Called directly for the first pass of texts; the listener registered next covers later
        // changes of language.
        OnLanguageChanged();
        // A view of the scene is given no root: it follows the running game's language.
        ListenToLanguageChanges(appRoot ? appRoot->LanguageChanged : RunningGame::LanguageChanged(), languageHandler, this,
                                &SwitchableView::LanguageChanged);
    }

    // The handler can outlive the view in the engine, so a destroyed view is skipped before its
    // hook touches anything.
    void SwitchableView::LanguageChanged()
    {
        if (VE::Object::op_Implicit(mrt::Ref<VE::Object>(this)))
            OnLanguageChanged();
    }

    // The argument is stored and the object activated before OnSelected, so the hook can rely on
    // both.
    void SwitchableView::Select(int32_t argument)
    {
        arg = argument;
        get_CachedGameObject()->SetActive(true);
        // The title belongs to the switcher's host and not to the view. A view without a key
        // leaves the previous title standing.
        if (!mrt::String::IsNullOrEmpty(titleKey))
            WidgetExtensions::SetChildTextLocalized(switcher ? switcher->get_host() : nullptr, titleKey);
        OnSelected();
    }

    void SwitchableView::Deselect()
    {
        get_CachedGameObject()->SetActive(false);
        OnDeselected();
    }

    // Selects the switcher's default view, which need not be this one, and repeats the current
    // argument, whereas SelectInSwitcher passes 0.
    void SwitchableView::SelectThisDefault()
    {
        if (!switcher)
            mrt::ThrowNullReference();
        switcher->Select(switcher->get_defaultView(), switcher->get_currentArg());
    }

    void SwitchableView::SelectInSwitcher(const mrt::Ref<SwitchableView>& view)
    {
        if (!switcher)
            mrt::ThrowNullReference();
        switcher->Select(view, 0);
    }

    void SwitchableView::SetActive(bool active) { get_CachedGameObject()->SetActive(active); }

    void SwitchableView::Bind(mrt::ClassBuilder<SwitchableView>& c)
    {
        c.Field("isDefault", &SwitchableView::isDefault);
        c.Field("titleKey", &SwitchableView::titleKey);
        // Reflected (never serialized) so that a destroyed view lets go of
        // its switcher, which lists it, and of its root.
        c.Field("appRoot", &SwitchableView::appRoot).NonSerialized();
        c.Field("switcher", &SwitchableView::switcher).Private().NonSerialized();
        c.Field("languageHandler", &SwitchableView::languageHandler).Private().NonSerialized();
        c.Method("OnInit", &SwitchableView::OnInit);
        c.Method("OnSelected", &SwitchableView::OnSelected);
        c.Method("OnDeselected", &SwitchableView::OnDeselected);
        c.Method("OnLanguageChanged", &SwitchableView::OnLanguageChanged);
    }

    // ViewSwitcher

    ViewSwitcher::ViewSwitcher() : views(mrt::New<ViewList>()) {}

    void ViewSwitcher::Init(const mrt::Ref<ViewList>& list, const mrt::Ref<VE::Component>& host_)
    {
        if (!list)
            mrt::ThrowNullReference();
        // Returns before anything is assigned, so an empty list leaves the earlier host, views and
        // default in place.
        if (list->Count() == 0)
        {
            logger->Warning(kNoViewsWarning);
            return;
        }
        host = host_;
        // A copy of its own, so later changes to the caller's list do not alter the switcher's
        // views.
        views = mrt::New<ViewList>();
        for (int32_t i = 0; i < list->Count(); ++i)
            views->Add((*list)[i]);
        const mrt::Ref<ViewSwitcher> self(this);
        int32_t defaults = 0;
        defaultView = nullptr;
        // The first view marked as default wins: flags of false, true, true choose the second
        // view, and the error is logged after the loop. The OnInit hooks run inside this loop,
        // when the default may not be settled yet.
        for (int32_t i = 0; i < views->Count(); ++i)
        {
            const mrt::Ref<SwitchableView>& view = (*views)[i];
            view->Init(self);
            if (view->isDefault)
            {
                ++defaults;
                if (!defaultView)
                    defaultView = view;
            }
        }
        if (defaults > 1)
            logger->Error(kSeveralDefaultsError);
        // Index 0 exists here because an empty list has already returned.
        if (!defaultView)
        {
            logger->Log(kNoDefaultInfo);
            defaultView = (*views)[0];
        }
        // Comes last, so the hook finds the views initialised and the default chosen.
        OnViewsAssigned(list);
    }

    // Selecting the current view again hides and shows it and runs both hooks. A null view clears
    // the selection, and SelectionChanged is raised for that too.
    void ViewSwitcher::Select(const mrt::Ref<SwitchableView>& view, int32_t arg)
    {
        currentArg = arg;
        if (VE::Object::op_Implicit(currentView))
            currentView->Deselect();
        if (VE::Object::op_Implicit(view))
            view->Select(arg);
        // Updated after both hooks, so during OnDeselected and OnSelected the switcher still
        // reports the old view, though currentArg is already the new one. Handlers of
        // SelectionChanged see both updated.
        currentView = view;
        OnSelectionChanged();
    }

    void ViewSwitcher::SelectDefault() { Select(defaultView, currentArg); }

    // No selection counts as the default, so this is true before the first Select.
    bool ViewSwitcher::IsDefaultSelected() { return !currentView || VE::Object::op_Equality(currentView, defaultView); }

    // Builds a new list that the caller may change freely. The filter goes by the isDefault flag
    // and not by defaultView: if no view is marked, the first one serves as default but is still
    // returned.
    mrt::Ref<ViewSwitcher::ViewList> ViewSwitcher::GetViews(bool includeAll)
    {
        mrt::Ref<ViewList> result = mrt::New<ViewList>();
        for (int32_t i = 0; i < views->Count(); ++i)
            if (includeAll || !(*views)[i]->isDefault)
                result->Add((*views)[i]);
        return result;
    }

    void ViewSwitcher::add_SelectionChanged(const mrt::Ref<ChangedHandler>& handler)
    {
        SelectionChanged = ChangedHandler::Combine(SelectionChanged, handler);
    }

    void ViewSwitcher::remove_SelectionChanged(const mrt::Ref<ChangedHandler>& handler)
    {
        SelectionChanged = ChangedHandler::Remove(SelectionChanged, handler);
    }

    void ViewSwitcher::OnSelectionChanged()
    {
        TallowinCommonCore::CommonUtils::SafeInvokeWithArg<mrt::Ref<ViewSwitcher>>(SelectionChanged, mrt::Ref<ViewSwitcher>(this));
    }

    void ViewSwitcher::Bind(mrt::ClassBuilder<ViewSwitcher>& c)
    {
        c.Method("SelectDefault", &ViewSwitcher::SelectDefault);
        c.Method("IsDefaultSelected", &ViewSwitcher::IsDefaultSelected);
    }

    // SequentialViewSwitcher

    SequentialViewSwitcher::SequentialViewSwitcher() { logger = TallowinCommonCore::Logger::For<SequentialViewSwitcher>(); }

    // With three views and the last one current, index becomes 3, a warning is logged and the
    // current view stays selected. On success, Select sets index again through OnSelectionChanged.
    void SequentialViewSwitcher::SelectNext()
    {
        index += 1;
        if (index < views->Count())
            Select((*views)[index], 0);
        else
            logger->Warning(kPastTheEndWarning);
    }

    void SequentialViewSwitcher::OnSelectionChanged()
    {
        ViewSwitcher::OnSelectionChanged();
        // Taken from the view itself, so a direct Select also moves the sequence: after choosing
        // the third view, SelectNext goes on to the fourth. With no view found the index is -1,
        // and SelectNext starts at the first.
        index = views->IndexOf(currentView);
    }

    bool SequentialViewSwitcher::IsLastSelected()
    {
        // The count is tested first because an empty list would otherwise be read at index -1.
        return views->Count() > 0 && VE::Object::op_Equality(currentView, (*views)[views->Count() - 1]);
    }

    void SequentialViewSwitcher::Bind(mrt::ClassBuilder<SequentialViewSwitcher>& c)
    {
        c.Method("SelectNext", &SequentialViewSwitcher::SelectNext);
        c.Method("IsLastSelected", &SequentialViewSwitcher::IsLastSelected);
    }

    // The base class logs in Init but does not create a logger itself, so a concrete switcher has
    // to supply one in its constructor.
    PlainViewSwitcher::PlainViewSwitcher() { logger = TallowinCommonCore::Logger::For<PlainViewSwitcher>(); }

    void RegisterViewSwitcherClasses(mrt::Assembly& a)
    {
        a.Register<SwitchableView>("Game", "SwitchableView");
        // Marked abstract: the two switchers registered below are the ones to instantiate.
        a.Register<ViewSwitcher>("Game", "ViewSwitcher").Abstract();
        a.Register<SequentialViewSwitcher>("Game", "SequentialViewSwitcher");
        a.Register<PlainViewSwitcher>("Game", "PlainViewSwitcher");
    }
}
