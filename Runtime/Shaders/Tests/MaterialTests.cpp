/*
 * Checks how Material stores, builds, shares and serializes its state, with a fake shader runtime
 * in place of a renderer. The fixture installs a table of function pointers whose callbacks find
 * their data through the global s_Fake, so materials here must be used between SetUp and TearDown.
 * MakeShader registers a default property sheet under the shader's instance id, a material is made
 * on that shader, and SetPass ends in FakeApply, which records what it was handed. The
 * serialization tests write a material to bytes and read it back through the binary reader, a type
 * tree or both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/FuzzSeedFile.h"

namespace MaterialTestsFile
{

namespace
{
    int32_t Id(const char* name) { return GetPropertyNameId(name); }

    // A stand-in shader runtime: default sheets by shader, one pass each,
    // and a record of the passes applied.
    struct FakeRuntime
    {
        // Keyed by instance id. The fixture holds one reference to each sheet and gives it up in
        // TearDown.
        std::map<InstanceID, ShaderPropertySheet*> defaults;
        Shader* errorShader = nullptr;
        struct Applied
        {
            InstanceID shader;
            int32_t pass;
            bool keywordSeen;
            float color;
        };
        std::vector<Applied> applied;
        // At -1 no keyword is watched and keywordSeen stays false. A test must set the index
        // before SetPass, because FakeApply samples the state during that call.
        int32_t watchedKeyword = -1;
    };
    // The callbacks take no user pointer, so they reach the running fixture through this global.
    FakeRuntime* s_Fake = nullptr;

    // Null for a shader without a sheet, which FakePassCount turns into zero passes.
    const ShaderPropertySheet* FakeDefaults(Shader& shader)
    {
        auto it = s_Fake->defaults.find(shader.GetInstanceID());
        return it == s_Fake->defaults.end() ? nullptr : it->second;
    }
    int32_t FakePassCount(Shader& shader) { return FakeDefaults(shader) != nullptr ? 1 : 0; }
    int32_t FakeApply(Shader& shader, int32_t, int32_t pass, const ShaderPropertySheet& sheet, GlobalShaderState& state,
                      uint32_t, bool)
    {
        // A sheet without _Color is recorded as -1, so a missing property cannot be taken for the
        // default red of 1.
        const int32_t index = sheet.FindVectorIndex(Id("_Color"));
        s_Fake->applied.push_back({shader.GetInstanceID(), pass,
                                   s_Fake->watchedKeyword >= 0 && state.keywords.IsEnabled(s_Fake->watchedKeyword),
                                   index >= 0 ? sheet.GetVector(index).x : -1.0f});
        return 0;
    }
    Shader* FakeErrorShader() { return s_Fake->errorShader; }

    // Entries go by position and must follow the field order of MaterialShaderRuntime; the null
    // ones are callbacks the fake does not provide.
    const MaterialShaderRuntime kFakeRuntime = {&FakeDefaults, nullptr, &FakePassCount, &FakeApply, &FakeErrorShader,
                                                nullptr, nullptr};

    // Matters only while ColorSpaceQuery is installed. TearDown removes the query, so the 1 left
    // by the gamma test does not reach later tests.
    int s_ColorSpace = 0;
    bool ColorSpaceQuery(int* space)
    {
        *space = s_ColorSpace;
        return true;
    }

    class MaterialTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Set before the table is installed, since a material call made after that may enter a
            // callback that dereferences it.
            s_Fake = &fake;
            previous = GetMaterialShaderRuntime();
            SetMaterialShaderRuntime(&kFakeRuntime);
            // Only this shader flags _Color as gamma, so the colour conversion test has to use it.
            // The declared names and defaults are the same for all three shaders.
            shader = MakeShader("Test/Lit", true);
            other = MakeShader("Test/Other", false);
            fake.errorShader = MakeShader("Hidden/InternalErrorShader", false);
        }
        void TearDown() override
        {
            // The fake table and s_Fake are still in place here, so a runtime call made during
            // destruction would find its data. An object listed twice would be destroyed twice.
            for (Object* object : created)
                DestroySingleObject(object);
            // Gives back the reference that came with construction in MakeShader, after the
            // materials that use these defaults are gone.
            for (auto& entry : fake.defaults)
                entry.second->Release();
            // The earlier table returns before s_Fake is cleared, so the fake callbacks are not
            // left installed without their data.
            SetMaterialShaderRuntime(previous);
            SetActiveColorSpaceQuery(nullptr);
            s_Fake = nullptr;
        }

        Shader* MakeShader(const char* name, bool gammaColor)
        {
            Shader* made = CreateObjectOfType<Shader>(kMemShader);
            made->SetName(name);
            ShaderPropertySheet* sheet = new (AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, 16))
                ShaderPropertySheet(kMemShader);
            // White converts to itself, so the default is 1 with or without the gamma flag; a
            // value such as 0.5 is needed to show the conversion.
            sheet->SetVector(Id("_Color"), Vector4f(1, 1, 1, 1), gammaColor ? (uint32_t)kSheetFlagGamma : 0u);
            sheet->SetFloat(Id("_Glossiness"), 0, 0.5f);
            sheet->AddTextureProperty(ShaderTexturePropertyName(Id("_MainTex")), nullptr);
            fake.defaults[made->GetInstanceID()] = sheet;
            created.push_back(made);
            return made;
        }
        Material* MakeMaterial(Shader* with)
        {
            Material* material = Material::CreateMaterial(with, 0);
            created.push_back(material);
            return material;
        }

        FakeRuntime fake;
        const MaterialShaderRuntime* previous = nullptr;
        Shader* shader = nullptr;
        Shader* other = nullptr;
        // Destroyed in TearDown. A test adds what it obtains in other ways, such as through
        // GetInstantiatedMaterial or CreateObjectOfType, exactly once.
        std::vector<Object*> created;
    };

    dynamic_array<uint8_t> WriteBinary(Material& material)
    {
        dynamic_array<uint8_t> data;
        WriteObjectToBuffer(material, data);
        return data;
    }

    void ReadBinary(Material& material, const dynamic_array<uint8_t>& data) { ReadObjectFromBuffer(material, data); }

    // Reads the bytes by following a tree that describes them, so a test can alter the tree and
    // leave the data alone, as the version 3 case does. The Base transfer encloses the whole
    // object and has to be closed before End.
    void ReadTypeTree(Material& material, const TypeTree& tree, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, data.size());
        reader.BeginTransfer("Base", "Material", nullptr, kAcceptAnyType);
        material.TransferTypeTreeRead(reader);
        reader.EndTransfer();
        reader.End();
    }

    TEST_F(MaterialTest, UndeclaredValuesLiveOnlyInTheBuiltSheet)
    {
        Material* material = MakeMaterial(shader);
        const int32_t extra = Id("_NotDeclared");
        material->SetFloat(extra, 3.0f);
        EXPECT_TRUE(material->HasProperty(extra));
        EXPECT_EQ(material->GetSavedProperties().m_Floats.count(extra), 0u);
        material->SetFloat(Id("_Glossiness"), 0.25f);
        EXPECT_EQ(material->GetSavedProperties().m_Floats[Id("_Glossiness")], 0.25f);

        // The new shader also declares _Glossiness, with a default of 0.5, so the 0.25 read below
        // can only come from the saved values.
        material->SetShader(other);
        EXPECT_FALSE(material->HasProperty(extra)) << "a rebuild drops what the shader does not declare";
        EXPECT_EQ(material->GetFloat(Id("_Glossiness")), 0.25f) << "saved values survive the rebuild";
    }

    // Compares the stored bytes with what the getter returns. On the sRGB curve 0.5 becomes ((0.5
    // + 0.055) / 1.055)^2.4, about 0.214, while alpha is not converted and stays exactly 0.5. Red
    // passes through the curve twice, there and back, hence its tolerance.
    TEST_F(MaterialTest, GammaColourIsStoredLinearAndReadBackAsGiven)
    {
        s_ColorSpace = 1;
        SetActiveColorSpaceQuery(&ColorSpaceQuery);
        Material* material = MakeMaterial(shader);
        material->SetColor(Id("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        const ShaderPropertySheet& sheet = material->GetProperties();
        const int32_t index = sheet.FindVectorIndex(Id("_Color"));
        ASSERT_GE(index, 0);
        Vector4f raw;
        // Copies from the value storage at the descriptor's byte offset, because GetColor would
        // undo the conversion and hide what is stored.
        std::memcpy(&raw, sheet.GetValueData() + ShaderPropertySheet::DescOffset(sheet.GetDescriptor(index)), sizeof(raw));
        EXPECT_NEAR(raw.x, 0.214f, 0.001f);
        EXPECT_NEAR(raw.z, 0.214f, 0.001f);
        EXPECT_EQ(raw.w, 0.5f);
        const ColorRGBAf back = material->GetColor(Id("_Color"));
        EXPECT_NEAR(back.r, 0.5f, 1e-5f);
        EXPECT_EQ(back.a, 0.5f);
    }

    // A tag of the test's own is set beside RenderType to show that SetShader clears that one tag
    // and not the whole tag map. The unset values are -1 for the queue and 0 for a tag.
    TEST_F(MaterialTest, ShaderChangeResetsQueueAndRenderTypeOnly)
    {
        Material* material = MakeMaterial(shader);
        material->SetCustomRenderQueue(3000);
        material->SetTagValue(kShaderTagRenderType, GetShaderTagID("Opaque"));
        const int32_t custom = GetShaderTagID("MaterialTestTag");
        material->SetTagValue(custom, kShaderTagTrue);
        material->SetShader(other);
        EXPECT_EQ(material->GetCustomRenderQueue(), -1);
        EXPECT_EQ(material->GetTagValue(kShaderTagRenderType), 0);
        EXPECT_EQ(material->GetTagValue(custom), kShaderTagTrue);
    }

    TEST_F(MaterialTest, InstancePerRendererIsMadeOnce)
    {
        Material* material = MakeMaterial(shader);
        material->SetName("Body");
        const InstanceID renderer = 4242;
        Material* first = Material::GetInstantiatedMaterial(material, renderer);
        created.push_back(first);
        // Passes the instance back in, as a renderer does that already holds one. It must be
        // recognised by its owner and returned, or each access would make another copy. Being the
        // same object, it is not added to the created list again.
        Material* second = Material::GetInstantiatedMaterial(first, renderer);
        EXPECT_EQ(first, second);
        EXPECT_NE(first, material);
        EXPECT_STREQ(first->GetName(), "Body (Instance)");
        EXPECT_EQ(first->PeekSharedMaterialData()->owner, first->GetInstanceID());
    }

    TEST_F(MaterialTest, BuiltinMaterialsAreMadeOnceOnTheErrorShaderWithoutAMapper)
    {
        // A loaded mapper could supply a real shader by name, and the check for the error shader
        // below would then not hold.
        ASSERT_EQ(GetScriptMapperIfLoaded(), nullptr);
        Material* standard = GetBuiltinStandardMaterial();
        ASSERT_NE(standard, nullptr);
        created.push_back(standard);
        EXPECT_EQ(GetBuiltinStandardMaterial(), standard);
        EXPECT_EQ(standard->GetShader(), fake.errorShader);
        EXPECT_EQ(standard->GetHideFlags(), kHiddenBuiltinHideFlags);
        Material* stencil = GetStencilWriteMaterial();
        created.push_back(stencil);
        EXPECT_NE(stencil, standard);

        // A renderer without a material gets an instance of the standard one.
        Material* instance = Material::GetInstantiatedMaterial(nullptr, 77);
        created.push_back(instance);
        EXPECT_NE(instance, standard);
        EXPECT_EQ(instance->GetOwnerID(), 77);
    }

    // Shared data is copied on write: a value set after an acquire must not show in the data
    // already handed out. The first half checks this on one thread, where held keeps 0.5 while
    // next has 0.9; the second half repeats it with a reader on another thread.
    TEST_F(MaterialTest, HoldersKeepTheirSnapshot)
    {
        Material* material = MakeMaterial(shader);
        const int32_t gloss = Id("_Glossiness");
        SharedMaterialData* held = material->AcquireSharedMaterialData();
        material->SetFloat(gloss, 0.9f);
        const ShaderPropertySheet& old = held->properties;
        EXPECT_EQ(old.GetFloat(old.FindFloatIndex(gloss)), 0.5f);
        SharedMaterialData* next = material->AcquireSharedMaterialData();
        EXPECT_NE(next, held);
        EXPECT_EQ(next->properties.GetFloat(next->properties.FindFloatIndex(gloss)), 0.9f);
        held->Release();
        next->Release();

        // The material's thread acquires and keeps setting values while
        // another thread reads and releases what it was handed.
        std::mutex mutex;
        // The mutex guards handed and done. The reader alone uses lastSeen and ordered until join,
        // which makes its writes visible to the final checks, so these two need no lock.
        std::vector<SharedMaterialData*> handed;
        bool done = false;
        float lastSeen = -1.0f;
        bool ordered = true;
        std::thread reader([&] {
            for (;;)
            {
                std::vector<SharedMaterialData*> batch;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    // Taking the whole batch and working on it outside the lock lets the main
                    // thread go on setting values while the reader reads, which is the overlap
                    // under test.
                    batch.swap(handed);
                    // Both conditions are needed: done may be set while data still waits, and
                    // leaving then would lose those references and miss the final 199.
                    if (batch.empty() && done)
                        return;
                }
                for (SharedMaterialData* data : batch)
                {
                    const float seen = data->properties.GetFloat(data->properties.FindFloatIndex(gloss));
                    // Starts from -1, so the first value, 0, passes. If the data acquired at 5
                    // were overwritten with 6, the reader would see 6 twice and the strict
                    // comparison would fail.
                    ordered &= seen > lastSeen;
                    lastSeen = seen;
                    // The reference came over with the pointer, so it is released here and the
                    // main thread must not release it too.
                    data->Release();
                }
            }
        });
        for (int i = 0; i < 200; ++i)
        {
            material->SetFloat(gloss, (float)i);
            SharedMaterialData* data = material->AcquireSharedMaterialData();
            // Locked for the push alone. SetFloat and the acquire run outside the mutex, or they
            // could not overlap with the reader.
            std::lock_guard<std::mutex> lock(mutex);
            handed.push_back(data);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        reader.join();
        EXPECT_TRUE(ordered) << "each holder saw the value of its own acquisition";
        EXPECT_EQ(lastSeen, 199.0f);
    }

    TEST_F(MaterialTest, WithoutAShaderTheErrorShaderServes)
    {
        Material* material = MakeMaterial(nullptr);
        EXPECT_EQ(material->GetShader(), fake.errorShader);
        EXPECT_TRUE(material->IsSharedMaterialDataReady());
        EXPECT_EQ(material->GetPassCount(), 1);
        GlobalShaderState state;
        EXPECT_EQ(material->SetPass(0, state, 0, false), 0);
        // Asserted rather than expected, because the next line indexes the first element.
        ASSERT_EQ(fake.applied.size(), 1u);
        EXPECT_EQ(fake.applied[0].shader, fake.errorShader->GetInstanceID());
    }

    TEST_F(MaterialTest, KeywordsReachThePassAndRepeatsChangeNothing)
    {
        Material* material = MakeMaterial(shader);
        material->EnableKeyword("FOG_LINEAR");
        fake.watchedKeyword = GetShaderKeywordIndex("FOG_LINEAR", kShaderKeywordTypeUserDefined);
        EXPECT_EQ(material->GetShaderKeywordString(), "FOG_LINEAR");
        // Holding a reference gives the pointer check its meaning: a real change to held data
        // would lead to new data, as HoldersKeepTheirSnapshot shows.
        SharedMaterialData* data = material->AcquireSharedMaterialData();
        material->EnableKeyword("FOG_LINEAR");
        EXPECT_EQ(material->PeekSharedMaterialData(), data) << "an enabled keyword neither copies nor marks stale";
        EXPECT_TRUE(material->IsSharedMaterialDataReady());
        data->Release();

        GlobalShaderState state;
        material->SetPass(0, state, 0, false);
        ASSERT_EQ(fake.applied.size(), 1u);
        EXPECT_TRUE(fake.applied[0].keywordSeen);
        EXPECT_FALSE(state.keywords.IsEnabled(fake.watchedKeyword)) << "the state gets its own set back";
        // The material was given no colour, so this 1 comes from the shader's default sheet.
        EXPECT_EQ(fake.applied[0].color, 1.0f);
    }

    // The checksum follows the present state and not its history: going from 0.5 to 0.75 and back
    // gives the first value again, so an explicit 0.5 counts the same as the shader's default.
    TEST_F(MaterialTest, CrcCoversShaderKeywordsAndSavedValues)
    {
        Material* material = MakeMaterial(shader);
        const uint32_t base = material->ComputeCRC();
        material->SetFloat(Id("_Glossiness"), 0.75f);
        const uint32_t changed = material->ComputeCRC();
        EXPECT_NE(base, changed);
        material->SetFloat(Id("_Glossiness"), 0.5f);
        EXPECT_EQ(material->ComputeCRC(), base);

        // Fixed inputs give a fixed value: no shader runtime, so nothing is
        // built and the maps stay empty.
        SetMaterialShaderRuntime(nullptr);
        Material* bare = Material::CreateEmpty();
        created.push_back(bare);
        // Only the creation had to run without a runtime; the fake one returns for the rest of the
        // test.
        SetMaterialShaderRuntime(&kFakeRuntime);
        EXPECT_EQ(bare->ComputeCRC(), 0x6AB6B2D5u) << "CRC-32 of a zero shader id and an empty keyword set";
    }

    // Values are chosen away from their defaults, such as a gloss of 0.125 instead of 0.5 and a
    // queue of 2450 instead of -1, so a field skipped on reading cannot pass by chance. Both
    // rounds read the same bytes, first with the binary reader and then by the type tree.
    TEST_F(MaterialTest, BinaryAndTypeTreeReadsKeepEveryField)
    {
        Material* material = MakeMaterial(shader);
        material->SetName("Saved");
        material->SetFloat(Id("_Glossiness"), 0.125f);
        material->SetColor(Id("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        material->SetTextureScaleOffset(Id("_MainTex"), Vector2f(2, 2), Vector2f(0.5f, 0.25f));
        material->EnableKeyword("FOG_EXP2");
        material->SetCustomRenderQueue(2450);
        material->SetEnableInstancingVariants(true);
        material->SetDoubleSidedGI(true);
        material->SetTagValue(kShaderTagRenderType, GetShaderTagID("TransparentCutout"));
        const dynamic_array<uint8_t> written = WriteBinary(*material);
        TypeTree tree;
        GenerateTypeTree(*material, tree);

        for (int path = 0; path < 2; ++path)
        {
            Material* back = CreateObjectOfType<Material>(kMemMaterial);
            created.push_back(back);
            if (path == 0)
                ReadBinary(*back, written);
            else
                ReadTypeTree(*back, tree, written);
            back->AwakeAfterLoad(0);
            // Adds the round to each failure message, since both readers share the checks below.
            SCOPED_TRACE(path);
            EXPECT_STREQ(back->GetName(), "Saved");
            EXPECT_EQ(back->GetShaderInstanceID(), shader->GetInstanceID());
            EXPECT_EQ(back->GetShaderKeywordString(), "FOG_EXP2");
            EXPECT_EQ(back->GetCustomRenderQueue(), 2450);
            EXPECT_TRUE(back->GetEnableInstancingVariants());
            EXPECT_TRUE(back->GetDoubleSidedGI());
            EXPECT_EQ(back->GetLightmapFlags(), 4u);
            EXPECT_EQ(back->GetTagValue(kShaderTagRenderType), GetShaderTagID("TransparentCutout"));
            EXPECT_EQ(back->GetSavedProperties().m_Floats, material->GetSavedProperties().m_Floats);
            // Only the count is compared here; the byte comparison at the end covers the colour
            // values.
            EXPECT_EQ(back->GetSavedProperties().m_Colors.size(), material->GetSavedProperties().m_Colors.size());
            EXPECT_EQ(back->GetSavedProperties().m_TexEnvs[Id("_MainTex")].m_Offset.y, 0.25f);
            EXPECT_EQ(back->GetFloat(Id("_Glossiness")), 0.125f);
            // Writing the copy again catches a stored field that no check above names. The sizes
            // are asserted first, as memcmp would run past the end of a shorter buffer.
            const dynamic_array<uint8_t> again = WriteBinary(*back);
            ASSERT_EQ(again.size(), written.size());
            EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);
        }
    }

    // Covers three rules of the stored form: tags match whatever their case and are written in the
    // registered spelling, a read replaces the disabled passes instead of adding to them, and
    // keyword text depends on the stored version.
    TEST_F(MaterialTest, StoredTagsPassesAndOldVersions)
    {
        Material* material = MakeMaterial(shader);
        material->EnableKeyword("SHADOWS_SOFT");
        // A tag text differing from a registered one only in case.
        material->SetTagValue(GetShaderTagID("rendertype"), GetShaderTagID("opaque"));
        const dynamic_array<uint8_t> written = WriteBinary(*material);
        const char registered[] = "RenderType";
        // Searches the raw bytes, because reading the tag back would accept either spelling. The
        // length leaves out the terminating zero.
        const char* found = static_cast<const char*>(
            memmem(written.data(), written.size(), registered, sizeof(registered) - 1));
        EXPECT_NE(found, nullptr) << "written back in the registered spelling";

        TypeTree tree;
        GenerateTypeTree(*material, tree);
        Material* back = CreateObjectOfType<Material>(kMemMaterial);
        created.push_back(back);
        ReadTypeTree(*back, tree, written);
        EXPECT_EQ(back->GetTagValue(kShaderTagRenderType), GetShaderTagID("Opaque"));

        // An empty stored list clears the disabled passes of the object read into.
        Material* withPass = MakeMaterial(shader);
        const_cast<dynamic_array<int32_t>*>(withPass->GetDisabledPasses())->push_back(GetShaderTagID("SHADOWCASTER"));
        // The tree made from the first material fits this one too, as it describes the layout of
        // the type and not the contents of one object.
        ReadTypeTree(*back, tree, WriteBinary(*withPass));
        ASSERT_EQ(back->GetDisabledPasses()->size(), 1u);
        EXPECT_EQ((*back->GetDisabledPasses())[0], (int32_t)kShaderTagShadowCaster);
        ReadTypeTree(*back, tree, written);
        EXPECT_TRUE(back->GetDisabledPasses()->empty());

        // Version 3 stored no keyword text: the field is not read.
        tree.GetNode(0).m_Version = 3;
        Material* old = CreateObjectOfType<Material>(kMemMaterial);
        created.push_back(old);
        ReadTypeTree(*old, tree, written);
        EXPECT_EQ(old->GetShaderKeywordString(), "");
    }
    TEST_F(MaterialTest, ADamagedRecordLogsAndStillAppliesWithTheErrorShader)
    {
        Material* material = MakeMaterial(shader);
        material->SetFloat(Id("_Glossiness"), 0.125f);
        dynamic_array<uint8_t> bytes = WriteBinary(*material);
        // The shader reference points nowhere and the record ends early.
        const size_t nameLength = std::strlen(material->GetName());
        const int32_t missing = 0x7FFFFFF0;
        // The record starts with a 4-byte name length and the characters padded to a multiple of
        // 4, and the shader's id follows. A name of 5 characters takes 8 bytes, which puts the id
        // at 4 + 8 = 12.
        std::memcpy(bytes.data() + 4 + ((nameLength + 3) & ~size_t(3)), &missing, 4);
        // The cut is at the end, so the altered shader id near the start is still read before the
        // data runs out.
        bytes.resize(bytes.size() - 6);

        std::vector<std::string> messages;
        // Captures nothing, so it converts to a plain function pointer, and the vector comes in
        // through user. A null message becomes an empty string, since std::string cannot be built
        // from null.
        auto capture = [](void* user, const LogEntry& entry, LogType, bool) {
            static_cast<std::vector<std::string>*>(user)->push_back(entry.message != nullptr ? entry.message : "");
        };
        RegisterLogCallback(capture, &messages);
        Material* back = CreateObjectOfType<Material>(kMemMaterial);
        created.push_back(back);
        ReadObjectFromBuffer(*back, bytes);
        // Removed with the same callback and user pointer it was registered with, before messages
        // goes out of scope.
        UnregisterLogCallback(capture, &messages);
        EXPECT_NE(std::find(messages.begin(), messages.end(), "Error while reading serialized data."), messages.end());

        back->AwakeAfterLoad(0);
        EXPECT_EQ(back->GetShader(), fake.errorShader);
        GlobalShaderState state;
        EXPECT_EQ(back->SetPass(0, state, 0, false), 0);
        // Calling back() on an empty vector is undefined, so the test must stop here if nothing
        // was applied.
        ASSERT_FALSE(fake.applied.empty());
        EXPECT_EQ(fake.applied.back().shader, fake.errorShader->GetInstanceID());
    }

    // The seeds of the material fuzz target: VZ_WRITE_MATERIAL_SEEDS=<dir>
    // writes them (fuzz/corpus/MaterialRead is made this way).
    TEST_F(MaterialTest, FuzzSeeds)
    {
        const char* dir = std::getenv("VZ_WRITE_MATERIAL_SEEDS");
        if (dir == nullptr)
            GTEST_SKIP() << "seeds are written only on request";
        Material* material = MakeMaterial(shader);
        material->SetName("Seed");
        material->SetColor(Id("_Color"), ColorRGBAf(1, 0, 0, 1));
        material->SetTextureScaleOffset(Id("_MainTex"), Vector2f(2, 2), Vector2f(0, 0.5f));
        material->EnableKeyword("FOG_EXP");
        material->SetTagValue(kShaderTagRenderType, GetShaderTagID("Opaque"));
        const_cast<dynamic_array<int32_t>*>(material->GetDisabledPasses())->push_back(kShaderTagShadowCaster);
        // A colour, a texture transform, a keyword, a tag and a disabled pass are set, so the
        // lists in the seed have entries for a reader to walk.
        const dynamic_array<uint8_t> stored = WriteBinary(*material);

        ScriptMapper* mapper = CreateObjectOfType<ScriptMapper>();
        created.push_back(mapper);
        mapper->GetShaders().Add(shader->GetInstanceID(), "Legacy Shaders/Diffuse");
        // The same name for a second shader puts a duplicate into the seed, the case where a
        // lookup by name has to choose.
        mapper->GetShaders().Add(other->GetInstanceID(), "Legacy Shaders/Diffuse");
        mapper->GetShaders().RebuildNameMap();
        dynamic_array<uint8_t> mapperBytes;
        WriteObjectToBuffer(*mapper, mapperBytes);

        // The mode tells the target how to read the bytes: 0 and 1 take the same material data as
        // binary or by type tree, 2 and 3 do so for the mapper. A length below the full size cuts
        // the seed short.
        auto write = [&](const char* name, uint8_t mode, const dynamic_array<uint8_t>& bytes, size_t length) {
            EXPECT_TRUE(WriteFuzzSeed(dir, name, mode, bytes.data(), length)) << name;
        };
        write("material-binary", 0, stored, stored.size());
        write("material-typetree", 1, stored, stored.size());
        write("material-truncated", 0, stored, stored.size() / 2);
        write("scriptmapper-binary", 2, mapperBytes, mapperBytes.size());
        write("scriptmapper-typetree", 3, mapperBytes, mapperBytes.size());
    }
}

}
