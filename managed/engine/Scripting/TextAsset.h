#pragma once

// VezozEngine.TextAsset: the content of a text or binary asset. The state is
// the native asset's; each member asks the engine.

#include <cstdint>

#include "managed/engine/Object.h"

namespace VezozEngine
{
    class TextAsset final : public Object
    {
        MRT_CLASS(TextAsset, Object)
    public:
        // The asset's bytes as text.
        mrt::Ref<mrt::String> get_text() const;
        // A new array with a copy of the asset's bytes.
        mrt::Ref<mrt::Array<uint8_t>> get_bytes() const;
        mrt::Ref<mrt::String> ToString() const override { return get_text(); }

        static void Bind(mrt::ClassBuilder<TextAsset>& c);
    };

    void RegisterTextAssetClasses(mrt::Assembly& coreModule);
}
