/*
 * Adds two behaviours to a scroll rect: quick flicks in a row speed the list up, and its
 * scrollbars fade in and out with fast scrolling. Each update first reads the touch and adjusts
 * the velocity, then copies the scroll position to detached bars and starts the fades if they are
 * due. The touch state stored by the first step is what the second one uses to judge whether the
 * list is scrolling. Each bar's fade is a coroutine cycle that holds the list weakly and is found
 * again by tags carrying the list's instance id. Awake has to run before the settings are applied,
 * as it finds the scroll rect they are written to.
 */
#include "game/ui/lists/ScrollEnhancer.h"

#include <memory>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/foundation/ui/TouchInput.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/Scrollbar.h"

namespace Game
{
    namespace VE = VezozEngine;

    ScrollSettings::ScrollSettings() : flickMultipliers(mrt::New<mrt::List<float>>())
    {
        flickMultipliers->Add(1.0f);
        flickMultipliers->Add(2.2f);
    }

    // One shared instance, made on the first call and kept until the program ends. Lists with no
    // settings of their own read it, so a change to it reaches those that apply their settings
    // afterwards.
    mrt::Ref<ScrollSettings> ScrollSettings::get_Game()
    {
        static const mrt::Ref<ScrollSettings> game = mrt::New<ScrollSettings>();
        return game;
    }

    void ScrollSettings::Bind(mrt::ClassBuilder<ScrollSettings>& c)
    {
        c.Field("inertia", &ScrollSettings::inertia);
        c.Field("decelerationRate", &ScrollSettings::decelerationRate);
        c.Field("flickMultipliers", &ScrollSettings::flickMultipliers);
        c.Field("chainResetSpeed", &ScrollSettings::chainResetSpeed);
        c.Field("maxFlickDuration", &ScrollSettings::maxFlickDuration);
        c.Field("autoShowScrollbars", &ScrollSettings::autoShowScrollbars);
        c.Field("showSpeedThreshold", &ScrollSettings::showSpeedThreshold);
        c.Field("fadeDuration", &ScrollSettings::fadeDuration);
        c.Field("detachScrollbars", &ScrollSettings::detachScrollbars);
    }

    namespace
    {
        mrt::Ref<VE::CanvasGroup> GroupOf(const mrt::Ref<VE::UI::Scrollbar>& bar)
        {
            // Null when the bar has no canvas group; the callers check with IsLive and then leave
            // that bar unfaded.
            return bar->get_gameObject()->GetComponent<VE::CanvasGroup>();
        }

        // One canvas group's fade: in, held while the list scrolls fast, out
        // (shown in full whenever the fast scrolling comes back), and again.
        class ScrollbarFadeCycle final : public corokit::ICoroutine
        {
        public:
            // The cycle runs FadeIn, Hold, Wait and back to FadeIn. Ended is final: MoveNext
            // returns false from then on.
            enum State : int32_t
            {
                FadeIn,
                Hold,
                Wait,
                Ended,
            };

            ScrollbarFadeCycle(const mrt::Ref<ScrollEnhancer>& owner, const mrt::Ref<VE::CanvasGroup>& group, std::string fadeOutTag)
                : m_Owner(owner), m_Group(group), m_FadeOutTag(std::move(fadeOutTag))
            {
            }

            // Returning true hands the scheduler m_Current as the wait before the next step; the
            // loop lets a state pass straight into the next without losing a frame.
            bool MoveNext() override
            {
                for (;;)
                {
                    // Both are locked anew on each step, because the list or the bar may be
                    // destroyed while the cycle waits. The cycle then ends instead of touching a
                    // dead object.
                    const mrt::Ref<ScrollEnhancer> owner = m_Owner.Lock();
                    const mrt::Ref<VE::CanvasGroup> group = m_Group.Lock();
                    if (m_State == Ended || !IsLive(owner) || !IsLive(group))
                    {
                        m_State = Ended;
                        return false;
                    }
                    switch (m_State)
                    {
                    case FadeIn:
                    {
                        // Starts from the present alpha, not from 0, so a bar caught halfway
                        // through a fade-out does not jump. At alpha 0.4 the tween runs from 0.4
                        // to 1.
                        const corokit::CoroutineHandle tween = corokit::CoroutineScheduler::Run(
                            StaticHelpers::Tween(Writer(false), nullptr, group->get_alpha(), 1.0f, owner->fadeDuration, 0.0f));
                        // Set before yielding, so the next step goes on to Hold once the tween is
                        // done and does not start a second one.
                        m_State = Hold;
                        m_Current = corokit::CoroutineScheduler::WaitUntilDone(tween);
                        return true;
                    }
                    case Hold:
                        if (owner->IsActivelyScrolling())
                            return WaitOneFrame();
                        // Runs beside the cycle under its own tag and is not waited for, which
                        // leaves the cycle free to watch for new scrolling and cut the fade short.
                        corokit::CoroutineScheduler::Run(
                            StaticHelpers::Tween(Writer(true), nullptr, group->get_alpha(), 0.0f, owner->fadeDuration, 0.0f), m_FadeOutTag);
                        m_State = Wait;
                        continue;
                    case Wait:
                        if (!owner->IsActivelyScrolling())
                            return WaitOneFrame();
                        // The fade-out must be stopped before fading in again, or two tweens would
                        // write the same alpha.
                        corokit::CoroutineScheduler::StopByTag(m_FadeOutTag);
                        if (owner->IsActivelyScrolling())
                        {
                            m_State = FadeIn;
                            continue;
                        }
                        owner->fading = false;
                        m_State = Ended;
                        return false;
                    default:
                        return false;
                    }
                }
            }
            float get_Current() override { return m_Current; }
            void Dispose() override { m_State = Ended; }
            void Reset() override { mrt::Throw<mrt::NotSupportedException>("Specified method is not supported."); }

        private:
            bool WaitOneFrame()
            {
                m_Current = corokit::CoroutineScheduler::WaitForOneFrame;
                return true;
            }

            // The fade-out's writer shows the bar in full while the list
            // scrolls fast again, until the cycle stops the fade.
            mrt::Ref<FloatAction> Writer(bool fullWhileActive)
            {
                // The writer captures weak references and not the cycle, so a tween that outlives
                // the cycle keeps neither the list nor the bar alive and does nothing once the bar
                // is gone.
                const mrt::WeakRef<ScrollEnhancer> owner = m_Owner;
                const mrt::WeakRef<VE::CanvasGroup> target = m_Group;
                return FloatAction::FromCallable([owner, target, fullWhileActive](float alpha) {
                    const mrt::Ref<VE::CanvasGroup> group = target.Lock();
                    if (!IsLive(group))
                        return;
                    const mrt::Ref<ScrollEnhancer> self = owner.Lock();
                    // The fade-in passes false and takes the tween's value as it is. The fade-out
                    // passes true, so fast scrolling shows 1 at once, even before the cycle's next
                    // step stops the tween.
                    const bool active = fullWhileActive && IsLive(self) && self->IsActivelyScrolling();
                    group->set_alpha(active ? 1.0f : alpha);
                });
            }

            mrt::WeakRef<ScrollEnhancer> m_Owner;
            mrt::WeakRef<VE::CanvasGroup> m_Group;
            std::string m_FadeOutTag;
            int32_t m_State = FadeIn;
            float m_Current = 0.0f;
        };
    }

    // Sets the defaults for flicks: the first of a chain keeps its speed and later ones get 2.2
    // times theirs. ApplySettings replaces this list when useSettings is on.
    void ScrollEnhancer::Awake()
    {
        scrollRect = get_gameObject()->GetComponent<VE::UI::ScrollRect>();
        rect = mrt::As<VE::RectTransform>(get_transform());
        flickMultipliers = mrt::New<mrt::List<float>>();
        flickMultipliers->Add(1.0f);
        flickMultipliers->Add(2.2f);
    }

    // The order matters: SyncScrollbars asks IsActivelyScrolling, which reads the wasTouching that
    // TrackFlicks has just stored for this frame.
    void ScrollEnhancer::Update()
    {
        TrackFlicks();
        SyncScrollbars();
    }

    // Copies the settings in, then picks up the bars' canvas groups. It can run again after
    // detaching: the scroll rect then reports no bars, both blocks are skipped and the groups and
    // bars found earlier stay.
    void ScrollEnhancer::ApplySettings()
    {
        if (!IsLive(scrollRect))
            mrt::ThrowNullReference();
        if (useSettings)
        {
            // The list's own settings win over the shared game ones.
            const mrt::Ref<ScrollSettings> s = settings ? settings : ScrollSettings::get_Game();
            scrollRect->set_inertia(s->inertia);
            scrollRect->set_decelerationRate(s->decelerationRate);
            // Shares the settings' list and does not copy it, so editing the multipliers through
            // one list changes them for every user of those settings.
            flickMultipliers = s->flickMultipliers;
            chainResetSpeed = s->chainResetSpeed;
            maxFlickDuration = s->maxFlickDuration;
            autoShowScrollbars = s->autoShowScrollbars;
            showSpeedThreshold = s->showSpeedThreshold;
            fadeDuration = s->fadeDuration;
            detachScrollbars = s->detachScrollbars;
        }
        if (const mrt::Ref<VE::UI::Scrollbar> vertical = scrollRect->get_verticalScrollbar(); IsLive(vertical))
        {
            verticalGroup = GroupOf(vertical);
            if (detachScrollbars)
            {
                // The bar is kept here before the scroll rect lets go of it. From then on
                // SyncScrollbars sets its size and position.
                verticalScrollbar = vertical;
                scrollRect->set_verticalScrollbar(nullptr);
            }
        }
        if (const mrt::Ref<VE::UI::Scrollbar> horizontal = scrollRect->get_horizontalScrollbar(); IsLive(horizontal))
        {
            horizontalGroup = GroupOf(horizontal);
            if (IsLive(horizontalGroup))
                horizontalGroup->set_alpha(0.0f);
            if (detachScrollbars)
            {
                horizontalScrollbar = horizontal;
                scrollRect->set_horizontalScrollbar(nullptr);
            }
        }
    }

    void ScrollEnhancer::ResetFade()
    {
        // A cycle left running would start a second one beside the next.
        corokit::CoroutineScheduler::StopByTag(CycleTag());
        // The fade-outs run under their own tags, so stopping the cycles does not stop them. They
        // must end before the alphas are cleared, or a running one would write over the 0.
        corokit::CoroutineScheduler::StopByTag(FadeOutTag('v'));
        corokit::CoroutineScheduler::StopByTag(FadeOutTag('h'));
        if (IsLive(verticalGroup))
            verticalGroup->set_alpha(0.0f);
        if (IsLive(horizontalGroup))
            horizontalGroup->set_alpha(0.0f);
        fading = false;
    }

    // Acts on the frames where the touch begins or ends, found by comparing with the previous
    // frame. The list's velocity is multiplied once, on release.
    void ScrollEnhancer::TrackFlicks()
    {
        if (!IsLive(scrollRect))
            return;
        const bool touching = TouchInput::IsTouching();
        // Real time, so slowing or pausing the game clock does not change how long a touch counts
        // as.
        const float now = VE::Time::get_realtimeSinceStartup();
        if (!wasTouching && touching)
            touchStartTime = now;
        if (wasTouching && !touching)
        {
            const float duration = now - touchStartTime;
            const bool quick = duration <= maxFlickDuration;
            // A slow release breaks the chain before the factor is chosen, so it gets the first
            // multiplier and is not counted as a flick.
            if (!quick)
                chainCount = 0;
            float factor = 1.0f;
            // Past the end of the list the last multiplier repeats. With 1.0 and 2.2, quick flicks
            // get 1.0, 2.2, 2.2 and so on; a null or empty list leaves the velocity as it was.
            if (flickMultipliers && flickMultipliers->Count() > 0)
                factor = chainCount < flickMultipliers->Count() ? (*flickMultipliers)[chainCount] : (*flickMultipliers)[flickMultipliers->Count() - 1];
            scrollRect->set_velocity(scrollRect->get_velocity() * factor);
            if (quick)
                ++chainCount;
        }
        // Checked after the release has set the new velocity, so a touch that ends with the list
        // almost still clears the chain at once. While a finger is down the chain is kept, since
        // holding the list slows it between flicks.
        if (chainCount > 0 && !touching && scrollRect->get_velocity().get_magnitude() <= static_cast<float>(chainResetSpeed))
            chainCount = 0;
        wasTouching = touching;
    }

    void ScrollEnhancer::SyncScrollbars()
    {
        if (!IsLive(scrollRect))
            return;
        if (detachScrollbars)
        {
            const mrt::Ref<VE::RectTransform> view = scrollRect->get_viewRect();
            const mrt::Ref<VE::RectTransform> content = scrollRect->get_content();
            if (IsLive(view) && IsLive(content))
            {
                const VE::Rect viewRect = view->get_rect();
                const VE::Rect contentRect = content->get_rect();
                if (IsLive(verticalScrollbar))
                {
                    // The handle's size is the visible share of the content: a view of 400 over
                    // content of 1600 gives 0.25. Content shorter than the view would give more
                    // than 1 and is clamped.
                    verticalScrollbar->set_size(VE::Mathf::Clamp01(viewRect.get_height() / contentRect.get_height()));
                    verticalScrollbar->set_value(scrollRect->get_verticalNormalizedPosition());
                }
                if (IsLive(horizontalScrollbar))
                {
                    horizontalScrollbar->set_size(VE::Mathf::Clamp01(viewRect.get_width() / contentRect.get_width()));
                    horizontalScrollbar->set_value(scrollRect->get_horizontalNormalizedPosition());
                }
            }
        }
        // The fading flag keeps this from starting another pair of cycles each frame while the
        // list keeps moving.
        if (autoShowScrollbars && !fading && IsActivelyScrolling())
            StartFade();
    }

    // True only while a touch is down and the speed is above the threshold; a speed equal to it
    // does not count. A list coasting after the finger lifts is not active, so its bars begin to
    // fade out then.
    bool ScrollEnhancer::IsActivelyScrolling()
    {
        if (!wasTouching || !IsLive(scrollRect) || !IsLive(rect))
            return false;
        if (scrollRect->get_velocity().get_magnitude() <= showSpeedThreshold)
            return false;
        const mrt::Ref<VE::RectTransform> content = scrollRect->get_content();
        return IsLive(content) && content->get_rect().get_width() > rect->get_rect().get_width();
    }

    void ScrollEnhancer::StartFade()
    {
        // Raised before the cycles are started, as they clear it themselves when they end.
        fading = true;
        CoroutineKitRunner::Install();
        if (IsLive(verticalGroup))
            StartCycle(verticalGroup, 'v');
        if (IsLive(horizontalGroup))
            StartCycle(horizontalGroup, 'h');
    }

    void ScrollEnhancer::StartCycle(const mrt::Ref<VE::CanvasGroup>& group, char axis)
    {
        // Both axes run under one cycle tag, so ResetFade stops them together, while the fade-out
        // tag is per axis so that one bar's cycle cannot stop the other bar's fade.
        corokit::CoroutineScheduler::Run(std::make_shared<ScrollbarFadeCycle>(mrt::Ref<ScrollEnhancer>(this), group, FadeOutTag(axis)),
                                         CycleTag());
    }

    std::string ScrollEnhancer::FadeOutTag(char axis) const
    {
        // The instance id keeps lists apart: for id 42 the vertical bar's tag ends in "42.v", and
        // stopping it leaves other lists' fades running.
        return std::string(kFadeOutTag) + std::to_string(const_cast<ScrollEnhancer*>(this)->GetInstanceID()) + "." + axis;
    }

    std::string ScrollEnhancer::CycleTag() const
    {
        return std::string(kCycleTag) + std::to_string(const_cast<ScrollEnhancer*>(this)->GetInstanceID());
    }

    // The strings are the registered names and do not follow a renamed C++ member. The multipliers
    // are not registered here; they come from Awake or the settings.
    void ScrollEnhancer::Bind(mrt::ClassBuilder<ScrollEnhancer>& c)
    {
        c.Field("useSettings", &ScrollEnhancer::useSettings);
        c.Field("chainResetSpeed", &ScrollEnhancer::chainResetSpeed);
        c.Field("maxFlickDuration", &ScrollEnhancer::maxFlickDuration);
        c.Field("autoShowScrollbars", &ScrollEnhancer::autoShowScrollbars);
        c.Field("showSpeedThreshold", &ScrollEnhancer::showSpeedThreshold);
        c.Field("fadeDuration", &ScrollEnhancer::fadeDuration);
        c.Field("detachScrollbars", &ScrollEnhancer::detachScrollbars);
        c.Method("Awake", &ScrollEnhancer::Awake);
        c.Method("Start", &ScrollEnhancer::Start);
        c.Method("OnDisable", &ScrollEnhancer::OnDisable);
        c.Method("Update", &ScrollEnhancer::Update);
    }

    void RegisterScrollEnhancerClasses(mrt::Assembly& a)
    {
        a.Register<ScrollSettings>("Game", "ScrollSettings");
        a.Register<ScrollEnhancer>("Game", "ScrollEnhancer");
    }
}
