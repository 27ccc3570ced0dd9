/*
 * Puts loaded assets into an image or into the main texture of a material, and takes them out
 * again. Setup finds the component to work on and has to run before the other operations unless
 * the field was already filled, since they raise a null reference without it. Apply accepts one
 * exact asset class and treats other assets like a clear. Start leads to ValidateReferences, which
 * logs missing set-up instead of throwing.
 */
#include "game/foundation/ui/AssetBindings.h"

#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture2D.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // Leaves the decision to the engine object's own bool conversion instead of testing the
        // reference alone.
        template <class T> bool IsLive(const mrt::Ref<T>& o) { return VE::Object::op_Implicit(mrt::Ref<VE::Object>(o)); }

        const mrt::Ref<TallowinCommonCore::Logger>& SpriteLog()
        {
            // Created on the first call and then shared by all sprite bindings, whereas a material
            // binding keeps its logger in a field.
            static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<SpriteAssetBinding>();
            return s_Log;
        }

        // Turns a missing part into a managed null reference exception. The result is a plain
        // reference that owns nothing: with a temporary argument such as get_Material() it must be
        // used within the same expression.
        template <class T> T& Required(const mrt::Ref<T>& part)
        {
            if (!IsLive(part))
                mrt::ThrowNullReference();
            return *part;
        }

        mrt::Ref<mrt::String> NameOf(VE::Component& c) { return c.get_gameObject()->get_name(); }
    }

    RuntimeAssetBinding::RuntimeAssetBinding() : key(mrt::Str(kDefaultKey)) {}

    // SpriteAssetBinding

    void SpriteAssetBinding::Setup() { image = get_gameObject()->GetComponent<VE::UI::Image>(); }

    bool SpriteAssetBinding::get_HasAsset() { return IsLive(Required(image).get_sprite()); }

    void SpriteAssetBinding::Clear() { Required(image).set_sprite(nullptr); }

    // The class test is for equality, so a class derived from Sprite clears the image too, as does
    // null. The image is required even when there is nothing to show.
    void SpriteAssetBinding::Apply(const mrt::Ref<VE::Object>& asset)
    {
        // Exactly a sprite; anything else clears the image.
        mrt::Ref<VE::Sprite> sprite =
            asset && asset->GetClass() == mrt::TypeOf<VE::Sprite>::Get() ? mrt::Ref<VE::Sprite>(static_cast<VE::Sprite*>(asset.Get())) : nullptr;
        Required(image).set_sprite(sprite);
    }

    mrt::Ref<VE::Object> SpriteAssetBinding::GetAsset() { return Required(image).get_sprite(); }

    void SpriteAssetBinding::ValidateReferences()
    {
        if (!IsLive(image))
            SpriteLog()->Error(mrt::Str(kNoImageError));
        if (mrt::String::IsNullOrEmpty(key))
            SpriteLog()->Error(mrt::Str(kNoKeyError));
    }

    // MaterialTextureBinding

    MaterialTextureBinding::MaterialTextureBinding() { logger = TallowinCommonCore::Logger::For<MaterialTextureBinding>(); }

    // Changes the key, so code that looks assets up by key must read it after Setup. The default
    // "unnamed_asset" becomes "unnamed_asset_texture", and a second call would append the suffix
    // again.
    void MaterialTextureBinding::Setup()
    {
        key = mrt::String::Concat(key, mrt::Str(kKeySuffix));
        renderer = get_gameObject()->GetComponentInChildren<VE::Renderer>();
    }

    // Searched anew on each call, so a changed filter or material list takes effect at once. With
    // the filter "Screen" and the materials "Frame", null and "Screen A", the null slot is passed
    // over and the third is returned. A missing renderer throws, while a missing filter gives
    // null.
    mrt::Ref<VE::Material> MaterialTextureBinding::get_Material()
    {
        mrt::Ref<VE::Renderer::MaterialArray> materials = Required(renderer).get_sharedMaterials();
        if (!materials || !materialFilter)
            return nullptr;
        for (int32_t i = 0; i < materials->Length(); ++i)
        {
            const mrt::Ref<VE::Material>& m = (*materials)[i];
            if (IsLive(m) && m->ToString()->IndexOf(materialFilter->View()) >= 0)
                return m;
        }
        return nullptr;
    }

    // A filter that matches no material: nothing is assigned.
    bool MaterialTextureBinding::get_HasAsset()
    {
        // No match reads as false here, but Clear, Apply and GetAsset throw in the same state
        // because they require the material.
        mrt::Ref<VE::Material> m = get_Material();
        return IsLive(m) && IsLive(m->get_mainTexture());
    }

    void MaterialTextureBinding::Clear() { Required(get_Material()).set_mainTexture(nullptr); }

    void MaterialTextureBinding::Apply(const mrt::Ref<VE::Object>& asset)
    {
        // Only an exact Texture2D is taken; the cast goes through that class because the
        // material's slot holds the base type Texture.
        mrt::Ref<VE::Texture> texture = asset && asset->GetClass() == mrt::TypeOf<VE::Texture2D>::Get()
                                            ? mrt::Ref<VE::Texture>(static_cast<VE::Texture2D*>(asset.Get()))
                                            : nullptr;
        Required(get_Material()).set_mainTexture(texture);
    }

    mrt::Ref<VE::Object> MaterialTextureBinding::GetAsset() { return Required(get_Material()).get_mainTexture(); }

    // The checks are independent, so one start can log several errors. The filter and key messages
    // end in the object's name, which tells apart several bindings in a scene.
    void MaterialTextureBinding::ValidateReferences()
    {
        if (!IsLive(renderer))
            logger->Error(mrt::Str(kNoRendererError));
        if (mrt::String::IsNullOrEmpty(materialFilter))
            logger->Error(mrt::String::Concat(mrt::Str(kNoFilterError), NameOf(*this)));
        if (mrt::String::IsNullOrEmpty(key))
            logger->Error(mrt::String::Concat(mrt::Str(kNoKeyError), NameOf(*this)));
    }

    void RuntimeAssetBinding::Bind(mrt::ClassBuilder<RuntimeAssetBinding>& c)
    {
        c.Field("key", &RuntimeAssetBinding::key);
        // Registered on the base class alone; the derived checks are reached through the virtual
        // ValidateReferences.
        c.Method("Start", &RuntimeAssetBinding::Start);
    }

    void SpriteAssetBinding::Bind(mrt::ClassBuilder<SpriteAssetBinding>& c) { c.Field("image", &SpriteAssetBinding::image); }

    void MaterialTextureBinding::Bind(mrt::ClassBuilder<MaterialTextureBinding>& c)
    {
        c.Field("renderer", &MaterialTextureBinding::renderer);
        c.Field("materialFilter", &MaterialTextureBinding::materialFilter);
    }

    void RegisterAssetBindingClasses(mrt::Assembly& a)
    {
        // Marked abstract because the class has pure virtual methods and cannot be created itself.
        a.Register<RuntimeAssetBinding>("Game", "RuntimeAssetBinding").Abstract();
        a.Register<SpriteAssetBinding>("Game", "SpriteAssetBinding");
        a.Register<MaterialTextureBinding>("Game", "MaterialTextureBinding");
    }
}
