#include "managed/engine/Physics2D/Collider2D.h"

#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Scripting/GameObject.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Collider2D.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    void Collider2D::Bind(mrt::ClassBuilder<Collider2D>& c)
    {
        c.Field("m_Offset", &Collider2D::m_Offset);
        c.Method("OverlapPoint", &Collider2D::OverlapPoint);
    }

    bool BoxCollider2D::OverlapPoint(Vector2 point)
    {
        Matrix4x4 localToWorld = get_transform()->get_localToWorldMatrix();
        return icall::Collider2D::OverlapBoxPoint_Injected(&localToWorld, &m_Offset, &m_Size, &point);
    }

    void BoxCollider2D::Bind(mrt::ClassBuilder<BoxCollider2D>& c) { c.Field("m_Size", &BoxCollider2D::m_Size); }

    void RegisterPhysics2DClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Collider2D>("VezozEngine", "Collider2D");
        coreModule.Register<BoxCollider2D>("VezozEngine", "BoxCollider2D");
    }
}
