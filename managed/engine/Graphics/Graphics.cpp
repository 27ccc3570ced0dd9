/*
 * Forwards blits and GUI texture draws to the engine, after making sure the instancing limit has
 * been fetched. That limit sits in a function-local static shared by all callers, and each drawing
 * method touches it first, as a managed static constructor would run before the first use of its
 * class.
 */
#include "managed/engine/Graphics/Graphics.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Graphics.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    int32_t Graphics::kMaxDrawMeshInstanceCount()
    {
        // The class's static initialisation: asked on first use, then kept.
        static const int32_t s_Count = icall::Graphics::Internal_GetMaxDrawMeshInstanceCount();
        // C++ initialises the local static once even when threads race here; if the internal call
        // throws, the next caller tries again.
        return s_Count;
    }

    void Graphics::Blit(mrt::Ref<Texture> source, mrt::Ref<RenderTexture> dest)
    {
        // The result is dropped on purpose: the call is made only to run the one-time
        // initialisation ahead of the blit.
        kMaxDrawMeshInstanceCount();
        icall::Graphics::Blit2(source.Get(), dest.Get());
    }

    void Graphics::Blit(mrt::Ref<Texture> source, mrt::Ref<RenderTexture> dest, mrt::Ref<Material> mat, int32_t pass)
    {
        kMaxDrawMeshInstanceCount();
        // A pass of -1, which the three-argument overload supplies, goes through unchanged.
        icall::Graphics::Internal_BlitMaterial(source.Get(), dest.Get(), mat.Get(), pass, true);
    }

    void Graphics::Internal_DrawTexture(Internal_DrawTextureArguments& args)
    {
        kMaxDrawMeshInstanceCount();
        // args is a reference, so whatever the engine writes lands in the caller's own record.
        icall::Graphics::Internal_DrawTexture(&args);
    }

    // Registers the value fields; the two borrowed pointers, texture and mat, are not among them.
    void Internal_DrawTextureArguments::Bind(mrt::ClassBuilder<Internal_DrawTextureArguments>& c)
    {
        c.Field("screenRect", &Internal_DrawTextureArguments::screenRect);
        c.Field("sourceRect", &Internal_DrawTextureArguments::sourceRect);
        c.Field("leftBorder", &Internal_DrawTextureArguments::leftBorder);
        c.Field("rightBorder", &Internal_DrawTextureArguments::rightBorder);
        c.Field("topBorder", &Internal_DrawTextureArguments::topBorder);
        c.Field("bottomBorder", &Internal_DrawTextureArguments::bottomBorder);
        c.Field("color", &Internal_DrawTextureArguments::color);
        c.Field("borderWidths", &Internal_DrawTextureArguments::borderWidths);
        c.Field("cornerRadiuses", &Internal_DrawTextureArguments::cornerRadiuses);
        c.Field("pass", &Internal_DrawTextureArguments::pass);
    }

    void Graphics::Bind(mrt::ClassBuilder<Graphics>& c)
    {
        c.Method("Internal_DrawTexture", &Graphics::Internal_DrawTexture);
    }

    void RegisterGraphicsClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Internal_DrawTextureArguments>("VezozEngine", "Internal_DrawTextureArguments");
        coreModule.Register<Graphics>("VezozEngine", "Graphics");
    }
}
