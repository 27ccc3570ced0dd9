/*
 * Gives input modules their shared services: reusable event records, an input source, direction
 * and raycast helpers, and the hover walk. OnEnable finds the event system, which the records are
 * then built with, so it must run before the first record is requested. HandlePointerExitAndEnter
 * relies on FindCommonRoot to limit its events to the part of the hierarchy where the hover
 * changed, and keeps its state in the pointer record, not in the module.
 */
#include "managed/ui/EventSystems/BaseInputModule.h"

#include <cmath>

#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    BaseInputModule::BaseInputModule() = default;
    BaseInputModule::~BaseInputModule() = default;

    mrt::Ref<EventSystem> BaseInputModule::get_eventSystem() const { return m_EventSystem; }

    mrt::Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
    {
        // Created once and handed out again on later calls, so a caller must not keep the record:
        // the next call overwrites its contents.
        if (m_AxisEventData == nullptr)
            m_AxisEventData = mrt::New<AxisEventData>(m_EventSystem);
        m_AxisEventData->Reset();
        m_AxisEventData->set_moveVector(Vector2(x, y));
        m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
        return m_AxisEventData;
    }

    mrt::Ref<BaseEventData> BaseInputModule::GetBaseEventData()
    {
        if (m_BaseEventData == nullptr)
            m_BaseEventData = mrt::New<BaseEventData>(m_EventSystem);
        // Reset on each request, so nothing from the previous event carries over into the next.
        m_BaseEventData->Reset();
        return m_BaseEventData;
    }

    mrt::Ref<BaseInput> BaseInputModule::get_input()
    {
        // Alive and not a plain null test, so a destroyed override falls back to the default
        // source.
        if (Alive(m_InputOverride))
            return m_InputOverride;
        // The search runs once; its result is cached for later calls.
        if (m_DefaultInput == nullptr)
        {
            const mrt::ClassInfo* exact = mrt::TypeOf<BaseInput>::Get();
            const mrt::Ref<mrt::List<mrt::Ref<BaseInput>>> inputs = ListPool<mrt::Ref<BaseInput>>::Get();
            get_gameObject()->GetComponents<BaseInput>(inputs);
            // GetComponents also returns subclasses, so the class is compared exactly and a
            // derived source is skipped.
            for (const mrt::Ref<BaseInput>& candidate : *inputs)
                if (candidate != nullptr && candidate->GetClass() == exact)
                {
                    m_DefaultInput = candidate;
                    break;
                }
            ListPool<mrt::Ref<BaseInput>>::Release(inputs);
            if (m_DefaultInput == nullptr)
                m_DefaultInput = get_gameObject()->AddComponent<BaseInput>();
        }
        return m_DefaultInput;
    }

    void BaseInputModule::OnEnable()
    {
        // Looked up again on each enabling. The event system is then told to refresh its modules,
        // as it is in OnDisable.
        m_EventSystem = GetComponent<EventSystem>();
        if (m_EventSystem != nullptr)
            m_EventSystem->UpdateModules();
    }

    void BaseInputModule::OnDisable()
    {
        if (m_EventSystem != nullptr)
            m_EventSystem->UpdateModules();
    }

    // Takes the first candidate whose object still exists, so the list must already be sorted by
    // priority. With none left, an empty result is returned.
    RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates)
    {
        for (const RaycastResult& candidate : candidates)
            if (Alive(candidate.m_GameObject))
                return candidate;
        return RaycastResult();
    }

    MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
    {
        // Compares squares to avoid a root. With a dead zone of 0.6, (0.5, 0.3) gives 0.34 against
        // 0.36 and yields None, while (0.5, 0.4) gives 0.41 and yields Right.
        if (Vector2(x, y).get_sqrMagnitude() < deadZone * deadZone)
            return MoveDirection::None;
        // A tie goes to the vertical axis: (0.7, 0.7) yields Up.
        if (std::fabs(x) > std::fabs(y))
            return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
        return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
    }

    mrt::Ref<GameObject> BaseInputModule::FindCommonRoot(const mrt::Ref<GameObject>& g1, const mrt::Ref<GameObject>& g2)
    {
        if (!Alive(g1) || !Alive(g2))
            return nullptr;
        // Checks each ancestor of g1, nearest first, against the whole chain of g2, so the first
        // match is the deepest shared object. Both chains start at the objects themselves: if g1
        // is a parent of g2, g1 is returned. Separate hierarchies give null.
        for (mrt::Ref<Transform> t1 = g1->get_transform(); Alive(t1); t1 = t1->get_parent())
            for (mrt::Ref<Transform> t2 = g2->get_transform(); Alive(t2); t2 = t2->get_parent())
                if (SameObject(t1, t2))
                    return t1->get_gameObject();
        return nullptr;
    }

    // For a move from A to B, both children of Panel, A gets exit and B gets enter; Panel and its
    // ancestors stay hovered and get neither.
    void BaseInputModule::HandlePointerExitAndEnter(const mrt::Ref<PointerEventData>& currentPointerData, const mrt::Ref<GameObject>& newEnterTarget)
    {
        const mrt::Ref<BaseEventData> record = currentPointerData;
        mrt::List<mrt::Ref<GameObject>>& hovered = *currentPointerData->hovered;
        // Without a living old or new target there is no path to compare, so everything recorded
        // as hovered gets exit. If only the old target is gone, the walk below enters the new one
        // from scratch.
        if (!Alive(newEnterTarget) || !Alive(currentPointerData->pointerEnter))
        {
            for (int32_t i = 0; i < hovered.Count(); ++i)
                ExecuteEvents::Execute(hovered[i], record, ExecuteEvents::get_pointerExitHandler());
            hovered.Clear();
            if (!Alive(newEnterTarget))
            {
                currentPointerData->pointerEnter = nullptr;
                return;
            }
        }
        if (Alive(currentPointerData->pointerEnter) && SameObject(currentPointerData->pointerEnter, newEnterTarget))
            return;

        const mrt::Ref<GameObject> commonRoot = FindCommonRoot(currentPointerData->pointerEnter, newEnterTarget);
        if (Alive(currentPointerData->pointerEnter))
        {
            for (mrt::Ref<Transform> t = currentPointerData->pointerEnter->get_transform(); Alive(t); t = t->get_parent())
            {
                // Stops below the shared ancestor; with no common root the walk goes on to the top
                // of the hierarchy.
                if (Alive(commonRoot) && SameObject(commonRoot->get_transform(), t))
                    break;
                const mrt::Ref<GameObject> leaving = t->get_gameObject();
                ExecuteEvents::Execute(leaving, record, ExecuteEvents::get_pointerExitHandler());
                hovered.Remove(leaving);
            }
        }

        // Set between the two walks, so exit handlers still see the old target in the record and
        // enter handlers see the new one.
        currentPointerData->pointerEnter = newEnterTarget;
        if (Alive(newEnterTarget))
        {
            // Runs from the target upwards, so children get enter before their parents. The common
            // root is excluded because it is already in hovered.
            for (mrt::Ref<Transform> t = newEnterTarget->get_transform(); Alive(t) && !SameObject(t->get_gameObject(), commonRoot);
                 t = t->get_parent())
            {
                const mrt::Ref<GameObject> entering = t->get_gameObject();
                ExecuteEvents::Execute(entering, record, ExecuteEvents::get_pointerEnterHandler());
                hovered.Add(entering);
            }
        }
    }

    void BaseInputModule::Bind(mrt::ClassBuilder<BaseInputModule>& c)
    {
        // Requires an EventSystem on the same object, which is where OnEnable looks for it.
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<EventSystem>::Get()->GetTypeObject());
        c.Method("get_input", &BaseInputModule::get_input);
        c.Method("ShouldActivateModule", &BaseInputModule::ShouldActivateModule);
        c.Method("IsModuleSupported", &BaseInputModule::IsModuleSupported);
        c.Method("ActivateModule", &BaseInputModule::ActivateModule);
        c.Method("DeactivateModule", &BaseInputModule::DeactivateModule);
        c.Method("UpdateModule", &BaseInputModule::UpdateModule);
    }
}
