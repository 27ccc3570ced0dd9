#pragma once

// VezozEngine.RectOffset: left, right, top and bottom offsets kept in a small
// native block. An offset made by its constructor owns the block and frees it
// once; one made over another object's block only borrows it and keeps that
// object alive.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine
{
    class RectOffset final : public mrt::Object
    {
        MRT_CLASS(RectOffset, mrt::Object)
    public:
        // Must stay the first field: the native side reads it as the receiver.
        void* m_Ptr = nullptr;
        mrt::Ref<mrt::Object> m_SourceStyle;

        RectOffset();
        RectOffset(mrt::Ref<mrt::Object> sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(std::move(sourceStyle)) {}
        // The finalizer.
        ~RectOffset() override;

        // Every side raises ArgumentNullException ("_vezoz_self") once the block is gone.
        int32_t get_left();
        int32_t get_right();
        int32_t get_top();
        int32_t get_bottom();
        void set_left(int32_t value);
        void set_right(int32_t value);
        void set_top(int32_t value);
        void set_bottom(int32_t value);
        int32_t get_horizontal();
        int32_t get_vertical();
        Rect Remove(Rect rect);
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<RectOffset>& c);

    private:
        friend struct RectOffsetTestAccess;
        void Destroy();
    };

    void RegisterRectOffsetClasses(mrt::Assembly& coreModule);
}
