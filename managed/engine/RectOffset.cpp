#include "managed/engine/RectOffset.h"

#include "managed/engine/SharedInternals/VezozString.h"

namespace VezozEngine
{
    namespace
    {
        const mrt::InternalCall<void*()> s_InternalCreate("VezozEngine.RectOffset::InternalCreate()");
        const mrt::InternalCall<void(void*)> s_InternalDestroy("VezozEngine.RectOffset::InternalDestroy(System.IntPtr)");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetLeft("VezozEngine.RectOffset::get_left()");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetRight("VezozEngine.RectOffset::get_right()");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetTop("VezozEngine.RectOffset::get_top()");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetBottom("VezozEngine.RectOffset::get_bottom()");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetHorizontal("VezozEngine.RectOffset::get_horizontal()");
        const mrt::InternalCall<int32_t(mrt::Object*)> s_GetVertical("VezozEngine.RectOffset::get_vertical()");
        const mrt::InternalCall<void(mrt::Object*, void*, void*)> s_Remove(
            "VezozEngine.RectOffset::Remove_Injected(VezozEngine.Rect&,VezozEngine.Rect&)");
    }

    RectOffset::RectOffset() : m_Ptr(s_InternalCreate()) {}

    RectOffset::~RectOffset()
    {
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
            s_InternalDestroy(m_Ptr);
            m_Ptr = nullptr;
        }
    }

    int32_t RectOffset::get_left() { return s_GetLeft(this); }
    int32_t RectOffset::get_right() { return s_GetRight(this); }
    int32_t RectOffset::get_top() { return s_GetTop(this); }
    int32_t RectOffset::get_bottom() { return s_GetBottom(this); }
    int32_t RectOffset::get_horizontal() { return s_GetHorizontal(this); }
    int32_t RectOffset::get_vertical() { return s_GetVertical(this); }

    Rect RectOffset::Remove(Rect rect)
    {
        Rect result = Rect::get_zero();
        s_Remove(this, &rect, &result);
        return result;
    }

    mrt::Ref<mrt::String> RectOffset::ToString() const
    {
        RectOffset* self = const_cast<RectOffset*>(this);
        const int32_t left = self->get_left();
        const int32_t right = self->get_right();
        const int32_t top = self->get_top();
        const int32_t bottom = self->get_bottom();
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
        c.Method("get_horizontal", &RectOffset::get_horizontal);
        c.Method("get_vertical", &RectOffset::get_vertical);
    }

    void RegisterRectOffsetClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<RectOffset>("VezozEngine", "RectOffset");
    }
}
