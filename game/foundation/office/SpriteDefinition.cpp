/*
 * Holds the constructors, layer lookup and reflection data of a layered figure. The list members
 * of a definition and the sprite list of a layer exist from construction, while the frame layout,
 * the animation table and a layer's prefab stay null until they are set. The Bind functions give
 * reflection a string name for a field, so renaming a C++ member leaves the name seen by data
 * unchanged. The registration function makes the four classes known to the assembly.
 */
#include "game/foundation/office/SpriteDefinition.h"

#include <array>
#include <string_view>

#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace
    {
        // The size is written out: a ninth name needs it raised, and with fewer than eight names
        // the rest would be empty views that match an empty image name.
        constexpr std::array<std::u16string_view, 8> kFullResolutionSheets = {
            u"figure_founder_full", u"figure_coder_full",  u"figure_artist_full", u"figure_designer_full",
            u"figure_writer_full",  u"figure_sound_full",  u"figure_tester_full", u"figure_visitor_full",
        };
    }

    // A layer fresh from GetLayer can take sprites at once, without a null test on the list.
    SpriteLayer::SpriteLayer() : sprites(mrt::New<mrt::List<mrt::Ref<VezozEngine::Sprite>>>()) {}

    void SpriteLayer::Bind(mrt::ClassBuilder<SpriteLayer>& c)
    {
        c.Serializable();
        c.Field("key", &SpriteLayer::key);
        c.Field("sprites", &SpriteLayer::sprites);
        c.Field("partPrefab", &SpriteLayer::partPrefab);
    }

    void SpriteFrameSpec::Bind(mrt::ClassBuilder<SpriteFrameSpec>& c)
    {
        c.Serializable();
        c.Field("width", &SpriteFrameSpec::width);
        c.Field("height", &SpriteFrameSpec::height);
        c.Field("pivotX", &SpriteFrameSpec::pivotX);
        c.Field("pivotY", &SpriteFrameSpec::pivotY);
        c.Field("count", &SpriteFrameSpec::count);
    }

    // No constructor creates these lists, so an animation that was never filled reads as null and
    // not as an empty range.
    void SpriteAnimationTable::Bind(mrt::ClassBuilder<SpriteAnimationTable>& c)
    {
        c.Serializable();
        c.Field("idle", &SpriteAnimationTable::idle);
        c.Field("work", &SpriteAnimationTable::work);
        c.Field("walk", &SpriteAnimationTable::walk);
        c.Field("cheer", &SpriteAnimationTable::cheer);
    }

    // Compares the whole name, case included: "figure_coder_full" matches, "figure_coder" does
    // not. A null name counts as a sheet that is not full resolution.
    bool SpriteDefinition::IsFullResolutionSheet(const mrt::Ref<mrt::String>& imageName)
    {
        if (!imageName)
            return false;
        const std::u16string_view name = imageName->View();
        for (std::u16string_view sheet : kFullResolutionSheets)
            if (name == sheet)
                return true;
        return false;
    }

    SpriteDefinition::SpriteDefinition()
        : imageNames(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), frames(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          layers(mrt::New<mrt::List<mrt::Ref<SpriteLayer>>>())
    {
    }

    // Scans in list order, passes over null entries and returns the first match. A miss changes
    // the definition: the new layer goes to the end of the list with the given key, no sprites and
    // no prefab, and the next call with that key finds it.
    mrt::Ref<SpriteLayer> SpriteDefinition::GetLayer(const mrt::Ref<mrt::String>& key)
    {
        for (const mrt::Ref<SpriteLayer>& layer : *layers)
            if (layer && mrt::String::Equals(layer->key, key))
                return layer;
        mrt::Ref<SpriteLayer> added = mrt::New<SpriteLayer>();
        added->key = key;
        layers->Add(added);
        return added;
    }

    void SpriteDefinition::Bind(mrt::ClassBuilder<SpriteDefinition>& c)
    {
        c.Field("imageNames", &SpriteDefinition::imageNames);
        c.Field("frames", &SpriteDefinition::frames);
        c.Field("frameSpec", &SpriteDefinition::frameSpec);
        c.Field("animations", &SpriteDefinition::animations);
        c.Field("placementA", &SpriteDefinition::placementA);
        c.Field("placementB", &SpriteDefinition::placementB);
        c.Field("definitionName", &SpriteDefinition::definitionName);
        c.Field("layers", &SpriteDefinition::layers);
    }

    void RegisterSpriteDefinitionClasses(mrt::Assembly& a)
    {
        a.Register<SpriteLayer>("Game", "SpriteLayer");
        a.Register<SpriteFrameSpec>("Game", "SpriteFrameSpec");
        a.Register<SpriteAnimationTable>("Game", "SpriteAnimationTable");
        a.Register<SpriteDefinition>("Game", "SpriteDefinition");
    }
}
