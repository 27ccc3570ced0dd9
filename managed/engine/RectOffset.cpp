/*
 * Wraps a native block of four side offsets: the default constructor creates it, the accessors
 * pass the object to internal calls, and the finalizer frees the block if this object owns it.
 * Ownership is read from m_SourceStyle: null means owner, anything else means that the block is
 * borrowed from that object.
 */
#include "managed/engine/RectOffset.h"

#include "managed/engine/SharedInternals/VezozString.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/RectOffset.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // m_SourceStyle stays null, which marks the new block as owned.
    RectOffset::RectOffset() : m_Ptr(icall::RectOffset::InternalCreate()) {}

    RectOffset::~RectOffset()
    {
        // A borrowed block belongs to the source style, and freeing it here would leave that
        // object with a dangling pointer. The test looks at m_SourceStyle alone, so an offset
        // built around a pointer with a null style counts as the owner.
        if (!m_SourceStyle)
        {
            // A finalizer lets nothing escape.
            try
            {
                Destroy();
            }
            catch (...)
            {
            }
        }
    }

    void RectOffset::Destroy()
    {
        if (m_Ptr != nullptr)
        {
            icall::RectOffset::InternalDestroy(m_Ptr);
            // Without this a second Destroy, such as the finalizer's after an earlier explicit
            // one, would free the block again.
            m_Ptr = nullptr;
        }
    }

    // Passes the object and not m_Ptr; the native side finds the block through the object's first
    // field.
    int32_t RectOffset::get_left() { return icall::RectOffset::get_left(this); }
    int32_t RectOffset::get_right() { return icall::RectOffset::get_right(this); }
    int32_t RectOffset::get_top() { return icall::RectOffset::get_top(this); }
    int32_t RectOffset::get_bottom() { return icall::RectOffset::get_bottom(this); }
    void RectOffset::set_left(int32_t value) { icall::RectOffset::set_left(this, value); }
    void RectOffset::set_right(int32_t value) { icall::RectOffset::set_right(this, value); }
    void RectOffset::set_top(int32_t value) { icall::RectOffset::set_top(this, value); }
    void RectOffset::set_bottom(int32_t value) { icall::RectOffset::set_bottom(this, value); }
    int32_t RectOffset::get_horizontal() { return icall::RectOffset::get_horizontal(this); }
    int32_t RectOffset::get_vertical() { return icall::RectOffset::get_vertical(this); }

    Rect RectOffset::Remove(Rect rect)
    {
        // rect is this method's own copy, so handing out its address cannot change the caller's
        // value. result starts as zero and is therefore defined before the call fills it.
        Rect result = Rect::get_zero();
        icall::RectOffset::Remove_Injected(this, &rect, &result);
        return result;
    }

    mrt::Ref<mrt::String> RectOffset::ToString() const
    {
        // The getters are not declared const, so a const method needs the cast to call them.
        RectOffset* self = const_cast<RectOffset*>(this);
        const int32_t left = self->get_left();
        const int32_t right = self->get_right();
        const int32_t top = self->get_top();
        const int32_t bottom = self->get_bottom();
        // Left 1, right 2, top 3 and bottom 4 give "RectOffset (l:1 r:2 t:3 b:4)".
        return VezozString::Format(u"RectOffset (l:{0} r:{1} t:{2} b:{3})", {left, right, top, bottom});
    }

    void RectOffset::Bind(mrt::ClassBuilder<RectOffset>& c)
    {
        c.Field("m_Ptr", &RectOffset::m_Ptr).Private();
        c.Field("m_SourceStyle", &RectOffset::m_SourceStyle).Private();
        c.Method("get_left", &RectOffset::get_left);
        c.Method("get_right", &RectOffset::get_right);
        c.Method("get_top", &RectOffset::get_top);
        c.Method("get_bottom", &RectOffset::get_bottom);
        c.Method("set_left", &RectOffset::set_left, {"value"});
        c.Method("set_right", &RectOffset::set_right, {"value"});
        c.Method("set_top", &RectOffset::set_top, {"value"});
        c.Method("set_bottom", &RectOffset::set_bottom, {"value"});
        c.Method("get_horizontal", &RectOffset::get_horizontal);
        c.Method("get_vertical", &RectOffset::get_vertical);
    }

    void RegisterRectOffsetClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<RectOffset>("VezozEngine", "RectOffset");
    }
}
