#pragma once

// The base of the components that rewrite the mesh of the graphic beside
// them after it was populated and before it reaches the canvas renderer.
// Enabling, disabling and animating an effect rebuild the graphic.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/IMeshModifier.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    class BaseMeshEffect : public UIBehaviour, public IMeshModifier
    {
        MRT_CLASS(BaseMeshEffect, UIBehaviour)
    public:
        // The graphic on this object, looked up again once it was destroyed.
        mrt::Ref<Graphic> get_graphic();

        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override;

        // The legacy path: the mesh goes through a helper of its own.
        void ModifyMesh(const mrt::Ref<Mesh>& mesh) override;
        void ModifyMesh(VertexHelper& vh) override = 0;

        static void Bind(mrt::ClassBuilder<BaseMeshEffect>& c);

    protected:
        void DirtyGraphic();

    private:
        mrt::Ref<Graphic> m_Graphic;
    };

    // Kept for old sources only; nothing in the package uses them.
    class BaseVertexEffect : public mrt::Object
    {
        MRT_CLASS(BaseVertexEffect, mrt::Object)
    public:
        virtual void ModifyVertices(const mrt::Ref<mrt::List<UIVertex>>& vertices) = 0;
        static void Bind(mrt::ClassBuilder<BaseVertexEffect>& c);
    };

    class IVertexModifier
    {
    public:
        virtual ~IVertexModifier() = default;
        virtual void ModifyVertices(const mrt::Ref<mrt::List<UIVertex>>& verts) = 0;
        static void Bind(mrt::ClassBuilder<IVertexModifier>& c);
    };
}
