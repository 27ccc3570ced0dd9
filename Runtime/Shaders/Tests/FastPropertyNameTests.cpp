/*
 * Checks how property names become integer ids and how ids turn back into names. Ordinary names
 * get consecutive ids from a list that starts with the empty name at 0, built-in names get fixed
 * ids with the top bits set, and -1 stands for no name. The table is shared by the whole process,
 * so names registered by one test stay registered for the next until the last test tears the table
 * down and builds it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
    int32_t Id(const char* name) { return GetPropertyNameId(name); }
}

TEST(FastPropertyName, TheEmptyNameIsZeroAndOrdinaryNamesCountOnInOrder)
{
    EXPECT_EQ(0, Id(""));
    EXPECT_STREQ("", FastPropertyName::GetName(0));
    // The count already includes the empty name at id 0, so it equals the next free id. Reading it
    // here keeps the test independent of names registered earlier in the process.
    int32_t before = FastPropertyNameTable::GetOrdinaryCount();
    int32_t first = Id("_FirstOrdinaryOfThisTest");
    EXPECT_EQ(before, first);
    EXPECT_EQ(first + 1, Id("_SecondOrdinaryOfThisTest"));
    // The same name twice: the same id, the list does not grow.
    EXPECT_EQ(first, Id("_FirstOrdinaryOfThisTest"));
    EXPECT_EQ(before + 2, FastPropertyNameTable::GetOrdinaryCount());
    EXPECT_STREQ("_SecondOrdinaryOfThisTest", FastPropertyName::GetName(first + 1));
}

TEST(FastPropertyName, BuiltInNamesKeepTheirFlaggedIds)
{
    // The id looked up and the name read back are listed apart because several names can share one
    // id. For example, "glstate_light0_position" gets 0x40000008, which reads back as
    // "vezoz_LightPosition0".
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* readsBack;
    };
    const Case cases[] = {
        {"_Time", 0x40000000u + 75, "_Time"},
        {"vezoz_MatrixV", 0x80000000u + 1, "vezoz_MatrixV"},
        {"white", 0xC0000000u, "white"},
        {"glstate_light0_position", 0x40000000u + 8, "vezoz_LightPosition0"},
        {"vezoz_LightColor", 0x40000000u, "vezoz_LightColor0"},
        {"_World2Shadow", 0x80000000u + 6, "vezoz_WorldToShadow0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t id = Id(c.name);
        // Compared unsigned because ids from 0x80000000 up are negative as int32_t.
        EXPECT_EQ(c.id, (uint32_t)id);
        EXPECT_TRUE(FastPropertyName::IsBuiltinId(id));
        EXPECT_STREQ(c.readsBack, FastPropertyName::GetName(id));
    }
}

TEST(FastPropertyName, CaseVariantsInstanceMatricesAndNoninitAreNotBuiltIn)
{
    // Starts away from -1, so the check below proves that Init wrote the variable.
    int32_t variable = 12345;
    FastPropertyName::Init(variable, "<noninit>");
    EXPECT_EQ(-1, variable);
    EXPECT_STREQ("<noninit>", FastPropertyName::GetName(-1));
    for (const char* name : {"_time", "VEZOZ_MATRIXV", "vezoz_ObjectToWorld", "_Object2World"})
    {
        SCOPED_TRACE(name);
        int32_t id = Id(name);
        EXPECT_GE(id, 0);
        EXPECT_FALSE(FastPropertyName::IsBuiltinId(id));
        EXPECT_STREQ(name, FastPropertyName::GetName(id));
    }
    // Ids never handed out read as "<noninit>".
    EXPECT_STREQ("<noninit>", FastPropertyName::GetName((int32_t)(0x40000000u + 121)));
    EXPECT_STREQ("<noninit>", FastPropertyName::GetName((int32_t)(0xC0000000u + 25)));
    EXPECT_STREQ("<noninit>", FastPropertyName::GetName((int32_t)(0x80000000u + 21)));
    // No flag bit is set here, so this is an ordinary id far past the end of the list.
    EXPECT_STREQ("<noninit>", FastPropertyName::GetName(0x3FFFFFF0));
}

TEST(FastPropertyName, HashesAreTheLowBitsOfTheCrcAndFindTheLastNameInOrder)
{
    const char* text = "_MainTex";
    // zlib serves as an independent reference; only the low 28 bits of its result are compared.
    uLong reference = crc32(0L, reinterpret_cast<const Bytef*>(text), (uInt)std::strlen(text));
    EXPECT_EQ((uint32_t)reference & 0x0FFFFFFFu, ComputePropertyNameHash(text));
    int32_t id = Id("_MainTex");
    int32_t found = 7;
    FastPropertyName::FindByNameHash(found, ComputePropertyNameHash("_MainTex"));
    EXPECT_EQ(id, found);
    // The variable still holds the id of "_MainTex", so reading -1 shows that a miss overwrites
    // the output.
    FastPropertyName::FindByNameHash(found, ComputePropertyNameHash("_NeverRegisteredAnywhere"));
    EXPECT_EQ(-1, found);
}

TEST(FastPropertyName, ThreadsRegisteringTheSameNamesAgreeOnTheirIds)
{
    const int kNames = 200;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("_Threaded" + std::to_string(i));
    // Each thread writes only its own inner vector, sized in advance, so the results need no lock.
    std::vector<std::vector<int32_t>> ids(4, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The stride t + 1 makes the threads meet the names in different orders. With t = 1, i
            // = 150 gives 300 % 200 = 100, so that thread registers the even names twice.
            for (int i = 0; i < kNames; ++i)
                ids[t][i] = Id(names[(i * (t + 1)) % kNames].c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kNames; ++i)
    {
        int32_t id = Id(names[i].c_str());
        EXPECT_STREQ(names[i].c_str(), FastPropertyName::GetName(id));
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(ids[t][i], Id(names[(i * (t + 1)) % kNames].c_str()));
    }
}

TEST(FastPropertyName, RegistrationsBeforeTheTableWaitAndArriveInQueueOrder)
{
    // Without the table, Init can only queue a registration. The variables passed from here on
    // must stay alive and in place until Initialize fills them in.
    FastPropertyNameTable::Cleanup();
    int32_t a = -1, b = -1, time = -1;
    FastPropertyName::Init(a, "_QueuedA");
    FastPropertyName::Init(b, "_QueuedB");
    FastPropertyName::Init(time, "_Time");
    EXPECT_EQ(-1, a);
    // The queue holds 500 registrations; the 501st is refused with an error.
    std::vector<int32_t> filler(kFastPropertyNameEarlyQueueSize - 3, -1);
    for (int32_t& variable : filler)
        FastPropertyName::Init(variable, "_Filler");
    int32_t refused = -1;
    {
        GfxLogCapture log;
        FastPropertyName::Init(refused, "_Refused");
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_NE(std::string::npos, log.messages[0].find("'_Refused' is ignored"));
    }
    FastPropertyNameTable::Initialize();
    EXPECT_EQ(-1, refused);
    // All fillers share one name and so one id. The empty name takes 0, the two queued names 1 and
    // 2, and "_Time" uses no ordinary id, which leaves 3.
    EXPECT_EQ(3, filler.back());
    EXPECT_EQ(0, Id(""));
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
    EXPECT_EQ((int32_t)(0x40000000u + 75), time);
    // The engine's own names were registered by start-up; register them anew.
    InitStereoConstantBufferNames();
}
