/*
 * Marks the neighbouring graphic's vertices dirty whenever the effect is enabled, disabled or
 * animated, and adapts the mesh overload of ModifyMesh to the VertexHelper overload that derived
 * effects supply.
 */
#include "managed/ui/Core/BaseMeshEffect.h"

namespace VezozEngine::UI
{
    mrt::Ref<Graphic> BaseMeshEffect::get_graphic()
    {
        if (!Alive(m_Graphic))
            m_Graphic = GetComponent<Graphic>();
        return m_Graphic;
    }

    void BaseMeshEffect::DirtyGraphic()
    {
        if (Alive(get_graphic()))
            get_graphic()->SetVerticesDirty();
    }

    void BaseMeshEffect::OnEnable()
    {
        UIBehaviour::OnEnable();
        DirtyGraphic();
    }

    void BaseMeshEffect::OnDisable()
    {
        DirtyGraphic();
        UIBehaviour::OnDisable();
    }

    void BaseMeshEffect::OnDidApplyAnimationProperties()
    {
        DirtyGraphic();
        UIBehaviour::OnDidApplyAnimationProperties();
    }

    void BaseMeshEffect::ModifyMesh(const mrt::Ref<Mesh>& mesh)
    {
        const mrt::Ref<VertexHelper> vh = mrt::New<VertexHelper>(mesh);
        // Disposed also when the rewrite throws; the exception goes on.
        struct DisposeOnExit
        {
            VertexHelper* helper;
            ~DisposeOnExit() { helper->Dispose(); }
        } dispose{vh.Get()};
        // The mesh is filled only after the rewrite returns, so an effect that throws skips
        // FillMesh. The guard is declared after vh and therefore disposes the helper before vh
        // lets go of it.
        ModifyMesh(*vh);
        vh->FillMesh(mesh);
    }

    void BaseMeshEffect::Bind(mrt::ClassBuilder<BaseMeshEffect>&) {}
}
