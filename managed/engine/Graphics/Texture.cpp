/*
 * Forwards the properties shared by all texture classes to the engine through internal calls and
 * decides whether a requested format may be used. A constructor calls ValidateFormat first and
 * goes on to native creation only if it returns true; the refusal is logged here, so the caller
 * need not report it again. Enums cross to the engine as plain integers, and structs come back
 * through an out pointer.
 */
#include "managed/engine/Graphics/Texture.h"

#include "managed/engine/Debug.h"
#include "managed/engine/Graphics/GraphicsFormatUtility.h"

// Has to be defined before the InternalCallSlots.h include, which reads it.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    int32_t Texture::get_width() { return GetDataWidth(); }

    // The size cannot be changed through the base class. The setter is virtual, so a subclass that
    // can resize may replace it.
    void Texture::set_width(int32_t) { mrt::Throw<mrt::NotImplementedException>(); }

    int32_t Texture::get_height() { return GetDataHeight(); }

    void Texture::set_height(int32_t) { mrt::Throw<mrt::NotImplementedException>(); }

    bool Texture::get_isReadable() { return icall::Texture::get_isReadable(this); }

    int32_t Texture::GetDataWidth() { return icall::Texture::GetDataWidth(this); }

    int32_t Texture::GetDataHeight() { return icall::Texture::GetDataHeight(this); }

    TextureWrapMode Texture::get_wrapMode() { return static_cast<TextureWrapMode>(icall::Texture::get_wrapMode(this)); }

    // Passes the enumerator's number, so Clamp arrives as 1; the values in the header must stay in
    // step with the engine.
    void Texture::set_wrapMode(TextureWrapMode value) { icall::Texture::set_wrapMode(this, static_cast<int32_t>(value)); }

    void Texture::set_filterMode(FilterMode value) { icall::Texture::set_filterMode(this, static_cast<int32_t>(value)); }

    void Texture::set_anisoLevel(int32_t value) { icall::Texture::set_anisoLevel(this, value); }

    Vector2 Texture::get_texelSize()
    {
        // Zeroed first, so the result is defined even if the call writes nothing.
        Vector2 size{};
        icall::Texture::get_texelSize_Injected(this, &size);
        return size;
    }

    bool Texture::ValidateFormat(RenderTextureFormat format)
    {
        if (SystemInfo::SupportsRenderTextureFormat(format))
            return true;
        Debug::LogError(mrt::Format(TextureMessages::kRenderTextureFormatNotSupported, mrt::BoxValue(format)), mrt::Ref<Object>(this));
        return false;
    }

    // Three outcomes share two return values. A supported format returns true silently, an
    // unsupported compressed one returns true with a warning, and any other returns false with an
    // error. With DXT5 and RGB24 both switched off, DXT5 still gets a texture and RGB24 does not.
    bool Texture::ValidateFormat(TextureFormat format)
    {
        if (SystemInfo::SupportsTextureFormat(format))
            return true;
        // The engine decompresses what the device cannot sample.
        if (Experimental::Rendering::GraphicsFormatUtility::IsCompressedTextureFormat(format))
        {
            Debug::LogWarning(mrt::Format(TextureMessages::kCompressedFormatNotSupported, mrt::BoxValue(format)), mrt::Ref<Object>(this));
            return true;
        }
        Debug::LogError(mrt::Format(TextureMessages::kTextureFormatNotSupported, mrt::BoxValue(format)), mrt::Ref<Object>(this));
        return false;
    }

    // Support depends on the pair: the same format can pass for one usage and fail for another, so
    // the message names both.
    bool Texture::ValidateFormat(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage)
    {
        if (SystemInfo::IsFormatSupported(format, usage))
            return true;
        Debug::LogError(mrt::Format(TextureMessages::kGraphicsFormatNotSupported, mrt::BoxValue(format), mrt::BoxValue(usage)),
                        mrt::Ref<Object>(this));
        return false;
    }

    // Only builds the exception; the caller throws it. The name comes from the argument, not from
    // this object, and the argument must not be null.
    mrt::Ref<VezozException> Texture::CreateNonReadableException(mrt::Ref<Texture> texture)
    {
        return mrt::New<VezozException>(mrt::Format(TextureMessages::kNotReadable, texture->get_name()));
    }

    // The strings are the registered names and are independent of the C++ identifiers, so a rename
    // has to touch both. An overloaded method such as ValidateFormat would need a cast to pick one
    // overload.
    void Texture::Bind(mrt::ClassBuilder<Texture>& c)
    {
        c.Method("get_width", &Texture::get_width);
        c.Method("set_width", &Texture::set_width);
        c.Method("get_height", &Texture::get_height);
        c.Method("set_height", &Texture::set_height);
        c.Method("get_isReadable", &Texture::get_isReadable);
        c.Method("get_wrapMode", &Texture::get_wrapMode);
        c.Method("set_wrapMode", &Texture::set_wrapMode);
        c.Method("set_filterMode", &Texture::set_filterMode);
        c.Method("set_anisoLevel", &Texture::set_anisoLevel);
        c.Method("get_texelSize", &Texture::get_texelSize);
    }

    void RegisterTextureClasses(mrt::Assembly& coreModule)
    {
        // Enumerators are registered one by one, so a value added to the enum in the header also
        // needs a line here.
        coreModule.Register<TextureWrapMode>("VezozEngine", "TextureWrapMode")
            .Value("Repeat", TextureWrapMode::Repeat)
            .Value("Clamp", TextureWrapMode::Clamp)
            .Value("Mirror", TextureWrapMode::Mirror)
            .Value("MirrorOnce", TextureWrapMode::MirrorOnce);
        coreModule.Register<FilterMode>("VezozEngine", "FilterMode")
            .Value("Point", FilterMode::Point)
            .Value("Bilinear", FilterMode::Bilinear)
            .Value("Trilinear", FilterMode::Trilinear);
        coreModule.Register<Texture>("VezozEngine", "Texture");
    }
}
