/*
 * Supplies what the layout groups share: collecting the children that take part, storing the
 * totals per axis, placing a child along an axis and asking for rebuilds. A pass starts with
 * CalculateLayoutInputHorizontal, which refills the child list and clears the tracker; the placing
 * methods then record each child they drive. SetDirty marks the group at once, or through a small
 * coroutine when a layout rebuild is already running.
 */
#include "managed/ui/Layout/LayoutGroup.h"

#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    namespace
    {
        using ComponentList = mrt::List<mrt::Ref<Component>>;

        // Left out only when every ignorer on the child asks to be; disabled
        // ignorers are asked too.
        bool TakesPartInLayout(RectTransform& child, const mrt::Ref<ComponentList>& components)
        {
            // One pooled list serves all children in turn, so the components of the previous child
            // have to go first.
            components->Clear();
            child.get_gameObject()->GetComponents<Component>(components);
            bool sawIgnorer = false;
            for (int32_t i = 0; i < components->Count(); ++i)
            {
                auto* ignorer = dynamic_cast<ILayoutIgnorer*>((*components)[i].Get());
                if (ignorer == nullptr)
                    continue;
                sawIgnorer = true;
                if (!ignorer->get_ignoreLayout())
                    return true;
            }
            // Reached only if no ignorer declined: with none on the child it takes part, otherwise
            // they all asked to be left out.
            return !sawIgnorer;
        }
    }

    LayoutGroup::LayoutGroup() : m_RectChildren(mrt::New<mrt::List<mrt::Ref<RectTransform>>>())
    {
        // GetStartOffset reads the padding without a null check and relies on this default.
        if (!m_Padding)
            m_Padding = mrt::New<RectOffset>();
    }

    mrt::Ref<RectTransform> LayoutGroup::get_rectTransform()
    {
        if (!Alive(m_Rect))
            m_Rect = GetComponent<RectTransform>();
        return m_Rect;
    }

    // Overrides in derived groups need to call this before they measure, since nothing else here
    // fills the child list.
    void LayoutGroup::CalculateLayoutInputHorizontal()
    {
        m_RectChildren->Clear();
        const mrt::Ref<ComponentList> toIgnoreList = ListPool<mrt::Ref<Component>>::Get();
        const mrt::Ref<RectTransform> own = get_rectTransform();
        // The count is read again at every step.
        for (int32_t i = 0; i < own->get_childCount(); ++i)
        {
            mrt::Ref<RectTransform> rect = mrt::As<RectTransform>(own->GetChild(i));
            // Children without a RectTransform and inactive ones are skipped before their
            // components are looked up.
            if (!Alive(rect) || !rect->get_gameObject()->get_activeInHierarchy())
                continue;
            if (TakesPartInLayout(*rect, toIgnoreList))
                m_RectChildren->Add(rect);
        }
        ListPool<mrt::Ref<Component>>::Release(toIgnoreList);
        // Done here, ahead of both placing steps, so that neither wipes out what the other has
        // recorded.
        m_Tracker.Clear();
    }

    // Reads the alignment as a cell in a 3 by 3 grid, the remainder being the column and the
    // quotient the row. Value 5 gives 5 % 3 = 2, so 1.0 across, and 5 / 3 = 1, so 0.5 down.
    float LayoutGroup::GetAlignmentOnAxis(int32_t axis) const
    {
        const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
        if (axis == 0)
            return static_cast<float>(alignment % 3) * 0.5f;
        return static_cast<float>(alignment / 3) * 0.5f;
    }

    float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
    {
        const float padding = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
        const float requiredSpace = requiredSpaceWithoutPadding + padding;
        const Rect rect = get_rectTransform()->get_rect();
        const float availableSpace = axis == 0 ? rect.get_width() : rect.get_height();
        const float surplusSpace = availableSpace - requiredSpace;
        const float alignmentOnAxis = GetAlignmentOnAxis(axis);
        const float leading = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
        // With a width of 300, content of 180 and padding of 10 left and 20 right, the surplus is
        // 90; centred, the content starts at 10 + 45 = 55. A negative surplus moves the start the
        // other way, so centred content that is too long spills over on both sides.
        return leading + surplusSpace * alignmentOnAxis;
    }

    void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
    {
        m_TotalMinSize[axis] = totalMin;
        m_TotalPreferredSize[axis] = totalPreferred;
        m_TotalFlexibleSize[axis] = totalFlexible;
    }

    void LayoutGroup::SetChildAlongAxis(const mrt::Ref<RectTransform>& rect, int32_t axis, float pos)
    {
        if (!rect)
            return;
        m_Tracker.Add(mrt::RefTo(this), rect, axis == 0 ? 0x0F02 : 0x0F04);
        // Keeps the child's own size, read before the next call moves the anchors to the parent's
        // edge.
        const float size = rect->get_sizeDelta()[axis];
        rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Left : RectTransform::Top, pos, size);
    }

    void LayoutGroup::SetChildAlongAxis(const mrt::Ref<RectTransform>& rect, int32_t axis, float pos, float size)
    {
        if (!rect)
            return;
        m_Tracker.Add(mrt::RefTo(this), rect, axis == 0 ? 0x1F02 : 0x2F04);
        // Axis 1 counts down from the top: pos 30 and size 40 cover 30 to 70 below the parent's
        // upper edge.
        rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Left : RectTransform::Top, pos, size);
    }

    bool LayoutGroup::get_isRootLayoutGroup()
    {
        const mrt::Ref<Transform> parent = get_transform()->get_parent();
        if (!Alive(parent))
            return true;
        const mrt::Ref<ComponentList> components = ListPool<mrt::Ref<Component>>::Get();
        parent->get_gameObject()->GetComponents<Component>(components);
        bool hasGroup = false;
        // Looks one level up only and counts disabled groups as well; the loop ends at the first
        // match, and the list still goes back to the pool.
        for (int32_t i = 0; i < components->Count() && !hasGroup; ++i)
            hasGroup = dynamic_cast<ILayoutGroup*>((*components)[i].Get()) != nullptr;
        ListPool<mrt::Ref<Component>>::Release(components);
        return !hasGroup;
    }

    void LayoutGroup::OnEnable()
    {
        UIBehaviour::OnEnable();
        SetDirty();
    }

    void LayoutGroup::OnDisable()
    {
        m_Tracker.Clear();
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        UIBehaviour::OnDisable();
    }

    void LayoutGroup::OnRectTransformDimensionsChange()
    {
        UIBehaviour::OnRectTransformDimensionsChange();
        // A nested group stays quiet here, because the group on its parent lays it out.
        if (get_isRootLayoutGroup())
            SetDirty();
    }

    void LayoutGroup::SetDirty()
    {
        if (!IsActive())
            return;
        if (!CanvasUpdateRegistry::IsRebuildingLayout())
            LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        else
            StartCoroutine(DelayedSetDirty(get_rectTransform()));
    }

    mrt::Ref<mrt::IEnumerator> LayoutGroup::DelayedSetDirty(const mrt::Ref<RectTransform>& rectTransform)
    {
        return mrt::New<LayoutGroupDelayedSetDirty>(rectTransform);
    }

    bool LayoutGroupDelayedSetDirty::MoveNext()
    {
        switch (m_State)
        {
        // The first step only yields, as StartCoroutine runs it at once, still inside the rebuild.
        // The next step marks the rectangle and sets the state to -1, after which each further
        // call returns false.
        case 0:
            m_State = 1;
            return true;
        case 1:
            m_State = -1;
            LayoutRebuilder::MarkLayoutForRebuild(m_RectTransform);
            return false;
        default:
            return false;
        }
    }

    void LayoutGroupDelayedSetDirty::Reset() { mrt::Throw<mrt::NotSupportedException>(); }

    void LayoutGroup::Bind(mrt::ClassBuilder<LayoutGroup>& c)
    {
        c.Attr<ExecuteAlways>();
        c.Attr<DisallowMultipleComponent>();
        c.Field("m_Padding", &LayoutGroup::m_Padding).Protected().Attr<SerializeField>();
        c.Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment).Protected().Attr<SerializeField>();
        // Bound by name so that the engine can call it when children are added, removed or
        // reordered.
        c.Method("OnTransformChildrenChanged", &LayoutGroup::OnTransformChildrenChanged);
    }
}
