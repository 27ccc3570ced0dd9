/*
 * Runs a canvas group's fades and switches one object by platform, alongside a few small
 * components that hold scene references. A fade is a routine handed to the caller, and each of its
 * steps comes back through set_Alpha. Start decides once whether the platform object follows the
 * visibility source or is switched off.
 */
#include "game/ui/widgets/FadeGroup.h"
#include "game/ui/widgets/EffectHolder.h"

#include "game/foundation/core/TimedRoutines.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/ParticleSystem/ParticleSystem.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Controls/Button.h"

namespace Game
{
    namespace VE = VezozEngine;

    mrt::Ref<mrt::IEnumerator> FadeGroup::FadeTo(float from, float to)
    {
        // The routine can outlast the component, so it holds it weakly and drops writes once it is
        // gone. With visibleAlpha 0.8, FadeIn runs from 0 to 0.8 and FadeOut back from 0.8 to 0.
        const mrt::WeakRef<FadeGroup> self(mrt::Ref<FadeGroup>(this));
        auto write = FloatAction::FromCallable([self](float alpha) {
            if (const mrt::Ref<FadeGroup> alive = self.Lock())
                alive->set_Alpha(alpha);
        });
        return TimedRoutines::TweenValue(write, nullptr, nullptr, from, to, fadeSeconds);
    }

    float FadeGroup::get_Alpha()
    {
        if (!group)
            mrt::ThrowNullReference();
        return group->get_alpha();
    }

    void FadeGroup::set_Alpha(float value)
    {
        if (!group)
            mrt::ThrowNullReference();
        group->set_alpha(value);
    }

    void FadeGroup::SetPlatformObjectActive(bool active)
    {
        if (!platformObject)
            mrt::ThrowNullReference();
        platformObject->SetActive(active);
    }

    void FadeGroup::Start()
    {
        // Without a source the platform object keeps the state the scene gave it, and may even be
        // unset.
        if (!visibilitySource)
            return;
        const int32_t platform = VE::Application::get_platform();
        for (int32_t following : kFollowingPlatforms)
        {
            if (platform == following)
            {
                // On a following platform nothing is switched yet: the object keeps its state
                // until the source first raises its event.
                visibilityHandler = mrt::Action<bool>::Create(mrt::Ref<FadeGroup>(this), &FadeGroup::SetPlatformObjectActive);
                visibilitySource->VisibilityChanged.Add(visibilityHandler);
                return;
            }
        }
        // On other platforms the object goes off for good as far as this class is concerned, and a
        // missing one throws here.
        SetPlatformObjectActive(false);
    }

    void FadeGroup::Bind(mrt::ClassBuilder<FadeGroup>& c)
    {
        c.Field("visibleAlpha", &FadeGroup::visibleAlpha);
        c.Field("fadeSeconds", &FadeGroup::fadeSeconds);
        c.Field("group", &FadeGroup::group);
        c.Field("platformObject", &FadeGroup::platformObject);
        c.Method("Start", &FadeGroup::Start);
    }

    void PanelCloseButton::Bind(mrt::ClassBuilder<PanelCloseButton>& c) { c.Field("closeButton", &PanelCloseButton::closeButton); }

    void ReferenceHolder::Bind(mrt::ClassBuilder<ReferenceHolder>& c) { c.Field("reference", &ReferenceHolder::reference); }

    void EffectHolder::Play()
    {
        // The engine's own comparison also counts a destroyed particle system as null. Passing
        // true starts the child systems too.
        if (VezozEngine::Object::op_Inequality(particles, nullptr))
            particles->Play(true);
    }

    void EffectHolder::Bind(mrt::ClassBuilder<EffectHolder>& c)
    {
        c.Field("particles", &EffectHolder::particles);
        c.Method("Play", &EffectHolder::Play);
    }

    void RegisterFadeGroupClasses(mrt::Assembly& a)
    {
        a.Register<EffectHolder>("Game", "EffectHolder");
        a.Register<VisibilitySource>("Game", "VisibilitySource");
        a.Register<FadeGroup>("Game", "FadeGroup");
        a.Register<PanelCloseButton>("Game", "PanelCloseButton");
        a.Register<ReferenceHolder>("Game", "ReferenceHolder");
    }
}
