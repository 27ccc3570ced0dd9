/*
 * Exposes PNG encoding and image loading to scripts and ties them to the engine's module
 * lifecycle. RegisterImageConversionModule hands over the callbacks; Initialize then registers the
 * script calls once, guarded by s_Initialized, until Cleanup resets it. The two script entry
 * points copy byte arrays between managed and native memory and leave the image work to
 * EncodeTexture2D and the global LoadImage.
 */
#include "Modules/ImageConversion/ImageConversionModule.h"

#include <atomic>
#include <cstring>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/ImageConversion.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    std::atomic<bool> s_Initialized{false};
    // The module list reads each descriptor as its component requirements:
    // this module has none.
    ModuleComponentRequirements s_Descriptor = {};

    bool IsDXTFormat(int32_t format) { return format >= 10 && format <= 12; }

    void RegisterBindings()
    {
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ImageConversion.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
    }

    void Registered() {}
    void Initialize()
    {
        // exchange sets the flag and returns the old value in one step, so of two simultaneous
        // calls only one registers the bindings.
        if (s_Initialized.exchange(true))
            return;
        RegisterBindings();
    }
    void Cleanup() { s_Initialized.store(false); }
}

mrt::Ref<mrt::Array<uint8_t>> ImageConversionBindings::EncodeToPNG(mrt::Object* managedTexture)
{
    Texture2D* texture = ScriptingBindingArgument<Texture2D>(managedTexture);
    if (texture == nullptr)
        return nullptr;
    if (!texture->IsReadable())
        RaiseScriptingException(CreateArgumentException<const char*>(
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
            "readable in the Texture Import Settings.",
            texture->GetName()));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeTexture2D(*texture, bytes, kTextureEncodePNG, 0))
        return nullptr;
    mrt::Ref<mrt::Array<uint8_t>> result = mrt::Array<uint8_t>::New((int32_t)bytes.size());
    if (!bytes.empty())
        std::memcpy(result->begin(), bytes.data(), bytes.size());
    return result;
}

// Null or empty data is not an error here: it reaches the loader as a null pointer, and the
// texture becomes the placeholder.
bool ImageConversionBindings::LoadImage(mrt::Object* managedTexture, mrt::Array<uint8_t>* data, bool markNonReadable)
{
    Texture2D* texture = ScriptingBindingRequiredArgument<Texture2D>(managedTexture, "tex");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (data != nullptr && data->Length() > 0)
    {
        bytes.resize_uninitialized((size_t)data->Length());
        std::memcpy(bytes.data(), data->begin(), bytes.size());
    }
    // Read before loading, because the load can give the texture another format.
    const int32_t compression = IsDXTFormat(texture->GetTextureFormat()) ? 2 : 0;
    // The leading :: is needed, as a plain LoadImage would name this member.
    return ::LoadImage(*texture, bytes.empty() ? nullptr : bytes.data(), bytes.size(), compression, markNonReadable);
}

void RegisterImageConversionModule()
{
    // The descriptor's address identifies the module, so a second call adds nothing.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    RegisterModuleLifecycle(&s_Descriptor, &Registered, &Initialize, &Cleanup);
}

bool IsImageConversionModuleInitialized()
{
    return s_Initialized.load();
}
