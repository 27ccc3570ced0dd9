/*
 * Answers a text asset's content by asking the engine on each call, keeping no copy here. Text
 * passes straight through, while bytes may first need converting to the typed array that callers
 * expect.
 */
#include "managed/engine/Scripting/TextAsset.h"

#include <cstring>

#define MRT_ICALL_LIST "managed/engine/InternalCalls/TextAsset.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    mrt::Ref<mrt::String> TextAsset::get_text() const
    {
        // The accessor is const but the engine call takes a plain pointer, hence the cast.
        return icall::TextAsset::get_text(const_cast<TextAsset*>(this));
    }

    mrt::Ref<mrt::Array<uint8_t>> TextAsset::get_bytes() const
    {
        // The engine makes the array by class; an array of System.Byte made
        // before the C++ view was known is copied into one rather than
        // reinterpreted.
        (void)mrt::TypeOf<mrt::Array<uint8_t>>::Get();
        mrt::Ref<mrt::ArrayBase> made = icall::TextAsset::get_bytes(const_cast<TextAsset*>(this));
        if (!made)
            return nullptr;
        if (mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::As<mrt::Array<uint8_t>>(made))
            return bytes;
        // Only byte elements get past this check, which is what lets the copy below use the
        // element count as its byte count.
        if (made->ElementClass() != mrt::TypeOf<uint8_t>::Get())
            mrt::ThrowInvalidCast(made.Get(), typeid(mrt::Array<uint8_t>));
        mrt::Ref<mrt::Array<uint8_t>> copy = mrt::Array<uint8_t>::New(made->Length());
        // An empty array has no element 0 to take the address of.
        if (made->Length() > 0)
            std::memcpy(copy->ElementAddress(0), made->ElementAddress(0), static_cast<size_t>(made->Length()));
        return copy;
    }

    void TextAsset::Bind(mrt::ClassBuilder<TextAsset>& c)
    {
        c.Method("get_text", &TextAsset::get_text);
        c.Method("get_bytes", &TextAsset::get_bytes);
    }

    void RegisterTextAssetClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<TextAsset>("VezozEngine", "TextAsset");
    }
}
