#pragma once

// A UI graphic that takes part in raycasts (an area that receives or blocks
// touches) but draws nothing and never asks its canvas for a rebuild.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/ui/Core/Graphic.h"

namespace Game
{
    class InvisibleGraphic final : public VezozEngine::UI::Graphic
    {
        MRT_CLASS(InvisibleGraphic, VezozEngine::UI::Graphic)
    public:
        void SetVerticesDirty() override {}
        void SetMaterialDirty() override {}
        using Graphic::OnPopulateMesh;
        void OnPopulateMesh(VezozEngine::UI::VertexHelper& vh) override;
    };

    void RegisterInvisibleGraphicClasses(mrt::Assembly& assembly);
}
