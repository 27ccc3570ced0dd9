#pragma once

// A character-shift scrambler with a repeating key. It hides text from a
// casual look only; it protects nothing. The wrap by 255 (not 256) is part of
// the stored format of the preferences scrambled with it.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    class ShiftCipher final : public mrt::Object
    {
        MRT_CLASS(ShiftCipher, mrt::Object)
    public:
        // A null text or key raises NullReferenceException; the empty key
        // gives the text itself.
        static mrt::Ref<mrt::String> Encode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key);
        static mrt::Ref<mrt::String> Decode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& key);
    };
}
