/*
 * Carries managed shader, material and compute shader calls to the engine in two layers. The
 * Bindings functions turn managed arguments into native objects, strings and plain values. Those
 * with more to do then go through the ShaderScripting, MaterialScripting or ComputeShaderScripting
 * functions, while the rest call the material or shader directly. Global keywords, vectors and
 * textures land in one GlobalShaderState, except for built-in vectors, which go to the graphics
 * device. A new material is connected to its managed object as the last step, and a missing kernel
 * travels back as an exception value that the binding raises.
 */
#include "Runtime/Graphics/ShaderScriptBindings.h"

#include <cstring>

#include "Platform/ManagedRuntime/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ScriptingPropertyID.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"

namespace
{
    // Passed to each GetShaderKeywordIndex call here, so that enabling, disabling and material
    // keyword lists all ask for the same kind of keyword.
    constexpr int32_t kUserKeyword = 1;

    // Creates the state when there is none yet, so a script can set a global value or keyword
    // before anything else has needed the state.
    GlobalShaderState& GlobalState()
    {
        GlobalShaderState* state = GlobalShaderState::Get();
        return state != nullptr ? *state : *GlobalShaderState::Create();
    }

    // Connects a new native material to the managed object that asked for it. If either side is
    // null nothing is connected, so a failed creation leaves the managed object as it was.
    void BindToManaged(mrt::Object* managed, Material* material)
    {
        if (managed != nullptr && material != nullptr)
            ConnectScriptingWrapperToObject(ScriptingObjectPtr(managed), material);
    }
}

void ShaderScripting::EnableKeyword(const core::string& name)
{
    GlobalState().keywords.Enable(GetShaderKeywordIndex(name.c_str(), kUserKeyword));
}

void ShaderScripting::DisableKeyword(const core::string& name)
{
    GlobalState().keywords.Disable(GetShaderKeywordIndex(name.c_str(), kUserKeyword));
}

void ShaderScripting::SetGlobalVector(int32_t id, const Vector4f& value)
{
    // Ids below the mask are ordinary properties and end in the global sheet. From the mask
    // upwards the id stands for a built-in vector, and its table index is decoded from the id.
    if (id < (int32_t)kShaderPropBuiltinVectorMask)
    {
        GlobalState().properties.SetVector(id, value, 0);
        return;
    }
    const int32_t index = FastPropertyName::BuiltinIndex(id);
    GfxDevice* device = GetGfxDevicePtr();
    // Built-in numbers beyond the device's table name nothing it holds.
    if (device == nullptr || index >= kShaderVecCount)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    values.vectors[index] = value;
    // The value was written straight into the device's table, so the change has to be marked by
    // hand.
    values.isDirty = 1;
}

void ShaderScripting::SetGlobalTexture(int32_t id, Texture* texture)
{
    SheetTextureSource source;
    // The source is filled only for a non-null texture and handed on only if that succeeded.
    // Otherwise the name is set to a null source, so a null texture and one that yields no source
    // end the same way.
    const bool resolved = texture != nullptr && FillSheetTextureSource(texture->GetInstanceID(), source);
    GlobalState().properties.SetTexture(ShaderTexturePropertyName(id), resolved ? &source : nullptr);
}

Material* MaterialScripting::CreateWithShader(Shader* shader)
{
    return Material::CreateMaterial(shader, 0);
}

Material* MaterialScripting::CreateWithMaterial(Material& source)
{
    return Material::CreateMaterialCopy(source, 0);
}

// Logs the error but still creates a material, on the error shader, so the managed object has
// something to be bound to.
Material* MaterialScripting::CreateWithString()
{
    ErrorString("Trying to create a material from string - this is no longer supported.");
    return Material::CreateMaterial(Shader::GetErrorShader(), 0);
}

// A null source is logged and the material keeps its properties. The binding passes null through
// without raising, so the case is settled here.
void MaterialScripting::CopyPropertiesFrom(Material& material, Material* other)
{
    if (other == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    material.CopyPropertiesFromMaterial(*other);
}

std::vector<core::string> MaterialScripting::GetShaderKeywords(Material& material)
{
    return material.GetShaderKeywords();
}

// Replaces the material's whole keyword set instead of adding to it, so an empty list leaves an
// empty set. As an example, the two elements "A B" and "C" join to "A B C" and enable three
// keywords.
void MaterialScripting::SetShaderKeywords(Material& material, const std::vector<core::string>& names)
{
    // Elements may hold several names apart by spaces: join, then split.
    core::string joined(kMemString);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            joined += ' ';
        joined += names[i];
    }
    ShaderKeywordSet set;
    size_t start = 0;
    while (start < joined.size())
    {
        size_t end = joined.find(' ', start);
        if (end == core::string::npos)
            end = joined.size();
        // Empty pieces are skipped. For "A", "" and "B" the joined text has two spaces in a row:
        // start 0 gives "A", start 2 finds a space at 2 and adds nothing, start 3 gives "B".
        if (end > start)
            set.Enable(GetShaderKeywordIndex(core::string(joined.substr(start, end - start)).c_str(), kUserKeyword));
        // Steps over the space. After the last name this is one past the end of the text, which
        // stops the loop.
        start = end + 1;
    }
    material.SetKeywordSet(set);
}

// Reports a miss through the exception argument as well as the negative index, and leaves that
// argument alone on success. It does not raise anything itself, because the binding still has
// objects to destroy first.
int32_t ComputeShaderScripting::FindKernel(ComputeShader& shader, int32_t id, ScriptingExceptionPtr& exception)
{
    const int32_t index = shader.FindKernel(id);
    if (index < 0)
        exception = CreateArgumentException("Kernel '%s' not found.", FastPropertyName::GetName(id));
    return index;
}

// The bindings: arguments converted and checked, then the operation.

mrt::Ref<mrt::Object> ShaderBindings::Find(mrt::String* name)
{
    IcallStringArgument text(name);
    const core::string copied = text.ToString();
    // Uses the script mapper only if it is already loaded. Without one the result is built from
    // null and no lookup takes place.
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    return ScriptingBindingObjectResult(mapper != nullptr ? mapper->FindShader(copied.c_str()) : nullptr);
}

bool ShaderBindings::get_isSupported(mrt::Object* self)
{
    return ScriptingBindingSelf<Shader>(self)->IsSupported();
}

void ShaderBindings::EnableKeyword(mrt::String* name)
{
    IcallStringArgument text(name);
    ShaderScripting::EnableKeyword(text.ToString());
}

void ShaderBindings::DisableKeyword(mrt::String* name)
{
    IcallStringArgument text(name);
    ShaderScripting::DisableKeyword(text.ToString());
}

// The id returned here is what the calls that take an id expect. Kernel names go through the same
// conversion in ComputeShaderBindings::FindKernel.
int32_t ShaderBindings::PropertyToID(mrt::String* name)
{
    return ScriptingStringToPropertyID(name);
}

// The value pointer must lead to a whole Vector4f. Copying the bytes avoids assuming the type or
// alignment of the managed memory, and the colour and matrix setters below do the same.
void ShaderBindings::SetGlobalVectorImpl_Injected(int32_t id, void* value)
{
    Vector4f vector;
    std::memcpy(&vector, value, sizeof(vector));
    ShaderScripting::SetGlobalVector(id, vector);
}

void ShaderBindings::SetGlobalTextureImpl(int32_t id, mrt::Object* texture)
{
    ShaderScripting::SetGlobalTexture(id, ScriptingBindingArgument<Texture>(texture));
}

void MaterialBindings::CreateWithShader(mrt::Object* self, mrt::Object* shader)
{
    Shader* native = ScriptingBindingRequiredArgument<Shader>(shader, "shader");
    BindToManaged(self, MaterialScripting::CreateWithShader(native));
}

void MaterialBindings::CreateWithMaterial(mrt::Object* self, mrt::Object* source)
{
    // The result is dereferenced on the next line, so the required form of the conversion is used,
    // unlike in CopyPropertiesFromMaterial, where null is a handled case.
    Material* native = ScriptingBindingRequiredArgument<Material>(source, "source");
    BindToManaged(self, MaterialScripting::CreateWithMaterial(*native));
}

void MaterialBindings::CreateWithString(mrt::Object* self)
{
    BindToManaged(self, MaterialScripting::CreateWithString());
}

void MaterialBindings::CopyPropertiesFromMaterial(mrt::Object* self, mrt::Object* other)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    MaterialScripting::CopyPropertiesFrom(*material, ScriptingBindingArgument<Material>(other));
}

// Gives a managed string array with the length and order of the native list. A material without
// keywords yields an array of length zero, not null.
mrt::Ref<mrt::ArrayBase> MaterialBindings::GetShaderKeywords(mrt::Object* self)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    const std::vector<core::string> names = MaterialScripting::GetShaderKeywords(*material);
    ScriptingArrayPtr array = ScriptingArrayNew(mrt::TypeOf<mrt::String>::Get(), (int32_t)sizeof(void*), (int32_t)names.size());
    for (size_t i = 0; i < names.size(); ++i)
        ScriptingArraySetReference(array.Get(), (int32_t)i, ScriptingBindingStringResult(names[i]).Get());
    return array;
}

// A null array counts as an empty one and therefore clears the material's keywords.
void MaterialBindings::SetShaderKeywords(mrt::Object* self, mrt::ArrayBase* names)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    std::vector<core::string> texts;
    const int32_t count = names != nullptr ? ScriptingArrayLength(names) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The array holds references, so the element's address has to be read through once to
        // reach the string object.
        mrt::Object* element = *static_cast<mrt::Object**>(ScriptingArrayElementPtrRef(names, i));
        texts.push_back(ScriptingStringToUTF8(static_cast<mrt::String*>(element)));
    }
    MaterialScripting::SetShaderKeywords(*material, texts);
}

int32_t ComputeShaderBindings::FindKernel(mrt::Object* self, mrt::String* name)
{
    // Declared outside the inner block because both are used after it has closed.
    ScriptingExceptionPtr exception;
    int32_t index;
    {
        ComputeShader* shader = ScriptingBindingSelf<ComputeShader>(self);
        index = ComputeShaderScripting::FindKernel(*shader, ScriptingStringToPropertyID(name), exception);
    }
    // Raised once the binding's strings are gone.
    ScriptingBindingRaiseIfSet(exception);
    return index;
}

mrt::Ref<mrt::Object> MaterialBindings::get_shader(mrt::Object* self)
{
    return ScriptingBindingObjectResult(ScriptingBindingSelf<Material>(self)->GetShader());
}

bool MaterialBindings::HasProperty(mrt::Object* self, int32_t id)
{
    return ScriptingBindingSelf<Material>(self)->HasProperty(id);
}

void MaterialBindings::set_renderQueue(mrt::Object* self, int32_t queue)
{
    ScriptingBindingSelf<Material>(self)->SetCustomRenderQueue(queue);
}

// Acts on this material alone, while ShaderBindings::EnableKeyword changes the global set.
void MaterialBindings::EnableKeyword(mrt::Object* self, mrt::String* keyword)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    IcallStringArgument text(keyword);
    material->EnableKeyword(text.ToString().c_str());
}

void MaterialBindings::DisableKeyword(mrt::Object* self, mrt::String* keyword)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    IcallStringArgument text(keyword);
    material->DisableKeyword(text.ToString().c_str());
}

int32_t MaterialBindings::get_passCount(mrt::Object* self)
{
    return ScriptingBindingSelf<Material>(self)->GetPassCount();
}

void MaterialBindings::SetFloatImpl(mrt::Object* self, int32_t id, float value)
{
    ScriptingBindingSelf<Material>(self)->SetFloat(id, value);
}

void MaterialBindings::SetColorImpl_Injected(mrt::Object* self, int32_t id, void* value)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    ColorRGBAf color;
    std::memcpy(&color, value, sizeof(color));
    material->SetColor(id, color);
}

void MaterialBindings::SetMatrixImpl_Injected(mrt::Object* self, int32_t id, void* value)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    Matrix4x4f matrix;
    std::memcpy(&matrix, value, sizeof(matrix));
    material->SetMatrix(id, matrix);
}

void MaterialBindings::SetTextureImpl(mrt::Object* self, int32_t id, mrt::Object* texture)
{
    Material* material = ScriptingBindingSelf<Material>(self);
    Texture* native = ScriptingBindingArgument<Texture>(texture);
    // The material is given an instance id, not a pointer. A null texture becomes a
    // default-constructed id.
    material->SetTexture(id, native != nullptr ? native->GetInstanceID() : InstanceID());
}

float MaterialBindings::GetFloatImpl(mrt::Object* self, int32_t id)
{
    return ScriptingBindingSelf<Material>(self)->GetFloat(id);
}

// The colour is returned through memory that the caller provides, which must have room for a whole
// ColorRGBAf.
void MaterialBindings::GetColorImpl_Injected(mrt::Object* self, int32_t id, void* out)
{
    const ColorRGBAf color = ScriptingBindingSelf<Material>(self)->GetColor(id);
    std::memcpy(out, &color, sizeof(color));
}

mrt::Ref<mrt::Object> MaterialBindings::GetTextureImpl(mrt::Object* self, int32_t id)
{
    return ScriptingBindingObjectResult(ScriptingBindingSelf<Material>(self)->GetTexture(id));
}
