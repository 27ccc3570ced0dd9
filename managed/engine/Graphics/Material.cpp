/*
 * Creates materials and moves their properties between script and the engine. The name forms turn
 * the name into an id through IdOf and call the id form, which makes the internal call; the main
 * colour and main texture accessors add one more step by supplying a fixed name. Integers travel
 * as floats and vectors as colours, so a few internal calls serve several property types. No
 * property value is cached on the managed side.
 */
#include "managed/engine/Graphics/Material.h"

#include "managed/engine/Scripting/GameObject.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Material.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // Runs on every name-based access, so code that touches a property often can fetch the id
        // once and use the id overloads.
        int32_t IdOf(const mrt::Ref<mrt::String>& name) { return Shader::PropertyToID(name); }
    }

    mrt::Ref<Material> Material::New(mrt::Ref<Shader> shader)
    {
        // The managed wrapper has to exist first, because the internal call receives it and
        // creates the native material for it. The other New overloads follow the same order.
        mrt::Ref<Material> material = mrt::New<Material>();
        icall::Material::CreateWithShader(material.Get(), shader.Get());
        return material;
    }

    mrt::Ref<Material> Material::New(mrt::Ref<Material> source)
    {
        mrt::Ref<Material> material = mrt::New<Material>();
        icall::Material::CreateWithMaterial(material.Get(), source.Get());
        return material;
    }

    mrt::Ref<Material> Material::New(mrt::Ref<mrt::String>)
    {
        mrt::Ref<Material> material = mrt::New<Material>();
        icall::Material::CreateWithString(material.Get());
        return material;
    }

    mrt::Ref<Shader> Material::get_shader() { return mrt::Cast<Shader>(icall::Material::get_shader(this)); }

    bool Material::HasProperty(int32_t nameID) { return icall::Material::HasProperty(this, nameID); }

    // Looks up the id first, then asks this material about it; getting an id does not by itself
    // mean the material has the property.
    bool Material::HasProperty(mrt::Ref<mrt::String> name) { return HasProperty(IdOf(name)); }

    void Material::set_renderQueue(int32_t value) { icall::Material::set_renderQueue(this, value); }

    void Material::EnableKeyword(mrt::Ref<mrt::String> keyword) { icall::Material::EnableKeyword(this, keyword.Get()); }

    void Material::DisableKeyword(mrt::Ref<mrt::String> keyword) { icall::Material::DisableKeyword(this, keyword.Get()); }

    int32_t Material::get_passCount() { return icall::Material::get_passCount(this); }

    void Material::CopyPropertiesFromMaterial(mrt::Ref<Material> material)
    {
        icall::Material::CopyPropertiesFromMaterial(this, material.Get());
    }

    mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> Material::get_shaderKeywords()
    {
        // The internal call's result is not typed as a string array, so ArrayAs supplies the
        // element type.
        return ArrayAs<mrt::String>(icall::Material::GetShaderKeywords(this));
    }

    void Material::set_shaderKeywords(mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> value)
    {
        icall::Material::SetShaderKeywords(this, value.Get());
    }

    void Material::SetFloat(int32_t nameID, float value) { icall::Material::SetFloatImpl(this, nameID, value); }

    void Material::SetFloat(mrt::Ref<mrt::String> name, float value) { SetFloat(IdOf(name), value); }

    // There is no integer path: 3 is stored as 3.0f. A float holds whole numbers exactly up to
    // 16777216, so 16777217 would arrive as 16777216.
    void Material::SetInt(mrt::Ref<mrt::String> name, int32_t value) { SetFloat(IdOf(name), static_cast<float>(value)); }

    void Material::SetColor(int32_t nameID, Color value) { icall::Material::SetColorImpl_Injected(this, nameID, &value); }

    void Material::SetColor(mrt::Ref<mrt::String> name, Color value) { SetColor(IdOf(name), value); }

    // Vectors have no internal call of their own. SetColor and SetVector with the same id write
    // through the same engine call, so the later one wins.
    void Material::SetVector(int32_t nameID, Vector4 value) { SetColor(nameID, Color(value)); }

    void Material::SetVector(mrt::Ref<mrt::String> name, Vector4 value) { SetVector(IdOf(name), value); }

    void Material::SetMatrix(int32_t nameID, const Matrix4x4& value)
    {
        // The internal call takes a pointer to a non-const matrix, so it gets a local copy and the
        // caller's const value stays untouched.
        Matrix4x4 copy = value;
        icall::Material::SetMatrixImpl_Injected(this, nameID, &copy);
    }

    void Material::SetTexture(int32_t nameID, mrt::Ref<Texture> value) { icall::Material::SetTextureImpl(this, nameID, value.Get()); }

    void Material::SetTexture(mrt::Ref<mrt::String> name, mrt::Ref<Texture> value) { SetTexture(IdOf(name), value); }

    float Material::GetFloat(int32_t nameID) { return icall::Material::GetFloatImpl(this, nameID); }

    float Material::GetFloat(mrt::Ref<mrt::String> name) { return GetFloat(IdOf(name)); }

    Color Material::GetColor(int32_t nameID)
    {
        // Gives a defined result, all components zero, should the engine leave the output
        // unwritten.
        Color color(0.0f, 0.0f, 0.0f, 0.0f);
        icall::Material::GetColorImpl_Injected(this, nameID, &color);
        return color;
    }

    Color Material::GetColor(mrt::Ref<mrt::String> name) { return GetColor(IdOf(name)); }

    // Reads back through the colour path, the counterpart of SetVector, with the conversion undone
    // on return.
    Vector4 Material::GetVector(int32_t nameID) { return static_cast<Vector4>(GetColor(nameID)); }

    mrt::Ref<Texture> Material::GetTexture(int32_t nameID) { return mrt::Cast<Texture>(icall::Material::GetTextureImpl(this, nameID)); }

    mrt::Ref<Texture> Material::GetTexture(mrt::Ref<mrt::String> name) { return GetTexture(IdOf(name)); }

    // Resolves in steps: this name form asks IdOf for the id of kMainColorName, then the id form
    // reads the value. A shader that declares its colour under another name is not reached this
    // way.
    Color Material::get_color() { return GetColor(mrt::Str(kMainColorName)); }

    void Material::set_color(Color value) { SetColor(mrt::Str(kMainColorName), value); }

    mrt::Ref<Texture> Material::get_mainTexture() { return GetTexture(mrt::Str(kMainTextureName)); }

    // Follows the same route as the colour, so each assignment costs one id lookup and one texture
    // call.
    void Material::set_mainTexture(mrt::Ref<Texture> value) { SetTexture(mrt::Str(kMainTextureName), value); }

    // Each name bound here has a single overload, so its address needs no cast; an overloaded
    // accessor such as SetFloat would need one.
    void Material::Bind(mrt::ClassBuilder<Material>& c)
    {
        c.Method("get_shader", &Material::get_shader);
        c.Method("get_passCount", &Material::get_passCount);
        c.Method("set_renderQueue", &Material::set_renderQueue);
        c.Method("get_color", &Material::get_color);
        c.Method("set_color", &Material::set_color);
        c.Method("get_mainTexture", &Material::get_mainTexture);
        c.Method("set_mainTexture", &Material::set_mainTexture);
        c.Method("CopyPropertiesFromMaterial", &Material::CopyPropertiesFromMaterial);
        c.Method("get_shaderKeywords", &Material::get_shaderKeywords);
        c.Method("set_shaderKeywords", &Material::set_shaderKeywords);
    }

    void RegisterMaterialClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Material>("VezozEngine", "Material");
    }
}
