// The native side of VezozEngine.Graphics: blits, GUI texture drawing and the
// instance limit scripts are told.

#include "Runtime/Export/Graphics/GraphicsBindings.h"

#include <cstring>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Instances one draw of a mesh may carry, as scripts are told.
    constexpr int32_t kMaxDrawMeshInstanceCount = 1023;
    constexpr int32_t kTexture2DArrayDimension = 5;

    // Both blits fetch the state here on each call. It is created on first need, so they can pass
    // on a reference without testing for null.
    GlobalShaderState& GlobalState()
    {
        GlobalShaderState* state = GlobalShaderState::Get();
        return state != nullptr ? *state : *GlobalShaderState::Create();
    }

    // Every slice of a 2D array source, else its first.
    int32_t BlitSlice(const Texture* source)
    {
        // A null source takes slice 0, as the null test comes before the dimension is read.
        return source != nullptr && source->GetDimension() == kTexture2DArrayDimension ? -1 : 0;
    }

    // The managed record with its two references as they cross: the runtime's
    // object addresses.
    struct ManagedDrawTextureArguments
    {
        // The six 16-byte groups and the pass make 100 bytes. Four bytes of padding align the
        // first reference to 104, and two 8-byte references end the record at 120.
        DrawTextureArguments values;
        mrt::Object* texture;
        mrt::Object* material;
    };
    // Internal_DrawTexture copies this many bytes from and to managed memory, so a field added on
    // one side alone would shift the references.
    static_assert(sizeof(ManagedDrawTextureArguments) == kDrawTextureArgumentsSize);
}

// Checks its input in order and, at the first failure, logs an error and returns with nothing
// drawn. The material test has to precede the pass test, which asks the material for its pass
// count.
void GraphicsScripting::DrawTexture(DrawTextureArguments& arguments, Texture* texture, Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
    {
        ErrorString("DrawGUITexture: material is null");
        return;
    }
    const int32_t passes = material->GetPassCount();
    // With two passes, -1, 0 and 1 are accepted, while -2 and 2 are refused.
    if (arguments.pass < -1 || arguments.pass >= passes)
    {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", arguments.pass,
                                 material->GetName(), passes));
        return;
    }
    GUITextureBorders borders;
    borders.left = arguments.leftBorder;
    borders.right = arguments.rightBorder;
    borders.top = arguments.topBorder;
    borders.bottom = arguments.bottomBorder;
    // The colour crosses as four floats but is drawn as four bytes, so it is converted here and
    // the caller's record keeps the float values.
    DrawGUITexture(arguments.screenRect, texture, arguments.sourceRect, borders, ToColorRGBA32(arguments.color),
                   arguments.borderWidths, arguments.cornerRadiuses, material, arguments.pass);
}

void GraphicsScripting::BlitMaterial(Texture* source, RenderTexture* destination, Material& material, int32_t pass, bool setRT)
{
    // Scale 1 and offset 0 map the whole source. Without setRT the flags are 0, so the blit is not
    // told to set the render target itself.
    BlitWithMaterial(GlobalState(), source, destination, BlitSlice(source), material, pass, setRT ? kBlitSetRenderTarget : 0u,
                     -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void GraphicsScripting::Blit(Texture* source, RenderTexture* destination)
{
    // Without the built-in copy material the blit is dropped silently, before the global state is
    // fetched or created.
    if (GetBlitMaterial(kBlitCopy) == nullptr)
        return;
    BlitWithDefaultMaterial(GlobalState(), source, destination, BlitSlice(source), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f),
                            kBlitSetRenderTarget);
}

int32_t GraphicsScripting::GetMaxDrawMeshInstanceCount()
{
    return kMaxDrawMeshInstanceCount;
}

int32_t GraphicsBindings::Internal_GetMaxDrawMeshInstanceCount()
{
    return GraphicsScripting::GetMaxDrawMeshInstanceCount();
}

// Works on a local copy of the managed record and writes it back afterwards, also when DrawTexture
// refused the input and only logged an error.
void GraphicsBindings::Internal_DrawTexture(void* managed)
{
    ManagedDrawTextureArguments record;
    std::memcpy(&record, managed, sizeof(record));
    // Either reference may resolve to null here; DrawTexture reports that, so no exception is
    // raised for it at this point.
    Texture* texture = ScriptingBindingArgument<Texture>(record.texture);
    Material* material = ScriptingBindingArgument<Material>(record.material);
    GraphicsScripting::DrawTexture(record.values, texture, material);
    // Every field goes back, the references as the wrappers of what was drawn.
    std::memcpy(managed, &record.values, sizeof(record.values));
    // The managed slots borrow: a bound object's wrapper is the one the
    // caller passed in and holds.
    ManagedDrawTextureArguments* out = static_cast<ManagedDrawTextureArguments*>(managed);
    // The copy of the values stops before the two references, so each is stored on its own through
    // the full record's layout.
    out->texture = ScriptingBindingObjectResult(texture).Get();
    out->material = ScriptingBindingObjectResult(material).Get();
}

void GraphicsBindings::Internal_BlitMaterial(mrt::Object* source, mrt::Object* destination, mrt::Object* material, int32_t pass,
                                             bool setRT)
{
    // BlitMaterial takes the material by reference, so it is a required argument, whereas source
    // and destination are passed on as pointers that may be null.
    Material* native = ScriptingBindingRequiredArgument<Material>(material, "mat");
    GraphicsScripting::BlitMaterial(ScriptingBindingArgument<Texture>(source), ScriptingBindingArgument<RenderTexture>(destination),
                                    *native, pass, setRT);
}

void GraphicsBindings::Blit2(mrt::Object* source, mrt::Object* destination)
{
    GraphicsScripting::Blit(ScriptingBindingArgument<Texture>(source), ScriptingBindingArgument<RenderTexture>(destination));
}
