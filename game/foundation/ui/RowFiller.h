#pragma once

// Fills the rest of a row: a filler element kept as the row's last child,
// as wide as the reference less the item before it and the row's spacing.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Layout/LayoutElement.h"

namespace Game
{
    class RowFiller : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RowFiller, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char* kFillerName = "Row Filler";

        mrt::Ref<VezozEngine::RectTransform> row;
        // Its width is the row's full width.
        mrt::Ref<VezozEngine::RectTransform> reference;
        float spacing = 0.0f;
        mrt::Ref<VezozEngine::RectTransform> lastItem;
        mrt::Ref<VezozEngine::UI::LayoutElement> filler;

        void Awake();
        void UpdateFiller();

        static void Bind(mrt::ClassBuilder<RowFiller>& c);
    };

    void RegisterRowFillerClasses(mrt::Assembly& assembly);
}
