// The per-tick update of a staff member: time into work, efficiency,
// boost, vacation and the idle figure's fade.

#include <algorithm>
#include <cmath>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/DirectorSeams.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        // The bubble's single-precision threshold for "recovered".
        const double kRecoveredEfficiency = static_cast<double>(0.99f);
    }

    // All durations in the update steps are in this clock's milliseconds, so dt / 90000.0 is a
    // share of 90 seconds of game time.
    double Character::Now() const
    {
        if (!director)
            mrt::ThrowNullReference();
        return director->GetGameTimeMs();
    }

    // Draws from the running company's generator and throws without a company. The activity pick
    // in ChooseNextActivity uses the engine's generator instead.
    double Character::Draw() const
    {
        mrt::Ref<Company> c = RunningCompany();
        if (!c)
            mrt::ThrowNullReference();
        return c->NextRandom();
    }

    // The registry's flag has the opposite sense, hence the negation: View(false) only finds an
    // existing view, View(true) may create one. Callers must expect null either way.
    mrt::Ref<ICharacterView> Character::View(bool create)
    {
        if (!viewRegistry)
            return nullptr;
        return viewRegistry->FindOrCreateCharacterView(this, !create);
    }

    bool Character::IsFounder() const { return TextIs(id, Company::kFounderId); }

    void Character::SetIdleFigureOpacity(const mrt::Ref<ICharacterView>& view, double opacity)
    {
        if (view)
            view->SetIdleFigureOpacity(opacity);
    }

    namespace
    {
        // The passes of staff updates under way, and whether one of them
        // asked for the vacation hint.
        int32_t s_UpdatePasses = 0;
        bool s_VacationHintAsked = false;
    }

    // Passes can nest: only the step from 0 to 1 clears the flag, so an inner pass does not make
    // the hint be asked for again.
    Character::UpdatePass::UpdatePass()
    {
        if (s_UpdatePasses++ == 0)
            s_VacationHintAsked = false;
    }

    Character::UpdatePass::~UpdatePass() { --s_UpdatePasses; }

    // Settles efficiency first, then the step for the current state, then boost and the figure's
    // fade. The state step may change the state, and the later parts already see the new one.
    void Character::Update()
    {
        const double now = Now();
        // The first update only sets the starting point: dt is 0 and no work or wear is counted.
        if (!lastUpdateTime.HasValue())
            lastUpdateTime = now;
        const double dt = now - lastUpdateTime.Value();

        // Whether he is the founder, who takes no vacation, is asked last:
        // most ticks no vacation is due. A member without a condition record
        // still fails, in the branch instead of at the question.
        if (!boostActive && (!condition || condition->vacationDueTime < now) && !IsFounder())
        {
            condition->needsVacation = true;
            // An overdue vacation wears efficiency down by 0.01 per 900 ms; otherwise it recovers
            // at the same rate, during a boost as well.
            AdjustEfficiency(-dt / 90000.0);
            // The hint keeps its own shown-once rule.
            // One text for every ask: the hints find its record again at once.
            static const mrt::Ref<mrt::String> s_VacationHintId = mrt::Str(std::u16string_view(kVacationHintId));
            // Within a pass only the first overdue member asks for the hint. Outside a pass each
            // update asks, since the flag is neither heeded nor set.
            if (s_UpdatePasses == 0 || !s_VacationHintAsked)
            {
                s_VacationHintAsked = s_UpdatePasses > 0;
                if (const mrt::Ref<ITutorialHints> tutorial = IRootServices::Running()->GetTutorial())
                    tutorial->ShowHint(s_VacationHintId, static_cast<double>(0.3f));
            }
        }
        else if (efficiency != 1.0)
            AdjustEfficiency(dt / 90000.0);

        switch (state)
        {
        case StaffState::Idle:
        {
            // The order is the priority: an unfinished stage comes before an engine project, and
            // that before an active contract. With none of them the member stays idle.
            mrt::Ref<ResearchItem> stage = director->GetCurrentStage();
            if (stage && stage->Progress < 1.0)
            {
                // Stage work already present, for instance from a save, is continued and not
                // prepared anew.
                if (!stageWork)
                {
                    bugFixTime = 0;
                    PrepareStageWork();
                }
                // Passing dt on lets the first step of work happen in this same tick.
                StartWork(StaffState::Developing, dt);
            }
            else if (director->HasEngineProject())
            {
                engineWork = mrt::New<WorkAccumulator>();
                StartWork(StaffState::EngineWork, dt);
            }
            else
            {
                mrt::Ref<ContractWork> contract = director->GetContractWork();
                if (contract && contract->active)
                {
                    contractWork = mrt::New<WorkAccumulator>();
                    StartWork(StaffState::ContractWork, dt);
                }
            }
            break;
        }
        case StaffState::Developing:
            DevelopStep(dt);
            break;
        case StaffState::Researching:
            ResearchStep(dt);
            break;
        case StaffState::EngineWork:
            EngineStep(dt);
            break;
        case StaffState::ContractWork:
            ContractStep(dt);
            break;
        case StaffState::Vacation:
        {
            // This may end the vacation by setting the state to Idle, in which case the fade back
            // to full opacity further down already runs this tick.
            VacationStep(dt);
            if (ActivityIs(kIdle))
                if (mrt::Ref<ICharacterView> view = View(false))
                {
                    const double opacity = view->GetIdleFigureOpacity();
                    // Fades to half opacity, which takes 1500 ms from full, and never below it.
                    if (opacity > 0.5)
                        SetIdleFigureOpacity(view, std::max(opacity - dt / 3000.0, 0.5));
                }
            break;
        }
        default:
            break;
        }

        BoostStep(dt);

        if (state != StaffState::Vacation && ActivityIs(kIdle))
            if (mrt::Ref<ICharacterView> view = View(true))
            {
                // The first time the figure is handled here it is set to full opacity at once, so
                // only later returns from vacation fade in.
                if (!idleFigureShown)
                {
                    SetIdleFigureOpacity(view, 1.0);
                    idleFigureShown = true;
                }
                const double opacity = view->GetIdleFigureOpacity();
                if (opacity < 1.0)
                    SetIdleFigureOpacity(view, std::min(opacity + dt / 3000.0, 1.0));
            }

        lastUpdateTime = now;
    }

    // The numbered cases run the same steps that Update runs for Developing, EngineWork and
    // ContractWork. Setting isWorking is also what makes ChooseNextActivity send an idle figure to
    // work.
    void Character::StartWork(int32_t newState, double dt)
    {
        state = newState;
        isWorking = true;
        switch (newState)
        {
        case 1:
            DevelopStep(dt);
            break;
        case 3:
            EngineStep(dt);
            break;
        case 4:
            ContractStep(dt);
            break;
        default:
            break;
        }
    }

    // An active boost drains the gauge, a full one lasting 5000 ms, and returns before the growth
    // part. During a break it does not drain; the gauge may then grow as it does without a boost.
    void Character::BoostStep(double dt)
    {
        if (boostActive && !ActivityIs(kBreak))
        {
            const double g = boostGauge - dt / 5000.0;
            if (g > 0)
                boostGauge = g;
            else if (boostLevel.HasValue() && boostLevel.Value() > 0)
            {
                boostLevel = boostLevel.Value() - 1;
                boostGauge = 1.0 - g;
            }
            else
            {
                if (mrt::Ref<ICharacterView> view = View(true))
                    view->SetBoostMarks(false);
                boostLevel = 0;
                boostActive = false;
            }
            return;
        }
        // A level takes 45 seconds to fill, or 90 while idle. Growth stops at boostMaxLevel, and a
        // member whose boostLevel has no value gains nothing.
        if (boostLevel.HasValue() && boostLevel.Value() < boostMaxLevel && boostGauge < 1.0)
        {
            double growth = dt / 45000.0;
            if (state == StaffState::Idle)
                growth *= 0.5;
            boostGauge += growth;
            // What goes beyond a full gauge is dropped: at 0.99 a tick of 900 ms adds 0.02, which
            // raises the level by one and leaves the gauge at 0.
            if (boostGauge >= 1.0)
            {
                boostLevel = boostLevel.Value() + 1;
                boostGauge = 0;
            }
        }
        boostGauge = std::clamp(boostGauge, 0.0, 1.0);
    }

    // The clamp keeps efficiency above zero and lets it reach exactly 1.0, which the comparisons
    // with 1.0 elsewhere rely on. The value is stored before the view checks, so it changes even
    // when no bubble can be updated.
    void Character::AdjustEfficiency(double delta)
    {
        efficiency = std::clamp(efficiency + delta, 0.001, 1.0);
        if (!viewRegistry)
            return;
        // Anything else a registry holds for the member counts as living.
        if (const mrt::Ref<ICharacterView> view = viewRegistry->FindOrCreateCharacterView(this, true))
        {
            if (!view->IsAlive())
                return;
        }
        else if (!viewRegistry->FindOrCreateView(this, true))
            return;
        mrt::Ref<ISymbolBubble> bubble = viewRegistry->GetSymbolBubble(this);
        if (!bubble)
            return;
        // The symbol is read again only after it was set.
        int32_t shown = bubble->GetSymbol();
        if (shown == 4 && efficiency >= 0.5)
        {
            bubble->SetSymbol(0);
            shown = bubble->GetSymbol();
        }
        // Symbols 1 and 5 hold out longer than 4: at 0.6 a 4 has been reset but a 5 stays. The
        // threshold is a widened float slightly above 0.99, so a double of 0.99 does not reach it.
        if ((shown == 1 || shown == 5) && efficiency >= kRecoveredEfficiency)
        {
            bubble->SetSymbol(0);
            shown = bubble->GetSymbol();
        }
        if (efficiency < 0.5 && shown != 1 && shown != 5)
            bubble->SetSymbol(4);
    }

    // Needs a condition record. With isWorking off, the activity cycle brings the figure back to
    // idle, which VacationStep waits for before counting any rest.
    void Character::StartVacation()
    {
        vacationRestTime = 0;
        assignedItem = nullptr;
        state = StaffState::Vacation;
        isWorking = false;
        ClearOutstanding();
        stageWork = nullptr;
        double interval = 216000;
        mrt::Ref<Company> company = RunningCompany();
        // Without the setting, without a company or before year 15, the interval stays at 216
        // seconds of game time.
        if (settings && settings->ShorterVacations && company && company->get_CurrentDate()->year >= 15)
            interval = 80000;
        // The next vacation is counted from the start of this one. The due time now lies ahead, so
        // Update stops wearing efficiency down and lets it recover alongside the rest.
        condition->vacationDueTime = Now() + interval;
        condition->vacationRest = 0;
        condition->needsVacation = false;
        if (mrt::Ref<ISymbolBubble> bubble = GetSymbolBubble())
            bubble->SetSymbol(5);
    }

    void Character::VacationStep(double dt)
    {
        if (!ActivityIs(kIdle))
            return;
        vacationRestTime += dt;
        // A higher speedSkill rests faster: at 0.5 more than 20 ms must add up. Each call grants
        // at most one portion of 0.001 and drops the surplus time, so one long tick brings no more
        // than a short one.
        if (vacationRestTime * speedSkill > 10.0)
        {
            vacationRestTime = 0;
            condition->vacationRest += 0.001;
            AdjustEfficiency(0.001);
        }
        // Full efficiency alone does not end the vacation; about 300 portions of rest are needed
        // as well.
        if (efficiency == 1.0 && condition->vacationRest >= 0.3)
            state = StaffState::Idle;
    }
}
