// The activity cycle: what a staff member's figure does next when one of
// its clips ends, and how a member whose work is done leaves the desk.

#include <algorithm>

#include "game/model/DirectorSeams.h"
#include "game/model/staff/Character.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/root/RootServices.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        // The work activity's text, made once: the cycle names it at many
        // of its turns, and texts are never changed in place.
        const mrt::Ref<mrt::String>& WorkText()
        {
            static const auto* s_Work = new mrt::Ref<mrt::String>(mrt::Str(Character::kWork));
            return *s_Work;
        }
    }

    void Character::ChooseNextActivity()
    {
        if (!viewRegistry || !viewRegistry->HasAnyViews())
            return;
        mrt::Ref<ICharacterView> view = View(false);
        if (!view)
            return;
        // A member who has no activity yet (the founder of a new company, a
        // record saved without one) stands as the view starts him: idle.
        // Without this he would never reach his desk.
        if (!activity || activity->Length() == 0)
            activity = mrt::Str(kIdle);
        if (ActivityIs(kWork))
        {
            if (!isWorking)
            {
                director->ReportWorkFinished(this);
                view->LeaveActivity(WorkText());
                return;
            }
            // Close to done: no break now.
            if (director->IsNearCompletion(this))
            {
                view->ContinueWork();
                return;
            }
            const int32_t choices = workActivities ? workActivities->Count() : 0;
            if (choices == 0)
            {
                view->ContinueWork();
                return;
            }
            for (;;)
            {
                const int32_t pick = IRootServices::Running()->GetEngineRandom()->Range(0, choices);
                nextActivity = (*workActivities)[pick];
                if (TextIs(nextActivity, kBreak))
                {
                    if (!boostActive && 0.3 - std::min(speedSkill * 0.25, 0.25) > Draw())
                        break;
                }
                else if (TextIs(nextActivity, kWorkAlt))
                {
                    if (Draw() > 0.5)
                        break;
                }
                else
                {
                    nextActivity = nullptr;
                    view->ContinueWork();
                    return;
                }
            }
            view->LeaveActivity(WorkText());
        }
        else if (ActivityIs(kBreak) || ActivityIs(kWorkAlt))
        {
            nextActivity = WorkText();
            view->LeaveActivity(activity);
        }
        else if (ActivityIs(kIdle))
        {
            if (isWorking)
            {
                nextActivity = WorkText();
                view->LeaveActivity(activity);
            }
            else
            {
                director->ReportWorkFinished(this);
                view->ResumeActivity(activity);
            }
        }
    }

    void Character::OnActivityEnded(const mrt::Ref<mrt::String>& activityKey)
    {
        if (!activityKey || !mrt::String::Equals(activityKey, activity))
            return;
        if (!View(false))
            return;
        if (!isWorking)
        {
            GoIdle();
            director->ReportWorkFinished(this);
            return;
        }
        if (!nextActivity || nextActivity->Length() == 0)
            nextActivity = WorkText();
        ApplyNextActivity();
    }

    void Character::ApplyNextActivity()
    {
        mrt::Ref<ICharacterView> view = View(false);
        if (!view)
            return;
        activity = nextActivity;
        nextActivity = nullptr;
        if (ActivityIs(kWork) || ActivityIs(kBreak) || ActivityIs(kWorkAlt))
            view->ShowActivity(activity);
    }

    void Character::GoIdle()
    {
        mrt::Ref<ICharacterView> view = View(false);
        if (!view)
            return;
        activity = mrt::Str(kIdle);
        view->ShowActivity(activity);
    }

    void Character::Arrive()
    {
        mrt::Ref<ICharacterView> view = View(false);
        if (!view)
            return;
        activity = mrt::Str(kIdle);
        arrivalMarker = 1;
        view->PlayArrival();
    }
}
