#pragma once

// The fixture of the UI text tests: the UI test world with two fonts made
// here, a dynamic one over DejaVu Sans (the bytes the built-in "Arial.ttf"
// ships, placed as that built-in resource) and a fixed-size one of native
// size 32, on a recording device that keeps the glyph textures' uploads.

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/serialize/PersistentManager.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "managed/ui/Text/FontUpdateTracker.h"
#include "managed/ui/Text/Text.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace TextTest
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    inline const char* const kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // The stored fields of a managed object, and the two ways to read them back.
    inline dynamic_array<uint8_t> Write(mrt::Object* instance)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, instance, instance->GetClass(), nullptr);
        writer.GetCachedWriter().End();
        return data;
    }

    inline bool ReadBinary(mrt::Object* instance, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader(0);
        reader.Begin(&source, 0, data.size());
        TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
        const bool ok = !reader.HasError();
        return reader.End() == data.size() && ok;
    }

    // Read under the tree of the written object's class, as a stored file carries it.
    inline bool ReadWithTreeOf(mrt::Object* written, mrt::Object* instance, const dynamic_array<uint8_t>& data)
    {
        TypeTree tree;
        TypeTreeBuildVisitor builder(tree);
        builder.BeginTransfer("Base", written->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(builder, written, written->GetClass(), nullptr);
        builder.EndTransfer();

        MemoryCacheReader source(data);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, data.size(), 0);
        reader.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
        TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
        reader.EndTransfer();
        reader.End();
        return !reader.HasError();
    }

    class TextDevice : public RecordingGfxDevice
    {
    public:
        TextDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }

    private:
        uint32_t m_Next = 0;
    };

    class TextFixture : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            VUI::FontUpdateTracker::ResetForTests();
            savedCaps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 4096;
            previousDevice = SetGfxDevice(&device);
            previousSource = SetSystemFontSource(&noSystemFonts);
            if (GetPersistentManagerIfExists() == nullptr)
            {
                CreatePersistentManager();
                ownsPersistentManager = true;
            }
            if (!GetBuiltinResourceManager().IsRegistered())
            {
                RegisterBuiltinResources();
                registeredBuiltins = true;
            }
        }
        void TearDown() override
        {
            VUI::FontUpdateTracker::ResetForTests();
            UiTestWorld::TearDown();
            for (auto it = natives.rbegin(); it != natives.rend(); ++it)
                DestroyObjectHighLevel(*it, true);
            natives.clear();
            // What this test set up goes with it, so the next test (of any
            // fixture, in any order) finds the engine as this one did.
            if (registeredBuiltins)
                DestroyAllBuiltinResources();
            registeredBuiltins = false;
            if (ownsPersistentManager)
                DestroyPersistentManager();
            ownsPersistentManager = false;
            SetSystemFontSource(previousSource == &noSystemFonts ? nullptr : previousSource);
            SetGfxDevice(previousDevice);
            GetGraphicsCaps() = savedCaps;
        }

        template <class T> mrt::Ref<T> Wrap(::Object* native)
        {
            return mrt::As<T>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(native)));
        }

        // DejaVu Sans as a dynamic font of size 16, placed under the built-in
        // font's id so that the built-in look-up finds it.
        mrt::Ref<VE::Font> DejaVu()
        {
            if (dejaVu)
                return dejaVu;
            const InstanceID id = GetBuiltinResourceInstanceID(TextRendering::Font::GetTypeStatic(), "Arial.ttf");
            TextRendering::Font* font = static_cast<TextRendering::Font*>(
                ProduceObjectOfType(TextRendering::Font::GetTypeStatic(), TextRendering::Font::GetTypeStatic(), id, kMemFont, kCreateObjectDefault));
            dejaVu = DynamicFont(font, kDejaVuFile, "Arial.ttf", "DejaVu Sans");
            return dejaVu;
        }

        // The font file's face as a dynamic font of size 16 in the given object.
        mrt::Ref<VE::Font> DynamicFont(TextRendering::Font* font, const char* file, const char* name, const char* faceName)
        {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_FALSE(bytes.empty()) << file;
            font->Reset();
            font->SetName(name);
            TextRendering::FontImpl& impl = font->GetImpl();
            impl.m_ConvertCase = -2;
            impl.m_FontNames.push_back(core::string(faceName, kMemFont));
            impl.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
            font->m_FontSize = 16;
            Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
            texture->Reset();
            font->m_Texture = texture;
            font->AwakeAfterLoad(2);
            natives.push_back(font);
            natives.push_back(texture);
            const mrt::Ref<VE::Font> wrapped = Wrap<VE::Font>(font);
            EXPECT_TRUE(wrapped);
            return wrapped;
        }

        // A fixed-size font of native size 32: every printable glyph a 10 x 20 box.
        mrt::Ref<VE::Font> FixedFont()
        {
            if (fixedFont)
                return fixedFont;
            TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
            font->Reset();
            font->SetName("Fixed");
            font->m_FontSize = 32;
            font->m_LineSpacing = 36.0f;
            TextRendering::FontImpl& impl = font->GetImpl();
            impl.m_Ascent = 26.0f;
            impl.m_Descent = -6.0f;
            for (int code = 32; code < 127; ++code)
            {
                TextRendering::CharacterInfo info;
                info.index = code;
                info.advance = 12.0f;
                info.vert = code == ' ' ? Rectf() : Rectf(0.0f, 20.0f, 10.0f, -20.0f);
                impl.m_CharacterRects.push_back(info);
            }
            font->AwakeAfterLoad(2);
            natives.push_back(font);
            fixedFont = Wrap<VE::Font>(font);
            EXPECT_TRUE(fixedFont);
            return fixedFont;
        }

        // A text of the given font on a rect below a canvas.
        mrt::Ref<VUI::Text> NewText(const char* name, const mrt::Ref<VE::Canvas>& canvas, const mrt::Ref<VE::Font>& font,
                                    float width = 100.0f, float height = 40.0f)
        {
            mrt::Ref<VUI::Text> text = NewGraphic<VUI::Text>(name, canvas ? canvas->get_transform() : nullptr, width, height);
            text->set_font(font);
            return text;
        }

        TextDevice device;
        FakeSystemFontSource noSystemFonts;
        GraphicsCaps savedCaps;
        GfxDevice* previousDevice = nullptr;
        ISystemFontSource* previousSource = nullptr;
        bool ownsPersistentManager = false;
        bool registeredBuiltins = false;
        std::vector<::Object*> natives;
        mrt::Ref<VE::Font> dejaVu, fixedFont;
    };

    // The same world for programs without a test runner (fuzz targets,
    // benchmarks): the engine started as the test programs start it, set up
    // once and kept for the whole run.
    class ProgramTextWorld : public TextFixture
    {
    public:
        static ProgramTextWorld& Get()
        {
            static ProgramTextWorld* s_World = [] {
                EngineStartOptions options;
                AddEngineAssemblies(options);
                options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", nullptr});
                StartProgramEngine(options);
                ProgramTextWorld* world = new ProgramTextWorld();
                world->SetUp();
                world->canvas = world->NewCanvas("Canvas");
                world->DejaVu();
                return world;
            }();
            return *s_World;
        }
        void TestBody() override {}
        mrt::Ref<VE::Canvas> canvas;
        using TextFixture::DejaVu;
        using TextFixture::DestroyNow;
        using TextFixture::NewText;
    };
}
