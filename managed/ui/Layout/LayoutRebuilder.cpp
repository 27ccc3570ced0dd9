/*
 * Finds which part of the UI must be laid out after a change and runs that layout. A marked
 * rectangle is traced up to its layout root, a pooled record for that root is offered to the
 * canvas update registry, and the record later lays out the subtree in Rebuild and returns to the
 * pool in LayoutComplete. ForceRebuildLayoutImmediate takes the same record through Rebuild
 * without the queue. The pool and the reapply handler are shared by all records and made on first
 * use, so a path that reaches the pool must have gone through EnsureStatics before.
 */
#include "managed/ui/Layout/LayoutRebuilder.h"

#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    namespace
    {
        using ComponentList = LayoutRebuilder::ComponentList;

        // A pooled component list, given back on every path out.
        struct PooledComponents
        {
            // One list per call, not one shared list: PerformLayoutCalculation visits the children
            // between filling its list and reading it, and each child fills a list of its own.
            mrt::Ref<ComponentList> list = ListPool<mrt::Ref<Component>>::Get();
            ~PooledComponents() { ListPool<mrt::Ref<Component>>::Release(list); }
            ComponentList* operator->() const { return list.Get(); }
        };

        template <class I> mrt::Ref<mrt::Type> TypeObject() { return mrt::TypeOf<I>::Get()->GetTypeObject(); }

        // False for null and for a component that is not a behaviour, unlike
        // StripDisabledBehavioursFromList, which keeps components that are not behaviours.
        bool EnabledBehaviour(Component* component)
        {
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            return behaviour != nullptr && Alive(mrt::RefTo(static_cast<VezozEngine::Object*>(behaviour))) && behaviour->get_isActiveAndEnabled();
        }

        // A parent that is not a rect transform ends the walks.
        mrt::Ref<RectTransform> RectParent(const mrt::Ref<RectTransform>& rect) { return mrt::As<RectTransform>(rect->get_parent()); }

        // A null pool doubles as the sign that EnsureStatics has not run yet.
        struct Statics
        {
            ObjectPool<LayoutRebuilder>* pool = nullptr;
            mrt::Ref<RectTransform::ReapplyDrivenProperties> reapply;
        };
        Statics& TheStatics()
        {
            // Allocated on first use and not deleted at exit, so no static destructor can take it
            // away from code that still runs then.
            static Statics* s_Statics = new Statics();
            return *s_Statics;
        }
    }

    // Gives the pool and the engine's event plain static functions to bind to, while the members
    // they forward to stay private; LayoutRebuilder names this class as a friend for that.
    class LayoutRebuilderAccess
    {
    public:
        static void Clear(mrt::Ref<LayoutRebuilder> record) { record->Clear(); }
        static void Reapply(mrt::Ref<RectTransform> driven) { LayoutRebuilder::ReapplyDrivenProperties(std::move(driven)); }
    };

    void LayoutRebuilder::EnsureStatics()
    {
        Statics& statics = TheStatics();
        if (statics.pool != nullptr)
            return;
        statics.pool = new ObjectPool<LayoutRebuilder>(nullptr, ObjectPool<LayoutRebuilder>::Action::Create(&LayoutRebuilderAccess::Clear));
        // Kept in the statics because ResetForTests needs the same handler to unsubscribe it.
        statics.reapply = RectTransform::ReapplyDrivenProperties::Create(&LayoutRebuilderAccess::Reapply);
        RectTransform::add_reapplyDrivenProperties(statics.reapply);
    }

    void LayoutRebuilder::ResetForTests()
    {
        Statics& statics = TheStatics();
        // Null when EnsureStatics has not run since the start or the last reset. Without the
        // removal, the next EnsureStatics would add a second handler beside the old one.
        if (statics.reapply)
            RectTransform::remove_reapplyDrivenProperties(statics.reapply);
        delete statics.pool;
        statics = Statics();
    }

    int32_t LayoutRebuilder::PoolCountAll()
    {
        EnsureStatics();
        return TheStatics().pool->countAll();
    }

    int32_t LayoutRebuilder::PoolCountInactive()
    {
        EnsureStatics();
        return TheStatics().pool->countInactive();
    }

    void LayoutRebuilder::Initialize(const mrt::Ref<RectTransform>& controller)
    {
        m_LayoutRoot = controller;
        // Copied once, so the record's hash and equality hold still while it is queued, even if
        // the root is destroyed meanwhile.
        m_CachedHash = controller->GetHashCode();
    }

    void LayoutRebuilder::Clear()
    {
        // An idle record must not hold on to the rectangle it last served.
        m_LayoutRoot = nullptr;
        m_CachedHash = 0;
    }

    void LayoutRebuilder::ReapplyDrivenProperties(mrt::Ref<RectTransform> driven) { MarkLayoutForRebuild(driven); }

    mrt::Ref<Transform> LayoutRebuilder::get_transform() { return m_LayoutRoot; }

    bool LayoutRebuilder::IsDestroyed() { return !Alive(m_LayoutRoot); }

    // Compacts the list in place and keeps the order. With enabled A, disabled B and enabled C, A
    // stays at 0, C moves from 2 to 1, kept ends at 2 and one entry is cut from the tail.
    void LayoutRebuilder::StripDisabledBehavioursFromList(const mrt::Ref<ComponentList>& components)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            Component* component = (*components)[i].Get();
            if (auto* behaviour = dynamic_cast<Behaviour*>(component); behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
                continue;
            if (kept != i)
                (*components)[kept] = (*components)[i];
            ++kept;
        }
        while (components->Count() > kept)
            components->RemoveAt(components->Count() - 1);
    }

    // Lays out from exactly the given rectangle, without climbing to enclosing groups as
    // MarkLayoutForRebuild does. The rectangle must not be null, since Initialize asks it for its
    // hash.
    void LayoutRebuilder::ForceRebuildLayoutImmediate(const mrt::Ref<RectTransform>& layoutRoot)
    {
        EnsureStatics();
        const mrt::Ref<LayoutRebuilder> rebuilder = TheStatics().pool->Get();
        rebuilder->Initialize(layoutRoot);
        try
        {
            rebuilder->Rebuild(CanvasUpdate::Layout);
        }
        catch (...)
        {
            // The record goes back before the exception travels on, or the pool would lose it.
            TheStatics().pool->Release(rebuilder);
            throw;
        }
        TheStatics().pool->Release(rebuilder);
    }

    void LayoutRebuilder::Rebuild(CanvasUpdate executing)
    {
        if (executing != CanvasUpdate::Layout)
            return;
        // Every width is known before any height is asked for.
        PerformLayoutCalculation(m_LayoutRoot, true);
        PerformLayoutControl(m_LayoutRoot, true);
        // Comes after the horizontal placement, so an element whose height depends on its width,
        // such as wrapped text, can work from the width just set.
        PerformLayoutCalculation(m_LayoutRoot, false);
        PerformLayoutControl(m_LayoutRoot, false);
    }

    // Works from the top down, because children are placed inside the size their parent has just
    // received. An object with no enabled controller ends the descent, so nothing below it is
    // visited from here.
    void LayoutRebuilder::PerformLayoutControl(const mrt::Ref<RectTransform>& rect, bool horizontal)
    {
        if (!Alive(rect))
            return;
        PooledComponents components;
        rect->GetComponents(TypeObject<ILayoutController>(), components.list);
        StripDisabledBehavioursFromList(components.list);
        if (components->Count() == 0)
            return;
        auto apply = [horizontal](ILayoutController& controller) {
            if (horizontal)
                controller.SetLayoutHorizontal();
            else
                controller.SetLayoutVertical();
        };
        // An object sets its own size before it places its children.
        for (int32_t i = 0; i < components->Count(); ++i)
            if (auto* self = dynamic_cast<ILayoutSelfController*>((*components.list)[i].Get()))
                apply(*self);
        // Self controllers had their turn in the first loop and are skipped here, so none is
        // applied twice.
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            Component* component = (*components.list)[i].Get();
            if (dynamic_cast<ILayoutSelfController*>(component) != nullptr)
                continue;
            if (auto* controller = dynamic_cast<ILayoutController*>(component))
                apply(*controller);
        }
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            PerformLayoutControl(mrt::As<RectTransform>(rect->GetChild(i)), horizontal);
    }

    // Works from the bottom up: the children compute first, so a group can total their fresh
    // values when its own turn comes.
    void LayoutRebuilder::PerformLayoutCalculation(const mrt::Ref<RectTransform>& rect, bool horizontal)
    {
        if (!Alive(rect))
            return;
        PooledComponents components;
        rect->GetComponents(TypeObject<ILayoutElement>(), components.list);
        StripDisabledBehavioursFromList(components.list);
        // A group with no enabled element still lets its children compute.
        if (components->Count() == 0 && !Alive(rect->GetComponent(TypeObject<ILayoutGroup>())))
            return;
        // A child that is not a rect transform arrives as null and returns at the check on top.
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            PerformLayoutCalculation(mrt::As<RectTransform>(rect->GetChild(i)), horizontal);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            auto* element = dynamic_cast<ILayoutElement*>((*components.list)[i].Get());
            if (element == nullptr)
                continue;
            if (horizontal)
                element->CalculateLayoutInputHorizontal();
            else
                element->CalculateLayoutInputVertical();
        }
    }

    // Accepts a controller of either kind, group or self controller. The list is scratch space;
    // the callers read nothing from it.
    bool LayoutRebuilder::ValidController(const mrt::Ref<RectTransform>& layoutRoot, const mrt::Ref<ComponentList>& comps)
    {
        if (!Alive(layoutRoot) || !Alive(layoutRoot->get_gameObject()))
            return false;
        layoutRoot->GetComponents(TypeObject<ILayoutController>(), comps);
        for (int32_t i = 0; i < comps->Count(); ++i)
            if (EnabledBehaviour((*comps)[i].Get()))
                return true;
        return false;
    }

    // Narrower than ValidController: only a group sizes or places its children, so only a group
    // carries the climb further up. A null parent gives false, which ends the climb at the top.
    bool LayoutRebuilder::ValidLayoutGroup(const mrt::Ref<RectTransform>& parent, const mrt::Ref<ComponentList>& comps)
    {
        if (!Alive(parent) || !Alive(parent->get_gameObject()))
            return false;
        parent->GetComponents(TypeObject<ILayoutGroup>(), comps);
        for (int32_t i = 0; i < comps->Count(); ++i)
            if (EnabledBehaviour((*comps)[i].Get()))
                return true;
        return false;
    }

    // With Panel and Row both holding enabled groups, marking a Label inside Row queues Panel. If
    // Row's group is disabled, the climb stops at once and Label is queued only if it has an
    // enabled controller itself.
    void LayoutRebuilder::MarkLayoutForRebuild(const mrt::Ref<RectTransform>& rect)
    {
        if (!Alive(rect) || !Alive(rect->get_gameObject()))
            return;
        EnsureStatics();
        PooledComponents components;
        mrt::Ref<RectTransform> layoutRoot = rect;
        mrt::Ref<RectTransform> parent = RectParent(layoutRoot);
        // The root is the top of the unbroken chain of ancestors with an
        // enabled layout group.
        while (ValidLayoutGroup(parent, components.list))
        {
            layoutRoot = parent;
            parent = RectParent(parent);
        }
        // A root reached by climbing has already shown an enabled group, so only a rectangle that
        // is its own root needs this check.
        if (layoutRoot == rect && !ValidController(layoutRoot, components.list))
            return;
        MarkLayoutRootForRebuild(layoutRoot);
    }

    void LayoutRebuilder::MarkLayoutRootForRebuild(const mrt::Ref<RectTransform>& controller)
    {
        if (!Alive(controller))
            return;
        // Relies on MarkLayoutForRebuild, its caller, having made the pool.
        ObjectPool<LayoutRebuilder>& pool = *TheStatics().pool;
        const mrt::Ref<LayoutRebuilder> rebuilder = pool.Get();
        rebuilder->Initialize(controller);
        // A record the registry turns down, as when its root is already queued, gets no
        // LayoutComplete and has to be given back here.
        if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(mrt::Ref<ICanvasElement>(rebuilder)))
            pool.Release(rebuilder);
    }

    void LayoutRebuilder::LayoutComplete()
    {
        EnsureStatics();
        TheStatics().pool->Release(mrt::RefTo(this));
    }

    // Two records of one root match because both cached the hash of that root.
    bool LayoutRebuilder::Equals(const mrt::Object* obj) const { return obj != nullptr && obj->GetHashCode() == m_CachedHash; }

    mrt::Ref<mrt::String> LayoutRebuilder::ToString() const
    {
        const mrt::Ref<mrt::String> root = m_LayoutRoot ? m_LayoutRoot->ToString() : mrt::Str("");
        return mrt::String::Concat(mrt::Str("Layout of "), root);
    }

    void LayoutRebuilder::Bind(mrt::ClassBuilder<LayoutRebuilder>& c)
    {
        c.Implements<ICanvasElement>();
        c.Method("MarkLayoutForRebuild", &LayoutRebuilder::MarkLayoutForRebuild);
        c.Method("ForceRebuildLayoutImmediate", &LayoutRebuilder::ForceRebuildLayoutImmediate);
    }
}
