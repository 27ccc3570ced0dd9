/*
 * Gives the package's tests a common world and the helpers to fill it. TextMeshFixture registers
 * the classes, sets up the UI world, names the assembly to the script manager and clears the
 * package's static state; its factory methods then make assets, shaders, materials and a font, and
 * note them for destruction at tear-down. LayoutReading is a separate mix-in that lays out a text
 * supplied by the test and reads its records. The free functions serve fixtures that derive from
 * another world.
 */
#pragma once

// The text package's test world: its classes registered once, materials on
// the distance-field shader as data/shaders describes it (and on a shader
// without its properties), resources found through a small index, and the
// stored fields of an object written and read back through the transfer.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/ui/EventSystems/Tests/StoredFormSupport.h"
#include "managed/text-mesh/assets/MaterialReference.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/assets/ShaderProperties.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "managed/ui/Utility/Tweens.h"
#include "tools/PlayerDataBuilder/ShaderDescription.h"

namespace TextMeshTest
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    // Safe to call from every SetUp: the work sits in the initialiser of a function-local static,
    // which C++ runs once per process, at the first call. The returned flag has no meaning beyond
    // making that initialiser possible.
    inline void RegisterClassesOnce()
    {
        static const bool s_Registered = [] {
            // The UI package's classes (the tweens and pools among them) in
            // the UI test world's assembly, then the package's own.
            UiTest::UiTestWorld::UiAssembly();
            TM::RegisterTextMeshClasses(mrt::Registry::Get().AddAssembly(TM::kTextMeshAssembly));
            return true;
        }();
        (void)s_Registered;
    }

    // The path starts at the source directory given by the build, so the tests read the shader
    // description from the source tree and need that tree in place when they run.
    inline const std::string kDistanceFieldShaderFile = std::string(VZ_SOURCE_DIR) + "/data/shaders/TextDistanceField.shader";

    // Reads and parses the description anew at each call. A parse failure is reported with EXPECT,
    // because the ASSERT macros return without a value and cannot be used in a function that
    // returns one; the caller then goes on with whatever was parsed.
    inline ShaderDescriptionFormat::Shader DistanceFieldDescription()
    {
        std::ifstream in(kDistanceFieldShaderFile, std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function named text.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ShaderDescriptionFormat::Shader description;
        std::string error;
        EXPECT_TRUE(ShaderDescriptionFormat::Parse(text, "TextDistanceField.shader", description, error)) << error;
        return description;
    }

    // Resources the managed loads find by path.
    class ResourceIndex final : public IScriptingResourceIndex
    {
    public:
        size_t GetEntryCount() const override { return entries.size(); }
        // Does not check the index; callers must stay below GetEntryCount.
        ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
        // Public so that the fixture can append to it; entries stand in the order they were added.
        std::vector<ScriptingResourceEntry> entries;
    };

    // The script manager makes objects of these assemblies' classes too.
    inline void AddScriptAssemblies(std::initializer_list<const char*> assemblies)
    {
        // A reference to the manager's own list, so the names pushed below change the manager
        // directly. Nothing here takes them out again.
        std::vector<core::string>& names = GetMonoManager().GetAssemblyNames();
        bool added = false;
        for (const char* assembly : assemblies)
            if (std::find(names.begin(), names.end(), core::string(assembly)) == names.end())
            {
                names.push_back(core::string(assembly));
                added = true;
            }
        // The manager is woken just when the list has grown. A call that adds nothing leaves it as
        // it was.
        if (added)
            GetMonoManager().AwakeAfterLoad(0);
    }

    // Base for tests that need the package's classes and assets. Objects made through its helpers
    // live until TearDown unless the test destroys them earlier.
    class TextMeshFixture : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            // Registration comes first, so the classes are known before the base world and the
            // script manager start to work with them.
            RegisterClassesOnce();
            UiTestWorld::SetUp();
            // The package's assets are script objects of its own assembly.
            AddScriptAssemblies({TM::kTextMeshAssembly});
            SetScriptingResourceIndex(&resources);
            // Cleared here as well as at tear-down, because a test on another fixture may have
            // left package state behind.
            ResetPackageState();
        }
        void TearDown() override
        {
            // The package lets go of its cached objects before those objects are destroyed below.
            ResetPackageState();
            // The engine was given the address of a member of this fixture, so it has to be taken
            // back before the fixture goes away.
            SetScriptingResourceIndex(nullptr);
            // Objects that the test already destroyed are skipped. This runs ahead of the base
            // tear-down, while the world the objects live in still stands.
            for (const mrt::Ref<VE::Object>& o : owned)
                if (VE::Object::op_Implicit(o))
                    VE::Object::DestroyImmediate(o);
            owned.clear();
            UiTestWorld::TearDown();
            // Shaders go last, after the materials that were made with them.
            for (::Shader* shader : shaders)
                DestroySingleObject(shader);
            shaders.clear();
        }
        // Clears the static state of the package's classes. A class that gains such state needs
        // its reset added here, or what one test leaves will reach the next.
        static void ResetPackageState()
        {
            TM::MTX_SettingsData::ResetForTests();
            TM::MTX_StyleSheetData::ResetForTests();
            TM::MTX_ShaderProperties::ResetForTests();
            TM::MTX_ReferenceRegistry::ResetForTests();
            TM::MTX_FontAssetData::ResetForTests();
            TM::MTX_SpriteAssetData::ResetForTests();
            TM::MTX_MaterialRegistry::ResetForTests();
            TM::RtlTextSetter::ResetForTests();
        }

        // Stores the instance ID and not a reference, so the entry does not keep the object alive.
        // Something else has to hold it, such as the owned list that NewAsset fills.
        void AddResource(const char* path, const mrt::Ref<VE::Object>& object) { resources.entries.push_back({path, object->GetInstanceID()}); }

        // T has to be a script object class from an assembly the script manager knows; SetUp adds
        // the package's own.
        template <class T> mrt::Ref<T> NewAsset(const char* name)
        {
            mrt::Ref<T> asset = VE::ScriptableObject::CreateInstance<T>();
            asset->set_name(mrt::Str(name));
            owned.push_back(asset);
            return asset;
        }

        mrt::Ref<VE::TextAsset> NewTextAsset(const std::string& content)
        {
            ::TextAsset* native = CreateObjectOfType<::TextAsset>();
            // The length is passed along with the data, so the content does not have to end at a
            // zero byte.
            native->SetScriptString(core::string(content.data(), content.size(), kMemString));
            mrt::Ref<VE::TextAsset> asset = mrt::Cast<VE::TextAsset>(ScriptingWrapperForObject(native));
            owned.push_back(asset);
            return asset;
        }

        // A shader declaring the given properties, types as the description has them.
        mrt::Ref<VE::Shader> NewShader(const char* name, const std::vector<ShaderDescriptionFormat::Property>& properties)
        {
            // Builds the shader's parsed form in memory, in place of one read from a data file.
            auto form = std::make_unique<SerializedShader>();
            form->m_Name = name;
            for (const ShaderDescriptionFormat::Property& p : properties)
            {
                // Name, type and texture dimension are all that is carried over from the
                // description; a test that depends on a property's value sets it on the material.
                SerializedProperty property;
                property.m_Name = p.name.c_str();
                property.m_Type = p.type;
                property.m_DefTexture.m_TexDim = p.textureDimension;
                form->m_PropInfo.m_Props.push_back(property);
            }
            // One subshader with one pass is enough here: the tests look at properties and do not
            // depend on what the pass would draw.
            form->m_SubShaders.resize(1);
            form->m_SubShaders[0].m_Passes.push_back(ShaderKitFixtures::Pass("", nullptr));
            ::Shader* made = CreateObjectOfType<::Shader>(kMemShader);
            // The shader takes over the form, and the form has to be in place before the two load
            // steps that follow. The local pointer is empty from here on.
            made->SetParsedForm(std::move(form));
            made->PostLoadAssetWork();
            made->AwakeFromLoad();
            // A native object noted by raw pointer; TearDown destroys it by way of this list.
            shaders.push_back(made);
            return mrt::Cast<VE::Shader>(ScriptingWrapperForObject(made));
        }

        mrt::Ref<VE::Material> NewMaterial(const mrt::Ref<VE::Shader>& shader, const char* name)
        {
            mrt::Ref<VE::Material> material = VE::Material::New(shader);
            material->set_name(mrt::Str(name));
            owned.push_back(material);
            return material;
        }

        mrt::Ref<VE::Material> DistanceFieldMaterial(const char* name = "Distance Field")
        {
            // The shader is made at first use and shared by the test's later materials, so a test
            // without such a material does not read the description file.
            if (!distanceFieldShader)
                distanceFieldShader = NewShader("Text/Distance Field", DistanceFieldDescription().properties);
            return NewMaterial(distanceFieldShader, name);
        }

        // For the case where a material lacks the distance-field properties: its shader declares
        // the main texture and nothing else.
        mrt::Ref<VE::Material> PlainMaterial(const char* name = "Plain")
        {
            if (!plainShader)
            {
                ShaderDescriptionFormat::Property texture;
                texture.name = VE::Material::kMainTextureName;
                texture.type = 4;
                plainShader = NewShader("Test/Plain", {texture});
            }
            return NewMaterial(plainShader, name);
        }

        // The texture is given no size or pixels. It serves where identity matters; a test that
        // computes texture coordinates has to initialise one itself.
        mrt::Ref<VE::Texture> NewTexture()
        {
            ::Texture2D* native = CreateObjectOfType<::Texture2D>();
            mrt::Ref<VE::Texture> texture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(native));
            owned.push_back(texture);
            return texture;
        }

        // The layout tests' font, monospaced: every glyph 16 wide and 40 high (30 above the
        // baseline), advancing 16; design size 32, so size 32 draws at 1.
        mrt::Ref<TM::MTX_FontAssetData> MonoFont()
        {
            std::vector<int32_t> codes;
            // Covers codes 32 to 126, the printable ASCII range, which makes 95 glyphs.
            for (int32_t c = 32; c < 127; ++c)
                codes.push_back(c);
            // Adds control characters, special spaces and hyphens, an apostrophe, the ellipsis and
            // six ideographs, which line breaking treats differently from Latin letters. A test
            // that needs another character has to add it here, or the font will have no glyph for
            // it.
            for (int32_t c : {9, 10, 13, 0xA0, 0xAD, 0x2011, 0x2019, 0x202F, 0x2060, 0x2026, 0x4E00, 0x4E01, 0x4E02, 0x4E03, 0x4E04, 0x4E05})
                codes.push_back(c);
            mrt::Ref<TM::MTX_FontAssetData> f = NewAsset<TM::MTX_FontAssetData>("Mono");
            f->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            TM::MTX_FaceMetrics& face = *f->faceMetrics;
            // Ascent 30 and descent -10 span 40, the same as the line advance and the glyph
            // height, so lines stack without gap or overlap and line n starts 40 x n down.
            face.ascent = 30.0f;
            face.descent = -10.0f;
            face.designSize = 32.0f;
            face.metricScale = 1.0f;
            face.lineAdvance = 40.0f;
            face.capitalHeight = 20.0f;
            face.scriptSizeFactor = 0.5f;
            face.underlinePosition = -4.0f;
            face.strikePosition = 8.0f;
            face.atlasWidth = face.atlasHeight = 256.0f;
            for (int32_t code : codes)
            {
                mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
                glyph->code = code;
                glyph->width = 16.0f;
                glyph->height = 40.0f;
                glyph->bearingY = 30.0f;
                // The tab's advance is the face's tab size.
                glyph->advance = code == 9 ? 64.0f : 16.0f;
                glyph->scale = 1.0f;
                f->glyphList->Add(glyph);
            }
            // The dictionary is built from the list, so this has to come after the last glyph is
            // added.
            f->BuildGlyphDictionary();
            f->atlasTexture = NewTexture();
            f->material = DistanceFieldMaterial("Mono Material");
            // Font and material must name the same atlas texture, since the material is what
            // samples the glyphs described by the font.
            f->material->SetTexture(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kMainTexture), f->atlasTexture);
            // No padding: a gradient scale of 0 clips it away.
            f->material->SetFloat(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kGradientScale), 0.0f);
            return f;
        }

        // A masking level: an object with a graphic and a mask on it.
        mrt::Ref<VE::Transform> MaskLevel(const char* name, const mrt::Ref<VE::Transform>& parent)
        {
            // Returns the new object's transform, so calls can be chained: passing each result as
            // the next parent nests the masks.
            const mrt::Ref<UiTest::TestGraphic> graphic = NewGraphic<UiTest::TestGraphic>(name, parent);
            graphic->get_gameObject()->AddComponent<VE::UI::Mask>();
            return graphic->get_transform();
        }

        ResourceIndex resources;
        // Destroyed in the order of insertion. An object made without the helpers has to be pushed
        // here by hand if the test does not destroy it.
        std::vector<mrt::Ref<VE::Object>> owned;
        std::vector<::Shader*> shaders;
        // Empty until the first material of its kind is asked for; the native shader behind it is
        // destroyed through the shaders list.
        mrt::Ref<VE::Shader> distanceFieldShader;
        mrt::Ref<VE::Shader> plainShader;
    };

    // A text in UTF-8 (code points below 0x10000).
    inline std::string Utf8(const std::u32string& s)
    {
        std::string utf8;
        for (char32_t c : s)
        {
            if (c < 0x80)
                utf8 += static_cast<char>(c);
            else if (c < 0x800)
            {
                // Two bytes, the upper 5 bits and then the lower 6: U+00A0 becomes C2 A0.
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 63));
            }
            else
            {
                // Three bytes of 4, 6 and 6 bits: U+4E00 becomes E4 B8 80.
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 63));
                utf8 += static_cast<char>(0x80 | (c & 63));
            }
        }
        return utf8;
    }

    // The layout tests' reads of a text's records, and laying the text out
    // in a rectangle of a given size.
    class LayoutReading
    {
    protected:
        virtual ~LayoutReading() = default;
        virtual TM::MTX_TextBase& Laid() = 0;

        void Size(float width, float height)
        {
            // The margin rectangle is derived from the transform, so it is refreshed after the
            // size changes. Nothing is laid out yet; that takes a call to Lay.
            Laid().get_RectTransform()->set_sizeDelta(VE::Vector2(width, height));
            Laid().UpdateMarginRect();
        }
        void Lay(const std::u32string& s)
        {
            // The text passes through a C string, so a zero character in the input would end it
            // early.
            Laid().set_Text(mrt::Str(Utf8(s).c_str()));
            Laid().UpdateMarginRect();
            // Lays out at once, so the records can be read right after Lay without pumping a
            // frame.
            Laid().RebuildNow();
        }
        TM::TextLayoutInfo& Info() { return *Laid().layoutInfo; }
        // The index is not checked against the number of characters laid out, so a caller can also
        // look at records past that count.
        TM::MTX_CharacterInfo& Rec(int32_t i) { return Info().characters[static_cast<size_t>(i)]; }
        TM::MTX_LineRecord& LineAt(int32_t l) { return Info().lines[static_cast<size_t>(l)]; }
        // Pen positions relative to the first element's.
        std::vector<float> Pens()
        {
            // Subtracting the first pen removes the offset that alignment and margins give: "abc"
            // in the mono font at size 32 reads 0, 16, 32. An empty layout gives an empty list and
            // does not touch record 0.
            std::vector<float> pens;
            for (int32_t i = 0; i < Info().numChars; ++i)
                pens.push_back(Rec(i).penX - Rec(0).penX);
            return pens;
        }
        std::vector<int32_t> LineStarts()
        {
            std::vector<int32_t> starts;
            for (int32_t l = 0; l < Info().numLines; ++l)
                starts.push_back(LineAt(l).firstCharIndex);
            return starts;
        }
        // The caller chooses n; it is not limited to the character count of the layout.
        std::u32string Codes(int32_t n)
        {
            std::u32string s;
            for (int32_t i = 0; i < n; ++i)
                s += static_cast<char32_t>(Rec(i).code);
            return s;
        }

        struct LineStartCase
        {
            const char* name;
            float width;
            int32_t alignment;
            std::u32string input;
            std::vector<int32_t> starts;
        };
        // Each input wrapped at its width and alignment: its lines start
        // where the case says and together hold every element.
        void ExpectLineStarts(std::initializer_list<LineStartCase> cases)
        {
            for (const LineStartCase& c : cases)
            {
                // Wrapping and alignment stay on the text after the last case, so a test that goes
                // on with it has to set them again.
                Laid().wrap = true;
                Laid().alignment = c.alignment;
                // The size is set before the text is laid out, because the width decides the
                // breaks. A height of 400 holds ten lines of the mono font.
                Size(c.width, 400);
                Lay(c.input);
                EXPECT_EQ(LineStarts(), c.starts) << c.name;
                // Right line starts do not prove the line lengths, so the counts are summed as
                // well: a character dropped at a break, or counted in two lines, changes the
                // total.
                int32_t total = 0;
                for (int32_t l = 0; l < Info().numLines; ++l)
                    total += LineAt(l).numChars;
                EXPECT_EQ(total, Info().numChars) << c.name << ": no element lost";
            }
        }
    };

    // The class's own tree, as a stored file carries it.
    inline void BuildTree(mrt::Object* written, TypeTree& tree)
    {
        // The managed fields are visited between the begin and end of a root node that carries the
        // class's name. The object must not be null, as its class is read at once.
        TypeTreeBuildVisitor builder(tree);
        builder.BeginTransfer("Base", written->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(builder, written, written->GetClass(), nullptr);
        builder.EndTransfer();
    }
}
