#pragma once

// VezozEngine.Collider2D and VezozEngine.BoxCollider2D as far as the office
// needs them before the 2D physics arrives: a box of a size and an offset in
// its object's transform that answers whether a world point lies in it.
// They are script components until the engine's 2D colliders exist.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class Collider2D : public MonoBehaviour
    {
        MRT_CLASS(Collider2D, MonoBehaviour)
    public:
        Vector2 get_offset() const { return m_Offset; }
        void set_offset(Vector2 value) { m_Offset = value; }
        virtual bool OverlapPoint(Vector2 point) { (void)point; return false; }

        static void Bind(mrt::ClassBuilder<Collider2D>& c);

    protected:
        Vector2 m_Offset;
    };

    class BoxCollider2D final : public Collider2D
    {
        MRT_CLASS(BoxCollider2D, Collider2D)
    public:
        Vector2 get_size() const { return m_Size; }
        void set_size(Vector2 value) { m_Size = value; }
        bool OverlapPoint(Vector2 point) override;

        static void Bind(mrt::ClassBuilder<BoxCollider2D>& c);

    private:
        Vector2 m_Size = Vector2(1, 1);
    };

    void RegisterPhysics2DClasses(mrt::Assembly& coreModule);
}
