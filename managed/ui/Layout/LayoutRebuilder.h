#pragma once

// A rebuild record for one layout root: queued in the canvas update registry
// when something below the root changes, it lays the root's subtree out in
// the Layout stage in four passes (horizontal sizes, horizontal placement,
// vertical sizes, vertical placement). Records come from a pool; two records
// of one root are equal, so a root is queued at most once. Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Layout/ILayoutElement.h"

namespace VezozEngine::UI
{
    class LayoutRebuilder final : public mrt::Object, public ICanvasElement
    {
        MRT_CLASS(LayoutRebuilder, mrt::Object)
    public:
        using ComponentList = mrt::List<mrt::Ref<Component>>;

        // ICanvasElement
        void Rebuild(CanvasUpdate executing) override;
        mrt::Ref<Transform> get_transform() override;
        void LayoutComplete() override;
        void GraphicUpdateComplete() override {}
        bool IsDestroyed() override;

        bool Equals(const mrt::Object* obj) const override;
        int32_t GetHashCode() const override { return m_CachedHash; }
        mrt::Ref<mrt::String> ToString() const override;

        static void MarkLayoutForRebuild(const mrt::Ref<RectTransform>& rect);
        static void ForceRebuildLayoutImmediate(const mrt::Ref<RectTransform>& layoutRoot);
        static void StripDisabledBehavioursFromList(const mrt::Ref<ComponentList>& components);

        // Record pool counts, for tests of the pooling.
        static int32_t PoolCountAll();
        static int32_t PoolCountInactive();
        // Forgets the record pool and unsubscribes the reapply handler, as
        // before the class's first use. Never called by the player.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<LayoutRebuilder>& c);

    private:
        friend class LayoutRebuilderAccess;

        void Initialize(const mrt::Ref<RectTransform>& controller);
        void Clear();
        static void EnsureStatics();
        static void ReapplyDrivenProperties(mrt::Ref<RectTransform> driven);
        static bool ValidController(const mrt::Ref<RectTransform>& layoutRoot, const mrt::Ref<ComponentList>& comps);
        static bool ValidLayoutGroup(const mrt::Ref<RectTransform>& parent, const mrt::Ref<ComponentList>& comps);
        static void MarkLayoutRootForRebuild(const mrt::Ref<RectTransform>& controller);
        static void PerformLayoutControl(const mrt::Ref<RectTransform>& rect, bool horizontal);
        static void PerformLayoutCalculation(const mrt::Ref<RectTransform>& rect, bool horizontal);

        mrt::Ref<RectTransform> m_LayoutRoot;
        int32_t m_CachedHash = 0;
    };
}
