/*
 * Creates 2D textures and moves pixels between managed arrays and the engine. Each New overload
 * ends in the six-argument one, which validates the format, translates it, gathers the creation
 * flags and asks the engine for the native texture. Pixel access has two layers: the public
 * methods call ThrowUnlessReadable and then an Impl method that forwards to the engine, while
 * SetPixels32 and GetPixels32 go to the engine with no managed check. Calling an Impl method
 * directly therefore skips the readability test.
 */
#include "managed/engine/Graphics/Texture2D.h"

#include "managed/engine/Graphics/GraphicsFormatUtility.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture2D.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

#include <cstring>

namespace VezozEngine
{
    namespace
    {
        // An engine-made Color32 array as a typed one; made by class before the
        // typed view was known, it is copied.
        mrt::Ref<mrt::Array<Color32>> Color32ArrayOf(const mrt::Ref<mrt::ArrayBase>& array)
        {
            // Null is a valid answer from the engine, for instance for a bad mip level, and is
            // passed on rather than treated as a cast failure.
            if (!array)
                return nullptr;
            // The usual quick way out: the engine's own array is returned without copying.
            if (mrt::Ref<mrt::Array<Color32>> typed = mrt::As<mrt::Array<Color32>>(array))
                return typed;
            // Guards the memcpy below, which is only valid if the elements really are Color32. Any
            // other element class throws an invalid cast.
            if (array->GetClass()->ElementClass() != mrt::TypeOf<Color32>::Get())
                mrt::ThrowInvalidCast(array.Get(), typeid(mrt::Array<Color32>));
            mrt::Ref<mrt::Array<Color32>> copy = mrt::Array<Color32>::New(array->Length());
            // An empty array skips the copy, so its data pointer is never used.
            if (array->Length() > 0)
                std::memcpy(copy->begin(), array->Data(), sizeof(Color32) * static_cast<size_t>(array->Length()));
            return copy;
        }
    }

    using Experimental::Rendering::GraphicsFormat;
    using Experimental::Rendering::GraphicsFormatUtility;
    using Experimental::Rendering::TextureCreationFlags;

    // Defaults to RGBA32 with a mip chain and sRGB storage, so a 4x4 texture gets levels of 4, 2
    // and 1 texels a side.
    mrt::Ref<Texture2D> Texture2D::New(int32_t width, int32_t height)
    {
        return New(width, height, TextureFormat::RGBA32, true, false, 0);
    }

    mrt::Ref<Texture2D> Texture2D::New(int32_t width, int32_t height, TextureFormat format, bool mipChain)
    {
        return New(width, height, format, mipChain, false, 0);
    }

    // The two kinds of failure look different to the caller. An unsupported format is logged and
    // the peer comes back without a native texture, whereas a creation the engine refuses throws
    // and no peer is returned.
    mrt::Ref<Texture2D> Texture2D::New(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear,
                                       intptr_t nativeTex)
    {
        mrt::Ref<Texture2D> texture = mrt::New<Texture2D>();
        // An unsupported format leaves the peer without a native texture.
        if (!texture->ValidateFormat(format))
            return texture;
        // The parameter says linear but the lookup takes sRGB, hence the negation: linear = false
        // asks for the sRGB variant.
        const GraphicsFormat graphicsFormat = GraphicsFormatUtility::GetGraphicsFormat(format, !linear);
        // Collected as an integer because the scoped enum has no | operator and no enumerator for
        // 0x40. A mip chain alone gives 1, and with a crunch format the result is 0x41.
        int32_t flags = mipChain ? static_cast<int32_t>(TextureCreationFlags::MipChain) : 0;
        if (GraphicsFormatUtility::IsCrunchFormat(format))
            flags |= 0x40;
        Internal_Create(texture, width, height, graphicsFormat, static_cast<TextureCreationFlags>(flags), nativeTex);
        return texture;
    }

    TextureFormat Texture2D::get_format() { return static_cast<TextureFormat>(icall::Texture2D::get_format(this)); }

    mrt::Ref<Texture2D> Texture2D::get_whiteTexture() { return mrt::Cast<Texture2D>(icall::Texture2D::get_whiteTexture()); }

    // Replaces the base version with this class's own internal call. ThrowUnlessReadable reaches
    // it through the virtual, so the check and the property agree.
    bool Texture2D::get_isReadable() { return icall::Texture2D::get_isReadable(this); }

    bool Texture2D::Internal_CreateImpl(mrt::Ref<Texture2D> mono, int32_t width, int32_t height, GraphicsFormat format,
                                        TextureCreationFlags flags, intptr_t nativeTex)
    {
        return icall::Texture2D::Internal_CreateImpl(mono.Get(), width, height, static_cast<int32_t>(format),
                                                     static_cast<int32_t>(flags), nativeTex);
    }

    // Turns the engine's false into an exception, so code after this call can rely on the native
    // texture having been created.
    void Texture2D::Internal_Create(mrt::Ref<Texture2D> mono, int32_t width, int32_t height, GraphicsFormat format,
                                    TextureCreationFlags flags, intptr_t nativeTex)
    {
        if (!Internal_CreateImpl(mono, width, height, format, flags, nativeTex))
            mrt::Throw<VezozException>(mrt::Str(TextureMessages::kCreationFailed));
    }

    void Texture2D::ApplyImpl(bool updateMipmaps, bool makeNoLongerReadable)
    {
        icall::Texture2D::ApplyImpl(this, updateMipmaps, makeNoLongerReadable);
    }

    void Texture2D::SetPixelImpl(int32_t image, int32_t x, int32_t y, Color color)
    {
        icall::Texture2D::SetPixelImpl_Injected(this, image, x, y, &color);
    }

    // Starts from a zeroed colour, so a request the engine only logs, such as image 1 on this kind
    // of texture, still returns a defined value.
    Color Texture2D::GetPixelImpl(int32_t image, int32_t x, int32_t y)
    {
        Color color{};
        icall::Texture2D::GetPixelImpl_Injected(this, image, x, y, &color);
        return color;
    }

    Color Texture2D::GetPixelBilinearImpl(int32_t image, float u, float v)
    {
        Color color{};
        icall::Texture2D::GetPixelBilinearImpl_Injected(this, image, u, v, &color);
        return color;
    }

    void Texture2D::ReadPixelsImpl(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
    {
        icall::Texture2D::ReadPixelsImpl_Injected(this, &source, destX, destY, recalculateMipMaps);
    }

    void Texture2D::SetPixelsImpl(int32_t x, int32_t y, int32_t w, int32_t h, mrt::Ref<mrt::Array<Color>> colors,
                                  int32_t miplevel, int32_t frame)
    {
        icall::Texture2D::SetPixelsImpl(this, x, y, w, h, colors.Get(), miplevel, frame);
    }

    void Texture2D::SetAllPixels32(mrt::Ref<mrt::Array<Color32>> colors, int32_t miplevel)
    {
        icall::Texture2D::SetAllPixels32(this, colors.Get(), miplevel);
    }

    mrt::Ref<mrt::Array<uint8_t>> Texture2D::GetRawTextureData() { return icall::Texture2D::GetRawTextureData(this); }

    // A level outside the chain gives null, not an empty array, so callers must test the result
    // before reading its length.
    mrt::Ref<mrt::Array<Color32>> Texture2D::GetPixels32(int32_t miplevel)
    {
        return Color32ArrayOf(icall::Texture2D::GetPixels32(this, miplevel));
    }

    // Must run before the Impl call it protects: it throws out of the calling method, so the
    // engine is not asked to touch the pixels.
    void Texture2D::ThrowUnlessReadable()
    {
        if (!get_isReadable())
            mrt::Throw(CreateNonReadableException(mrt::Ref<Texture>(this)));
    }

    void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
    {
        ThrowUnlessReadable();
        SetPixelImpl(0, x, y, color);
    }

    // The frame is fixed at 0, and the block is given in texels of the chosen mip level.
    void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, mrt::Ref<mrt::Array<Color>> colors,
                              int32_t miplevel)
    {
        ThrowUnlessReadable();
        SetPixelsImpl(x, y, blockWidth, blockHeight, colors, miplevel, 0);
    }

    // Covers the whole of level 0, so a 4x4 texture takes 16 colours. The size is read before the
    // longer overload makes the readability check.
    void Texture2D::SetPixels(mrt::Ref<mrt::Array<Color>> colors) { SetPixels(0, 0, get_width(), get_height(), colors, 0); }

    Color Texture2D::GetPixel(int32_t x, int32_t y)
    {
        ThrowUnlessReadable();
        return GetPixelImpl(0, x, y);
    }

    Color Texture2D::GetPixelBilinear(float u, float v)
    {
        ThrowUnlessReadable();
        return GetPixelBilinearImpl(0, u, v);
    }

    // Giving up readability also closes this method: after Apply(false, true) the next Apply
    // throws.
    void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
    {
        ThrowUnlessReadable();
        ApplyImpl(updateMipmaps, makeNoLongerReadable);
    }

    // The check concerns this texture, which receives the pixels, not the source they are read
    // from.
    void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
    {
        ThrowUnlessReadable();
        ReadPixelsImpl(source, destX, destY, recalculateMipMaps);
    }

    // Relies on the engine to refuse an unreadable texture. That refusal also arrives as a
    // VezozException with the same wording as the managed one.
    void Texture2D::SetPixels32(mrt::Ref<mrt::Array<Color32>> colors, int32_t miplevel) { SetAllPixels32(colors, miplevel); }

    // Each method listed has a single overload, so its address is unambiguous. SetPixels has two
    // and would need a cast to be named here.
    void Texture2D::Bind(mrt::ClassBuilder<Texture2D>& c)
    {
        c.Method("get_format", &Texture2D::get_format);
        c.Method("get_whiteTexture", &Texture2D::get_whiteTexture);
        c.Method("get_isReadable", &Texture2D::get_isReadable);
        c.Method("GetRawTextureData", &Texture2D::GetRawTextureData);
        c.Method("SetPixel", &Texture2D::SetPixel);
        c.Method("GetPixel", &Texture2D::GetPixel);
        c.Method("GetPixelBilinear", &Texture2D::GetPixelBilinear);
    }

    void RegisterTexture2DClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Texture2D>("VezozEngine", "Texture2D");
    }
}
