/*
 * Checks how a shader name leads to a shader, first through the names stored in a ScriptMapper and
 * then through a fixed table from old names to new ones. The tests add pairs of instance id and
 * name to a mapper and call RebuildNameMap before looking names up. Others cover the choice
 * between shaders of one name, the short form stored with the preload-only flag, and the search in
 * a dependency list. The fixture destroys the objects it made after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"

namespace ScriptMapperTestsFile
{

namespace
{
    class ScriptMapperTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            for (Object* object : created)
                DestroySingleObject(object);
        }
        Shader* MakeShader(const char* name, uint32_t hideFlags = 0)
        {
            Shader* shader = CreateObjectOfType<Shader>(kMemShader);
            shader->SetName(name);
            shader->SetHideFlags(hideFlags);
            created.push_back(shader);
            return shader;
        }
        ScriptMapper* MakeMapper()
        {
            ScriptMapper* mapper = CreateObjectOfType<ScriptMapper>();
            created.push_back(mapper);
            return mapper;
        }
        std::vector<Object*> created;
    };

    TEST(ScriptMapperNames, ReplacementTableIsExactAndCaseSensitive)
    {
        // Pins the table's size, so an entry added or dropped shows up even if none of the cases
        // below touches it.
        EXPECT_EQ(GetReplacementShaderNameCount(), 78);
        struct Case
        {
            const char* oldName;
            const char* newName;
        };
        // A null new name means that no replacement may be found. Names are not trimmed: the
        // leading space in " Diffuse" belongs to an entry of its own, while "Diffuse " with a
        // trailing space matches nothing. A name that is already new has no replacement either.
        const Case cases[] = {
            {"Diffuse", "Legacy Shaders/Diffuse"},
            {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
            {" Diffuse", "Legacy Shaders/Diffuse"},
            {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
            {"RenderFX/Skybox", "Skybox/6 Sided"},
            {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
            {"diffuse", nullptr},
            {"Diffuse ", nullptr},
            {"Legacy Shaders/Diffuse", nullptr},
        };
        for (const Case& c : cases)
        {
            const char* found = GetReplacementShaderName(c.oldName);
            if (c.newName == nullptr)
                EXPECT_EQ(found, nullptr) << c.oldName;
            else
                EXPECT_STREQ(found, c.newName) << c.oldName;
        }
    }

    TEST_F(ScriptMapperTest, FindsByNameThenByReplacementName)
    {
        ScriptMapper* mapper = MakeMapper();
        Shader* legacy = MakeShader("Legacy Shaders/Diffuse");
        mapper->GetShaders().Add(legacy->GetInstanceID(), "Legacy Shaders/Diffuse");
        // A shader that no longer exists under a name of its own.
        mapper->GetShaders().Add(legacy->GetInstanceID() + 100000, "Gone");
        mapper->GetShaders().RebuildNameMap();
        // "Diffuse" is not stored, so the table turns it into "Legacy Shaders/Diffuse", which is.
        // In lower case it misses in both places.
        EXPECT_EQ(mapper->FindShader("Diffuse"), legacy);
        EXPECT_EQ(mapper->FindShader("diffuse"), nullptr);
        // The name is stored but its id belongs to no object, so the lookup gives null.
        EXPECT_EQ(mapper->FindShader("Gone"), nullptr);
    }

    // The outcome is that of a walk in ascending id order where a later twin replaces the earlier
    // one unless the later one is a hidden builtin. With flags 0 and 0 the higher id wins; if both
    // are hidden, the lower one stays.
    TEST_F(ScriptMapperTest, HiddenBuiltinCopiesNeverDisplaceAFoundShader)
    {
        struct Case
        {
            uint32_t lowerFlags, higherFlags;
            bool expectLower;
        };
        const Case cases[] = {
            {0, kHiddenBuiltinHideFlags, true},
            {kHiddenBuiltinHideFlags, 0, false},
            {kHiddenBuiltinHideFlags, kHiddenBuiltinHideFlags, true},
            {0, 0, false},
        };
        for (const Case& c : cases)
        {
            ScriptMapper* mapper = MakeMapper();
            Shader* lower = MakeShader("Twin");
            Shader* higher = MakeShader("Twin");
            // The cases are stated by id, so the pair is put in order before the flags are given
            // out.
            if (lower->GetInstanceID() > higher->GetInstanceID())
                std::swap(lower, higher);
            lower->SetHideFlags(c.lowerFlags);
            higher->SetHideFlags(c.higherFlags);
            // The higher id is added first, to show that the ids decide and not the order of
            // adding.
            mapper->GetShaders().Add(higher->GetInstanceID(), "Twin");
            mapper->GetShaders().Add(lower->GetInstanceID(), "Twin");
            mapper->GetShaders().RebuildNameMap();
            EXPECT_EQ(mapper->FindShader("Twin"), c.expectLower ? lower : higher) << c.lowerFlags << " " << c.higherFlags;
        }
    }

    TEST_F(ScriptMapperTest, PreloadOnlyTransferStoresOnlyTheFlag)
    {
        ScriptMapper* mapper = MakeMapper();
        Shader* shader = MakeShader("Stored");
        mapper->GetShaders().Add(shader->GetInstanceID(), "Stored");
        mapper->GetShaders().RebuildNameMap();

        TypeTree tree;
        GenerateTypeTree(*mapper, tree, kShaderPreloadOnly);
        bool hasShaders = false, hasFlag = false;
        for (size_t i = 0; i < tree.NodeCount(); ++i)
        {
            const char* name = TypeTreeIterator(&tree, i).Name();
            hasShaders |= std::strcmp(name, "m_Shaders") == 0;
            hasFlag |= std::strcmp(name, "m_PreloadShaders") == 0;
        }
        EXPECT_FALSE(hasShaders);
        EXPECT_TRUE(hasFlag);

        dynamic_array<uint8_t> bytes;
        WriteObjectToBuffer(*mapper, bytes, kShaderPreloadOnly);
        EXPECT_EQ(bytes.size(), 1u) << "the flag byte alone";
        ScriptMapper* back = MakeMapper();
        // Stored under a name the written mapper does not have, so a read that replaced the maps
        // would lose it.
        back->GetShaders().Add(shader->GetInstanceID(), "Kept");
        back->GetShaders().RebuildNameMap();
        ReadObjectFromBuffer(*back, bytes, kShaderPreloadOnly);
        EXPECT_EQ(back->FindShader("Kept"), shader) << "the maps stay as they were";

        // A full write and read rebuilds the name index.
        WriteObjectToBuffer(*mapper, bytes);
        ScriptMapper* full = MakeMapper();
        ReadObjectFromBuffer(*full, bytes);
        EXPECT_EQ(full->FindShader("Stored"), shader);
        EXPECT_EQ(full->GetShaders().GetObjectToName().size(), 1u);
    }

    TEST_F(ScriptMapperTest, DependenciesFromTheListOrTheMapper)
    {
        Shader* legacy = MakeShader("Legacy Shaders/VertexLit");
        // The first id belongs to no shader, so the search has to pass over it to reach the
        // second.
        std::vector<int32_t> list{legacy->GetInstanceID() + 100000, legacy->GetInstanceID()};
        EXPECT_EQ(FindShaderForDependency("VertexLit", list, true), legacy) << "the replacement name matches in the list";
        EXPECT_EQ(FindShaderForDependency("Other", list, true), nullptr);
        // The search leaves the list as it was, including the id that leads nowhere.
        EXPECT_EQ(list.size(), 2u);
    }
}

}
