/*
 * Runs UI input for the first event system in a shared list of enabled ones; the others stay idle
 * in Update. Each frame it ticks its input modules, picks the current one and lets it process
 * input, unless the choice has just changed. Selection changes pass through one guarded method
 * that notifies the old object and then the new one. RaycastAll gathers the hits of the active
 * raycasters and sorts them with RaycastComparer, frontmost first. UpdateModules must have filled
 * the module list before Update can choose from it.
 */
#include "managed/ui/EventSystems/EventSystem.h"

#include <cmath>
#include <limits>
#include <utility>

#include "managed/engine/Debug.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/CanvasUpdates.h"
#include "managed/ui/EventSystems/BaseRaycaster.h"
#include "managed/ui/EventSystems/EventCamera.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"

// Has to be defined before the include below, which takes the list of internal calls from it.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/LayerMask.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::UI
{
    namespace
    {
        using SystemList = mrt::List<mrt::Ref<EventSystem>>;

        // In the order they were enabled; the first is current.
        const mrt::Ref<SystemList>& EventSystems()
        {
            // Made on first use and never deleted, so the list stays usable while other static
            // objects are being destroyed at exit.
            static mrt::Ref<SystemList>* s_EventSystems = new mrt::Ref<SystemList>(mrt::New<SystemList>());
            return *s_EventSystems;
        }

        // Compares instead of subtracting, since a difference can overflow: SortOrderOf may return
        // the smallest int32_t, and taking 1 from that is out of range.
        int32_t CompareInt(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

        // A total order: NaN below every number and equal to NaN.
        int32_t CompareFloat(float a, float b)
        {
            if (a < b)
                return -1;
            if (a > b)
                return 1;
            if (a == b)
                return 0;
            // Reached only when at least one side is NaN, as all three tests above are false then.
            // (NaN, 5) gives -1, (5, NaN) gives 1 and (NaN, NaN) gives 0.
            if (std::isnan(a))
                return std::isnan(b) ? 0 : -1;
            return 1;
        }

        // Destroyed modules count as null, so any two of them are one module.
        bool SameModule(const mrt::Ref<BaseRaycaster>& a, const mrt::Ref<BaseRaycaster>& b)
        {
            // One gone and one alive are different modules; the references themselves are compared
            // only when both are alive.
            const bool aGone = !Alive(a), bGone = !Alive(b);
            return aGone || bGone ? aGone && bGone : a == b;
        }

        mrt::Ref<Camera> CameraOf(const mrt::Ref<BaseRaycaster>& module) { return Alive(module) ? module->get_eventCamera() : nullptr; }
        int32_t SortOrderOf(const mrt::Ref<BaseRaycaster>& module)
        {
            // Without a module the lowest value applies, which puts the hit behind any module of
            // higher priority, because the comparer places larger values first.
            return module ? module->get_sortOrderPriority() : std::numeric_limits<int32_t>::min();
        }
        int32_t RenderOrderOf(const mrt::Ref<BaseRaycaster>& module)
        {
            return module ? module->get_renderOrderPriority() : std::numeric_limits<int32_t>::min();
        }
    }

    EventSystem::EventSystem() : m_SystemInputModules(mrt::New<mrt::List<mrt::Ref<BaseInputModule>>>()) {}

    mrt::Ref<EventSystem> EventSystem::get_current()
    {
        const mrt::Ref<SystemList>& systems = EventSystems();
        return systems->Count() > 0 ? (*systems)[0] : nullptr;
    }

    void EventSystem::set_current(const mrt::Ref<EventSystem>& value)
    {
        const mrt::Ref<SystemList>& systems = EventSystems();
        // A system that is not enabled is not in the list and gives a negative index. The entry is
        // removed before it is inserted, so a system is not listed twice.
        const int32_t index = systems->IndexOf(value);
        if (index >= 0)
        {
            systems->RemoveAt(index);
            systems->Insert(0, value);
        }
    }

    void EventSystem::UpdateModules()
    {
        m_SystemInputModules->Clear();
        GetComponents<BaseInputModule>(m_SystemInputModules);
        // Runs backwards so that RemoveAt shifts only entries already checked. Going forwards, the
        // entry after a removed one would be skipped.
        for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
        {
            const mrt::Ref<BaseInputModule>& module = (*m_SystemInputModules)[i];
            if (!Alive(module) || !module->IsActive())
                m_SystemInputModules->RemoveAt(i);
        }
    }

    mrt::Ref<BaseEventData> EventSystem::get_baseEventDataCache()
    {
        // Made on first need and then reused for every selection that comes without a record of
        // its own.
        if (m_DummyData == nullptr)
            m_DummyData = mrt::New<BaseEventData>(mrt::RefTo(this));
        return m_DummyData;
    }

    void EventSystem::SetSelectedGameObject(const mrt::Ref<GameObject>& selected, const mrt::Ref<BaseEventData>& pointer)
    {
        // Handlers run inside this method and may call it again. Such a nested call is logged and
        // dropped, so a select handler cannot redirect the selection from within.
        if (m_SelectionGuard)
        {
            Debug::LogError(mrt::Format(u"Attempting to select {0} while already selecting an object.", Alive(selected) ? selected->ToString() : nullptr));
            return;
        }
        m_SelectionGuard = true;
        // Selecting the object already selected sends no events. The guard is already set here, so
        // this exit has to release it too.
        if (SameObject(selected, m_CurrentSelected))
        {
            m_SelectionGuard = false;
            return;
        }
        // The order is visible to handlers: during deselect get_currentSelectedGameObject still
        // returns the old object, during select it returns the new one.
        ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
        m_CurrentSelected = selected;
        ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
        m_SelectionGuard = false;
    }

    void EventSystem::SetSelectedGameObject(const mrt::Ref<GameObject>& selected) { SetSelectedGameObject(selected, get_baseEventDataCache()); }

    // Goes from the coarsest key to the finest and stops at the first difference. Most integer
    // keys are passed in reverse so that larger values come first: sorting orders 5 and 2 give
    // CompareInt(2, 5), which is -1, so lhs leads.
    int32_t EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
    {
        // Camera and priorities belong to the module, so hits of one module skip straight to their
        // own keys.
        if (!SameModule(lhs.module, rhs.module))
        {
            const mrt::Ref<Camera> lhsCamera = CameraOf(lhs.module);
            const mrt::Ref<Camera> rhsCamera = CameraOf(rhs.module);
            // Camera depth decides only if both modules have a live camera. Depths 10 and 0 return
            // -1, so the higher depth leads; equal depths fall through to the priorities.
            if (Alive(lhsCamera) && Alive(rhsCamera))
            {
                const float lhsDepth = EventCamera::Depth(lhsCamera);
                const float rhsDepth = EventCamera::Depth(rhsCamera);
                if (lhsDepth != rhsDepth)
                    return lhsDepth < rhsDepth ? 1 : -1;
            }
            const int32_t lhsSortOrder = SortOrderOf(lhs.module), rhsSortOrder = SortOrderOf(rhs.module);
            if (lhsSortOrder != rhsSortOrder)
                return CompareInt(rhsSortOrder, lhsSortOrder);
            const int32_t lhsRenderOrder = RenderOrderOf(lhs.module), rhsRenderOrder = RenderOrderOf(rhs.module);
            if (lhsRenderOrder != rhsRenderOrder)
                return CompareInt(rhsRenderOrder, lhsRenderOrder);
        }
        // The IDs only tell whether the layers differ; their order comes from the layer values
        // looked up for them.
        if (lhs.sortingLayer != rhs.sortingLayer)
            return CompareInt(icall::SortingLayer::GetLayerValueFromID(rhs.sortingLayer), icall::SortingLayer::GetLayerValueFromID(lhs.sortingLayer));
        if (lhs.sortingOrder != rhs.sortingOrder)
            return CompareInt(rhs.sortingOrder, lhs.sortingOrder);
        if (lhs.depth != rhs.depth)
            return CompareInt(rhs.depth, lhs.depth);
        // Distance and index run the other way from the keys above: the smaller one leads, so a
        // hit at 1.5 precedes one at 3.
        if (const int32_t byDistance = CompareFloat(lhs.distance, rhs.distance); byDistance != 0)
            return byDistance;
        return CompareFloat(lhs.index, rhs.index);
    }

    void EventSystem::RaycastAll(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& raycastResults)
    {
        // The caller's vector is emptied first, so hits of an earlier call do not survive, while
        // its capacity can be reused.
        raycastResults.clear();
        const mrt::Ref<mrt::List<mrt::Ref<BaseRaycaster>>>& raycasters = RaycasterManager::GetRaycasters();
        for (int32_t i = 0; i < raycasters->Count(); ++i)
        {
            // Copied, so the raycaster is held for the whole call even if the list changes
            // meanwhile.
            const mrt::Ref<BaseRaycaster> raycaster = (*raycasters)[i];
            if (!Alive(raycaster) || !raycaster->IsActive())
                continue;
            raycaster->Raycast(eventData, raycastResults);
        }
        // Insertion: the order holds for any answers of the comparison and
        // the pass allocates nothing.
        for (size_t i = 1; i < raycastResults.size(); ++i)
        {
            RaycastResult moving = std::move(raycastResults[i]);
            // Larger entries shift up until the gap fits. Distances 3, 1, 2 become 1, 3, 2 and
            // then 1, 2, 3. The strict test below zero keeps equal hits in the order they were
            // reported, and the emptied slot j is never compared.
            size_t j = i;
            for (; j > 0 && RaycastComparer(moving, raycastResults[j - 1]) < 0; --j)
                raycastResults[j] = std::move(raycastResults[j - 1]);
            raycastResults[j] = std::move(moving);
        }
    }

    bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
    {
        return Alive(m_CurrentInputModule) && m_CurrentInputModule->IsPointerOverGameObject(pointerId);
    }

    // Joins at the end, so a system enabled later becomes current only when those before it leave
    // or set_current moves it up.
    void EventSystem::OnEnable() { EventSystems()->Add(mrt::RefTo(this)); }

    void EventSystem::OnDisable()
    {
        // The null test and the Alive test differ on purpose: a destroyed module gets no call, but
        // its reference is still dropped.
        if (m_CurrentInputModule != nullptr)
        {
            if (Alive(m_CurrentInputModule))
                m_CurrentInputModule->DeactivateModule();
            m_CurrentInputModule = nullptr;
        }
        EventSystems()->Remove(mrt::RefTo(this));
    }

    void EventSystem::TickModules()
    {
        // Ticks every live module, not just the current one, so inactive modules can also keep
        // their state up to date.
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
            if (const mrt::Ref<BaseInputModule> module = (*m_SystemInputModules)[i]; Alive(module))
                module->UpdateModule();
    }

    void EventSystem::ChangeEventModule(const mrt::Ref<BaseInputModule>& module)
    {
        if (m_CurrentInputModule == module)
            return;
        // A destroyed module is dropped without a call.
        if (Alive(m_CurrentInputModule))
            m_CurrentInputModule->DeactivateModule();
        if (Alive(module))
            module->ActivateModule();
        // Assigned last: while DeactivateModule and ActivateModule run, get_currentInputModule
        // still returns the previous module.
        m_CurrentInputModule = module;
    }

    void EventSystem::Update()
    {
        if (get_current().Get() != this)
            return;
        // A run whose canvases are not laid out is one nobody looks at or
        // taps: there is no input for the modules to route.
        if (CanvasUpdatesSkipped())
            return;
        TickModules();

        bool changedModule = false;
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            const mrt::Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
            // The first willing module in list order wins. The break also applies when it is
            // already current, so with A before B, a willing A keeps B from being asked, and takes
            // over from B if B was current.
            if (Alive(module) && module->IsModuleSupported() && module->ShouldActivateModule())
            {
                if (m_CurrentInputModule != module)
                {
                    ChangeEventModule(module);
                    changedModule = true;
                }
                break;
            }
        }
        // With no live current module, the first supported one is taken even if it did not ask to
        // be activated. A live current module stays when none is willing.
        if (!Alive(m_CurrentInputModule))
        {
            for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
            {
                const mrt::Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
                if (Alive(module) && module->IsModuleSupported())
                {
                    ChangeEventModule(module);
                    changedModule = true;
                    break;
                }
            }
        }
        // A module that was activated in this pass does not process yet; its first Process comes
        // with a later Update.
        if (!changedModule && Alive(m_CurrentInputModule))
            m_CurrentInputModule->Process();
    }

    mrt::Ref<mrt::String> EventSystem::ToString() const
    {
        const mrt::Ref<mrt::String> selected = Alive(m_CurrentSelected) ? m_CurrentSelected->ToString() : nullptr;
        const mrt::Ref<mrt::String> module = Alive(m_CurrentInputModule) ? m_CurrentInputModule->ToString() : mrt::Str("No module");
        return mrt::Format(u"<b>Selected:</b>{0}\n\n\n{1}", selected, module);
    }

    void EventSystem::Bind(mrt::ClassBuilder<EventSystem>& c)
    {
        c.Attr<AddComponentMenu>(mrt::Str("Event/Event System"));
        // Saved data is matched by field name. The former name lets data stored as m_Selected
        // still load into this field.
        c.Field("m_FirstSelected", &EventSystem::m_FirstSelected)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("m_Selected"));
        c.Field("m_sendNavigationEvents", &EventSystem::m_sendNavigationEvents).Private().Attr<SerializeField>();
        c.Field("m_DragThreshold", &EventSystem::m_DragThreshold).Private().Attr<SerializeField>();
        c.Method("Update", &EventSystem::Update).Attr<CanvasFrameOnlyAttribute>();
        c.Method("OnApplicationFocus", &EventSystem::OnApplicationFocus, {"hasFocus"});
    }
}
