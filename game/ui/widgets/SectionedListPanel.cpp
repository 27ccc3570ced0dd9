/*
 * Runs a horizontal strip of sections with a row of tabs that scroll to them and show which one is
 * current. OnShown empties the strip, has BuildSections refill it and snaps to the first visible
 * section once the layout has settled. A tab click goes through ScrollToSection to a tween that
 * moves the content, and the scroll view's change event leads back to UpdateCurrentSection, which
 * marks the tab. Selecting an entry stores its data for StartSelected to pass to the research
 * desk. The game is paused in OnShown and resumed in OnBackRequested.
 */
#include "game/ui/widgets/SectionedListPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/flow/DirectorState.h"
#include "game/flow/ResearchDesk.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/RunningGame.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/RunningGame.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Core/VezozExtensions.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/UI/UIModule.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::VezozExtensions;

    namespace
    {
    }

    // StartSelected takes entry 0 when startVariant is set and entry 1 otherwise, so the order
    // matters.
    const char16_t* const SectionedListPanelCore::kStartLabels[2] = {CreationState::kAreaKind, CreationState::kResearchKind};

    SectionedListPanelCore::SectionedListPanelCore() = default;

    void SectionedListPanelCore::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        if (IsLive(content))
        {
            layoutGroup = content->get_gameObject()->GetComponent<VE::UI::HorizontalOrVerticalLayoutGroup>();
            // Kept for UpdateCurrentSection, which adds it to each section's width to find where
            // the next one begins.
            if (IsLive(layoutGroup))
                spacing = layoutGroup->get_spacing();
        }
        if (IsLive(sectionTemplate))
        {
            // Moved out of the strip because ClearSections destroys all children of the content; a
            // template left there would be gone after the first clearing.
            sectionTemplate->get_transform()->SetParent(get_transform(), false);
            sectionTemplate->get_gameObject()->SetActive(false);
            sectionTemplate->Prepare();
        }
        tabs.clear();
        if (IsLive(tabRoot))
        {
            // The order in which the tabs are found is the order that MakeSection's index counts
            // in.
            mrt::Ref<mrt::List<mrt::Ref<ListSectionTab>>> found = mrt::New<mrt::List<mrt::Ref<ListSectionTab>>>();
            tabRoot->GetComponentsInChildren<ListSectionTab>(false, found);
            for (int32_t i = 0; i < found->Count(); ++i)
                tabs.push_back((*found)[i]);
        }
        if (IsLive(scrollView))
        {
            // A fresh event drops earlier listeners, so the handler below is the only one. It
            // holds the panel weakly and does not keep it alive.
            scrollView->set_onValueChanged(mrt::New<VE::UI::ScrollRect::ScrollRectEvent>());
            mrt::WeakRef<SectionedListPanelCore> weak{mrt::Ref<SectionedListPanelCore>(this)};
            scrollView->get_onValueChanged()->AddListener(VE::Events::EventCallback<VE::Vector2>::FromCallable([weak](VE::Vector2) {
                if (mrt::Ref<SectionedListPanelCore> self = weak.Lock(); self && IsLive(self))
                    self->UpdateCurrentSection();
            }));
        }
    }

    void SectionedListPanelCore::SupplyServices()
    {
        // A panel of the scene is not injected: it takes the root's running
        // game when it first shows (the composition handed it the rest).
        if (!runningGame)
            runningGame = RootRunningGame();
        // The container is settled before the entry builder receives it. Only empty slots are
        // filled, so calling this on each show keeps what was supplied before.
        if (!container)
            container = gameContainer;
        if (!EntryBuilder().container)
            EntryBuilder().container = container;
    }

    void SectionedListPanelCore::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // Comes first because MakeSection injects each new section from the container set here.
        SupplyServices();
        PanelBase::OnShown(argument);
        if (mrt::Ref<NotificationDialogRequest> opened = mrt::As<NotificationDialogRequest>(argument))
        {
            request = opened;
            notification = opened->Notification;
        }
        SetStartVisible(false);
        // The order of these steps matters: clearing resets tabsInUse, building raises it again,
        // and ShowUsedTabs reads the result. The null highlight then unmarks the tabs of all
        // sections until the first one is snapped to.
        ClearSections();
        BuildSections();
        ShowUsedTabs();
        HighlightTab(nullptr);
        // After the layout of the new sections.
        mrt::WeakRef<SectionedListPanelCore> weak{mrt::Ref<SectionedListPanelCore>(this)};
        AppRoot::RunAfterFrames([weak] {
            if (mrt::Ref<SectionedListPanelCore> self = weak.Lock(); self && IsLive(self))
                self->ScrollToFirstSection();
        });
        // OnBackRequested resumes with the same key, so the two must stay in step.
        if (runningGame)
            runningGame->PauseGame(NotificationDialogBase::kDialogPause);
    }

    void SectionedListPanelCore::OnHidden()
    {
        PanelBase::OnHidden();
        EntryBuilder().ClearSelection();
    }

    void SectionedListPanelCore::OnBackRequested()
    {
        PanelBase::OnBackRequested();
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        // A missing notification is logged but does not stop the closing: the callback, the
        // transition and the resume still run, so the game does not stay paused.
        if (!notification)
            get_logger()->Error(mrt::Str(kNoNotificationError));
        // Removed before OnDone is called, so the callback already finds the queue without this
        // notification.
        if (const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr; company && notification)
            company->get_NotificationQueue()->Remove(notification);
        if (request && request->OnDone)
            request->OnDone();
        RunScreenTransition(mrt::Str(UiStates::kInGame));
        if (runningGame)
            runningGame->ResumeGame(NotificationDialogBase::kDialogPause);
    }

    mrt::Ref<VE::Sprite> SectionedListPanelCore::GetCategoryIcon(int32_t category) { return RunningGame::CategoryIcon(category); }

    mrt::Ref<mrt::String> SectionedListPanelCore::CategoryTitle(int32_t category)
    {
        return categoryTitles ? categoryTitles->GetCategoryName(static_cast<ResearchCategory>(category)) : mrt::String::Empty();
    }

    // The count decides whether the section shows and its tab is enabled; the index picks the tab.
    // A negative index makes a section without a name of its own or a tab, and an index past the
    // last tab makes one without a tab.
    mrt::Ref<ListSectionView> SectionedListPanelCore::MakeSection(int32_t count,
                                                                  const std::function<void(const mrt::Ref<VE::Transform>&)>& fill,
                                                                  int32_t index, const mrt::Ref<mrt::String>& title,
                                                                  const mrt::Ref<VE::Sprite>& icon)
    {
        const bool hasEntries = count > 0;
        mrt::Ref<ListSectionView> section = mrt::Cast<ListSectionView>(VE::Object::Instantiate(mrt::Ref<VE::Object>(sectionTemplate)));
        if (container)
            container->InjectGameObject(section->get_gameObject());
        section->get_gameObject()->SetActive(hasEntries);
        // Named by its place, so that a screen check finds its entries.
        if (index >= 0)
            section->get_gameObject()->set_name(mrt::Str(u"Section") + mrt::String::FromUtf8(std::to_string(index)));
        mrt::Ref<VE::RectTransform> rect = section->get_Rect();
        rect->SetParent(content, false);
        rect->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
        rect->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));

        // Runs for a count of zero too; the section is inactive by then but still joins the list.
        fill(section->get_EntryParent());

        if (mrt::Ref<ListSectionHeader> header = section->get_Header())
        {
            header->SetTitle(title);
            if (header->HasIcon())
                header->SetIcon(icon);
        }
        if (IsLive(section->restartOnCreate))
            StaticHelpers::RestartBehaviour(section->restartOnCreate);

        // Sections are kept in the order they were put into the strip. UpdateCurrentSection adds
        // up widths along this list, so both orders must agree.
        sections.push_back(section);
        // Each new section sets the strip back to its start; ScrollToFirstSection picks the final
        // place after the layout.
        content->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));

        // Follows the highest index, not the number of sections: a single section with index 4
        // gives 5, and tabs 0 to 3 count as used as well.
        if (index >= 0)
            tabsInUse = std::max(tabsInUse, index + 1);
        if (index >= 0 && index < static_cast<int32_t>(tabs.size()))
        {
            const mrt::Ref<ListSectionTab>& tab = tabs[static_cast<size_t>(index)];
            tab->set_IsEnabled(hasEntries);
            mrt::Ref<ButtonWidget> button = tab->get_Button();
            // A tab names its section.
            if (title && IsLive(button))
                button->SetText(title);
            // A tab is marked only while its section is the current one (the
            // strip's position decides); a kind without entries never is.
            tab->SetSelected(false);
            tab->SetIcon(icon);
            if (hasEntries)
            {
                // Only a section with entries learns its tab, which is why HighlightTab and the
                // first loop of UpdateCurrentSection pass over empty ones.
                section->set_Tab(tab);
                mrt::WeakRef<SectionedListPanelCore> weak{mrt::Ref<SectionedListPanelCore>(this)};
                // The tab outlives the section, which the next ClearSections destroys, so the
                // click handler holds the section weakly and does nothing once it is gone.
                mrt::WeakRef<ListSectionView> target{section};
                button->BindClick(ButtonWidget::Handler::FromCallable([weak, target, index] {
                    mrt::Ref<SectionedListPanelCore> self = weak.Lock();
                    mrt::Ref<ListSectionView> s = target.Lock();
                    if (self && s)
                        self->ScrollToSection(index, s);
                }));
            }
            else
            {
                // Tabs are reused from one show to the next, so a handler bound when this kind
                // still had entries must go.
                button->ClearClickListeners();
            }
            RefreshTabLookLater(tab, hasEntries);
        }
        return section;
    }

    void SectionedListPanelCore::ClearSections()
    {
        ItemListBuilderCore& builder = EntryBuilder();
        // The builder handles the entries of each section while the sections still exist; only
        // then are the content's children destroyed.
        for (const auto& section : sections)
        {
            if (IsLive(section))
                builder.ClearParent(section->get_transform());
        }
        if (IsLive(content))
            VezozExtensions::DestroyChildren(content);
        sections.clear();
        tabsInUse = 0;
        builder.ClearSelection();
    }

    // With five tabs and sections of index 0 to 2, tabsInUse is 3: tabs 0, 1 and 2 are shown, 3
    // and 4 hidden. A tab of an empty section within that range stays visible but disabled.
    void SectionedListPanelCore::ShowUsedTabs()
    {
        // A strip of tabs made for more sections than a panel has: the rest
        // would show as blank tabs.
        for (size_t i = 0; i < tabs.size(); ++i)
            if (IsLive(tabs[i]))
                TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(tabs[i], static_cast<int32_t>(i) < tabsInUse);
    }

    // Applies the button's state some frames after MakeSection enabled or disabled the tab. The
    // value is the one from the time of the call; the tab is looked up again because it may be
    // gone by then.
    void SectionedListPanelCore::RefreshTabLookLater(const mrt::Ref<ListSectionTab>& tab, bool enabled)
    {
        mrt::WeakRef<ListSectionTab> weak{tab};
        AppRoot::RunAfterFrames([weak, enabled] {
            if (mrt::Ref<ListSectionTab> t = weak.Lock(); t && IsLive(t) && t->get_Button())
                t->get_Button()->SetInteractable(enabled);
        });
    }

    void SectionedListPanelCore::ScrollToSection(int32_t, const mrt::Ref<ListSectionView>& section)
    {
        ScrollTo(section->get_Rect());
        // Left-over speed from a drag or fling would otherwise keep moving the content against the
        // tween.
        if (IsLive(scrollView))
            scrollView->set_velocity(VE::Vector2(0.0f, 0.0f));
        if (mrt::Ref<ListSectionHeader> header = section->get_Header())
            header->Highlight(highlightSeconds);
    }

    // The width in scaled units, rounded down: a rect of 1000.5 with a scale factor of 0.5 gives
    // 500. The scroll view must be set, as it is not checked here.
    int32_t SectionedListPanelCore::get_ViewportWidth()
    {
        const float width = mrt::As<VE::RectTransform>(scrollView->get_transform())->get_rect().get_width();
        return static_cast<int32_t>(std::floor(width * scaleFactor));
    }

    void SectionedListPanelCore::ScrollTo(const mrt::Ref<VE::RectTransform>& target)
    {
        if (!IsLive(content))
        {
            get_logger()->Error(mrt::Str(kNoContentError));
            return;
        }
        if (!IsLive(target))
        {
            get_logger()->Error(mrt::Str(kNoTargetError));
            return;
        }
        scrollTarget = target;
        // Read from where the content is now, so a scroll that interrupts another goes on from the
        // point reached and does not jump.
        scrollStart = content->get_anchoredPosition();
        const float viewport = static_cast<float>(get_ViewportWidth());
        const float contentWidth = content->get_rect().get_width();
        VE::Vector2 end = VezozExtensions::GetSnapOffset(scrollView, content, target);
        end.x += viewport;
        // Keeps the strip from running past either end; dividing by the scale factor brings the
        // viewport back to the content's units. With a content width of 3000, a viewport of 1000
        // and a factor of 1 the range is -2000 to 0, so -2500 becomes -2000.
        end.x = VE::Mathf::Clamp(end.x, -(contentWidth - viewport / scaleFactor), 0.0f);
        scrollEnd = end;
        // Two tweens would both write the content's position. The tag is the same for every panel
        // of this class, so starting a scroll in one also ends a scroll running in another.
        corokit::CoroutineScheduler::StopByTag(kScrollTag);
        // Time grows with distance: scrolling the whole content width takes scrollTimeFactor. With
        // a factor of 2, a distance of 500 and a width of 2000 the duration is 0.5.
        float duration = scrollTimeFactor * VE::Vector2::Distance(scrollEnd, scrollStart) / contentWidth;
        // An empty strip has no width to measure the time by.
        if (!std::isfinite(duration) || duration < 0.0f)
            duration = 0.0f;
        mrt::WeakRef<SectionedListPanelCore> weak{mrt::Ref<SectionedListPanelCore>(this)};
        auto step = FloatAction::FromCallable([weak](float t) {
            if (mrt::Ref<SectionedListPanelCore> self = weak.Lock(); self && IsLive(self))
                self->ScrollStep(t);
        });
        CoroutineKitRunner::Install();
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, 0.0f, 1.0f, duration, 0.0f), std::string(kScrollTag));
    }

    void SectionedListPanelCore::ScrollStep(float t)
    {
        // Brings the layout up to date before the content is moved.
        VE::Canvas::ForceUpdateCanvases();
        // A curve without keys (what a scene stores when it sets none)
        // eases nothing: evaluated it would hold the content at its start.
        const float shaped = scrollCurve && scrollCurve->get_length() > 0 ? scrollCurve->Evaluate(t) : t;
        // Clamped, so a curve that overshoots to 1.1 stops at the end position and does not pass
        // it.
        content->set_anchoredPosition(VE::Vector2::Lerp(scrollStart, scrollEnd, VE::Mathf::Clamp01(shaped)));
    }

    void SectionedListPanelCore::ScrollToFirstSection()
    {
        // The first section shown: a hidden one (a kind without entries) has
        // no place in the strip's layout, and snapping to it would move the
        // shown ones out of the strip.
        for (const auto& section : sections)
            if (IsLive(section) && section->get_gameObject()->get_activeSelf())
            {
                // Moves at once, without a tween, and marks the tab directly. If no section is
                // shown, no tab gets marked.
                VezozExtensions::SnapTo(scrollView, content, section->get_Rect());
                HighlightTab(section);
                return;
            }
    }

    void SectionedListPanelCore::UpdateCurrentSection()
    {
        // The fallback is the first section with an enabled tab; it stands only if the loop below
        // finds no match.
        mrt::Ref<ListSectionView> current;
        for (const auto& section : sections)
        {
            if (IsLive(section) && section->get_Tab() && section->get_Tab()->get_IsEnabled())
            {
                current = section;
                break;
            }
        }
        // Finds the last section that begins before the viewport's right edge, with 10 units of
        // tolerance; starting one viewport to the left saves adding it in each comparison. With a
        // viewport of 1000, scale factor 1, widths of 600 and no spacing, x = 0 gives the second
        // section, which begins at 600, and x = -300 gives the third, which begins at 1200 with
        // the right edge at 1300.
        float edge = -static_cast<float>(get_ViewportWidth());
        const float x = content->get_anchoredPosition().x;
        for (const auto& section : sections)
        {
            // Hidden sections take no room in the layout, so their width must not move the edge.
            if (!IsLive(section) || !section->get_gameObject()->get_activeInHierarchy())
                continue;
            if (edge - 10.0f < -x)
                current = section;
            edge += section->get_Rect()->get_rect().get_width() + spacing;
        }
        if (current)
            HighlightTab(current);
    }

    // Compares by identity, so at most one section's tab is marked; null unmarks them all.
    void SectionedListPanelCore::HighlightTab(const mrt::Ref<ListSectionView>& section)
    {
        for (const auto& s : sections)
        {
            if (IsLive(s) && s->get_Tab())
                s->get_Tab()->SetSelected(s.Get() == section.Get());
        }
    }

    void SectionedListPanelCore::SetStartVisible(bool visible)
    {
        if (IsLive(startPanel))
            startPanel->SetActive(visible);
    }

    // The start panel and the stored data change together, here and in EntryDeselected, so the
    // panel is offered only while there is an entry to start.
    void SectionedListPanelCore::EntrySelected(const mrt::Ref<mrt::Object>& data)
    {
        SetStartVisible(true);
        selectedData = data;
    }

    void SectionedListPanelCore::EntryDeselected()
    {
        SetStartVisible(false);
        selectedData = nullptr;
    }

    // The type of the stored data picks the call: a research item goes in whole with its label, a
    // topic by its id alone. Data of another type starts nothing.
    void SectionedListPanelCore::StartSelected()
    {
        if (!researchDesk)
            return;
        if (mrt::Ref<ResearchItem> item = mrt::As<ResearchItem>(selectedData))
            researchDesk->StartResearch(item, mrt::Str(kStartLabels[startVariant ? 0 : 1]));
        else if (mrt::Ref<Topic> topic = mrt::As<Topic>(selectedData))
            researchDesk->StartTopicResearch(topic->id);
    }

    void SectionedListPanelCore::Bind(mrt::ClassBuilder<SectionedListPanelCore>& c)
    {
        // Only this field and container are marked for injection; SupplyServices fills runningGame
        // from the root when it is still empty.
        c.Field("categoryTitles", &SectionedListPanelCore::categoryTitles).Attr<injection::InjectAttribute>();
        c.Field("runningGame", &SectionedListPanelCore::runningGame);
        c.Field("researchDesk", &SectionedListPanelCore::researchDesk);
        c.Field("gameContainer", &SectionedListPanelCore::gameContainer);
        c.Field("container", &SectionedListPanelCore::container).Attr<injection::InjectAttribute>();
        c.Field("scrollView", &SectionedListPanelCore::scrollView);
        c.Field("content", &SectionedListPanelCore::content);
        c.Field("startPanel", &SectionedListPanelCore::startPanel);
        c.Field("tabRoot", &SectionedListPanelCore::tabRoot);
        c.Field("scrollCurve", &SectionedListPanelCore::scrollCurve);
        c.Field("scrollTimeFactor", &SectionedListPanelCore::scrollTimeFactor);
        c.Field("highlightSeconds", &SectionedListPanelCore::highlightSeconds);
        c.Field("scaleFactor", &SectionedListPanelCore::scaleFactor);
        c.Field("sectionTemplate", &SectionedListPanelCore::sectionTemplate);
        c.Field("entryDelay", &SectionedListPanelCore::entryDelay);
        c.Field("startVariant", &SectionedListPanelCore::startVariant);
        c.Method("StartSelected", &SectionedListPanelCore::StartSelected);
        c.Method("UpdateCurrentSection", &SectionedListPanelCore::UpdateCurrentSection);
    }

    void RegisterSectionedListPanelClasses(mrt::Assembly& a)
    {
        RegisterListSectionClasses(a);
        a.Register<SectionedListPanelCore>("Game", "SectionedListPanelCore").Abstract();
    }
}
