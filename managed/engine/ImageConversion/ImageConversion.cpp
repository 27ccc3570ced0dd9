/*
 * Forwards both conversions straight to the engine's internal calls, unwrapping each reference to
 * a raw pointer; nothing is checked or converted here, so refusals and failures come from the
 * engine.
 */
#include "managed/engine/ImageConversion/ImageConversion.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/ImageConversion.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    mrt::Ref<mrt::Array<uint8_t>> ImageConversion::EncodeToPNG(mrt::Ref<Texture2D> tex)
    {
        return icall::ImageConversion::EncodeToPNG(tex.Get());
    }

    bool ImageConversion::LoadImage(mrt::Ref<Texture2D> tex, mrt::Ref<mrt::Array<uint8_t>> data, bool markNonReadable)
    {
        return icall::ImageConversion::LoadImage(tex.Get(), data.Get(), markNonReadable);
    }
}
