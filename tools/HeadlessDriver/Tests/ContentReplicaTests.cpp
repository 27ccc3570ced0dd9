// A career world's content is a replica of the objects the first world read
// from the content texts: the replica is what reading the text anew makes,
// field by field, and a career played on one world leaves nothing in the
// next world's content.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Platform/JsonSerializer/JsonDictionaries.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "game/flow/GameDataLoader.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/rules/PlatformCatalog.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

// A namespace of its own: the area's tests build in one batch.
namespace contentreplica
{
    class ContentReplicaTest : public EngineTest::EngineFixture
    {
    };

    const std::string& ContentFolder()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    struct ContentText
    {
        const char* relative;
        mrt::ClassInfo* type;
    };

    // The order counts: the offices test takes entry 0 and casts what it reads to
    // GameDataSnapshot.
    std::vector<ContentText> ContentTexts()
    {
        return {{"DataRegistry.json", mrt::TypeOf<Game::GameDataSnapshot>::Get()},
                {"SecondaryData.json", mrt::TypeOf<Game::DevelopmentConfig>::Get()},
                {"InjectedData.json", mrt::TypeOf<Game::PlatformCatalog>::Get()}};
    }

    // Builds a new serializer with the game loader's converters on each call, so no two results
    // share one. A file that does not open leaves the text empty and is not reported here; callers
    // check the returned reference.
    mrt::Ref<mrt::Object> ReadAnew(const ContentText& text)
    {
        std::ifstream in(ContentFolder() + "/" + text.relative, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        jsonser::JsonSerializer serializer(Game::GameDataLoader::MakeConverters());
        return serializer.Deserialize(all.str(), text.type);
    }

    // Every registered field of every object reached, in the fields'
    // order, private and unsaved ones too: class names, texts, the bytes of
    // values, list and array lengths (and a list's capacity). An object met
    // again is named by the number of its first meeting, so that shared
    // objects show. What a read cannot make (a logger) shows its class only.
    class Dump
    {
    public:
        // Good for one call per Dump: m_Out and m_Seen are not reset, so a second call would
        // return the first text again and name shared objects as already met. Callers make a
        // temporary each time.
        std::string Of(mrt::Object* o)
        {
            Object(o, "");
            return m_Out.str();
        }

    private:
        // Writes the object's class, then picks the form by kind. Slot and Field call back into it
        // for what the object holds, with the path grown by one step.
        void Object(mrt::Object* o, const std::string& path)
        {
            m_Out << path << " = ";
            if (!o)
            {
                m_Out << "null\n";
                return;
            }
            mrt::ClassInfo* type = o->GetClass();
            m_Out << type->FullName();
            // Handled before m_Seen, so a string takes no number, and two equal texts print alike
            // whether or not they are one object.
            if (type == mrt::TypeOf<mrt::String>::Get())
            {
                m_Out << " \"" << static_cast<mrt::String*>(o)->ToUtf8() << "\"\n";
                return;
            }
            if (auto seen = m_Seen.find(o); seen != m_Seen.end())
            {
                m_Out << " #" << seen->second << " again\n";
                return;
            }
            const int number = static_cast<int>(m_Seen.size());
            // Entered before the contents are walked, so an object that leads back to itself ends
            // at "again" instead of recursing for good. The size taken before the insertion is the
            // number: the root gets #0 unless it is a string.
            m_Seen.emplace(o, number);
            m_Out << " #" << number << "\n";
            if (type->IsArray())
            {
                auto* a = static_cast<mrt::ArrayBase*>(o);
                m_Out << path << ".length = " << a->LongLength() << "\n";
                for (int64_t i = 0; i < a->LongLength(); ++i)
                    Slot(type->ElementClass(), a->ElementAddress(i), path + "[" + std::to_string(i) + "]");
                return;
            }
            if (type->IsValueType())
                return Slot(type, mrt::UnboxAddress(o), path + ".value");
            static mrt::ClassInfo* const s_List = mrt::Registry::Get().CoreLibrary().FindClass("System.Collections.Generic", "List`1");
            if (type->IsGenericInstance() && type->GenericDefinition() == s_List)
            {
                // Reads the list by its memory layout: items pointer at byte 16, count at 24,
                // version at 28. A change of that layout must be followed here. The version is
                // compared too, so lists with equal elements but different versions differ.
                const char* bytes = reinterpret_cast<const char*>(o);
                int32_t size = 0;
                int32_t version = 0;
                std::memcpy(&size, bytes + 24, sizeof size);
                std::memcpy(&version, bytes + 28, sizeof version);
                m_Out << path << ".count = " << size << " version " << version << "\n";
                // ArrayBase serves only as the declared type; Object asks the stored array for its
                // real class. Elements past the count are dumped as well: count 3 in an array of 4
                // still prints items[3].
                return Slot(mrt::TypeOf<mrt::ArrayBase>::Get(), bytes + 16, path + ".items");
            }
            // Entries are numbered in the order forEach visits them, so the same pairs in another
            // order count as a difference.
            if (const jsonser::DictionaryAccess* d = jsonser::FindDictionaryAccess(type))
            {
                int i = 0;
                d->forEach(o, [&](const void* k, const void* v) {
                    Slot(d->keyType, k, path + "{" + std::to_string(i) + "}.key");
                    Slot(d->valueType, v, path + "{" + std::to_string(i) + "}.value");
                    ++i;
                });
                return;
            }
            if (!type->CanCreateInstance())
                return;
            // Goes from the object's own class up through its parents. The path does not name the
            // declaring class, so fields of one name in both are told apart only by this order.
            for (mrt::ClassInfo* c = type; c; c = c->Parent())
                for (mrt::FieldInfo* f : c->Fields())
                    if (!f->IsStatic())
                        Field(*f, o, path);
        }

        void Field(const mrt::FieldInfo& f, mrt::Object* base, const std::string& path)
        {
            // Only the name is printed, so the values of such a field are not compared.
            if (!f.GetType())
            {
                m_Out << path << "." << f.Name() << " (unregistered type)\n";
                return;
            }
            Slot(f.GetType(), f.AddressIn(base), path + "." + f.Name());
        }

        // Prints what lies at an address, by declared type: a reference is followed, a struct is
        // taken apart into its fields, and enums and types without registered fields are printed
        // as bytes.
        void Slot(mrt::ClassInfo* type, const void* address, const std::string& path)
        {
            if (type->IsReferenceType())
            {
                void* stored = *static_cast<void* const*>(address);
                return Object(stored ? type->ReferenceToObject(stored) : nullptr, path);
            }
            // Going by fields keeps a struct's padding bytes, which may hold anything, out of the
            // comparison.
            if (!type->IsEnum() && !type->Fields().empty())
            {
                // AddressIn counts from the start of an object, header included, but a struct
                // inside another object or array has no header. Stepping back by the header's size
                // makes up for it: with a header of H bytes, a field 4 bytes into the struct lies
                // at address - H + (H + 4) = address + 4. No object begins at this base, so it may
                // serve only to compute addresses.
                auto* base = reinterpret_cast<mrt::Object*>(const_cast<char*>(static_cast<const char*>(address)) - sizeof(mrt::Object));
                for (mrt::FieldInfo* f : type->Fields())
                    if (!f->IsStatic())
                        Field(*f, base, path);
                return;
            }
            m_Out << path << " = " << type->FullName() << " ";
            // Unsigned, so that byte ff prints as "ff" and not sign-extended. Bytes come in memory
            // order: an int32 of 1 prints 01000000 on a little-endian machine. Doubles are thus
            // compared bit by bit, and 0.0 differs from -0.0.
            const auto* bytes = static_cast<const unsigned char*>(address);
            for (int32_t i = 0; i < type->ValueSize(); ++i)
            {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
                m_Out << hex;
            }
            m_Out << "\n";
        }

        std::ostringstream m_Out;
        // Addresses stay out of the text, since they differ between two equal graphs. The pointers
        // own nothing; the caller's reference must keep the graph alive during the dump.
        std::map<const mrt::Object*, int> m_Seen;
    };

    // The first line where two dumps differ, or "".
    std::string FirstDifference(const std::string& a, const std::string& b)
    {
        std::istringstream x(a), y(b);
        std::string lx, ly;
        int line = 1;
        while (true)
        {
            const bool more = static_cast<bool>(std::getline(x, lx));
            const bool moreToo = static_cast<bool>(std::getline(y, ly));
            if (!more && !moreToo)
                return "";
            // The wording is fixed, so the text read anew must be passed first and the world's
            // second.
            if (more != moreToo || lx != ly)
                return "line " + std::to_string(line) + ": read anew '" + (more ? lx : "(end)") + "', the world's '" + (moreToo ? ly : "(end)") + "'";
            ++line;
        }
    }

    void ExpectReplicasAreTheTextsReadAnew(const char* when)
    {
        for (const ContentText& text : ContentTexts())
        {
            const mrt::Ref<mrt::Object> anew = ReadAnew(text);
            const mrt::Ref<mrt::Object> replica = DriverTest::ReadContentData(ContentFolder(), text.relative, text.type);
            // A failed ASSERT leaves only this function: the remaining texts go unchecked, but the
            // calling test carries on.
            ASSERT_TRUE(anew && replica) << text.relative;
            const std::string expected = Dump().Of(anew.Get());
            const std::string got = Dump().Of(replica.Get());
            // Two nearly empty dumps would also be equal; the size shows that the walk went into
            // the content.
            EXPECT_GT(expected.size(), 1000u) << text.relative;
            EXPECT_EQ(FirstDifference(expected, got), "") << text.relative << ", " << when;
        }
    }

    TEST_F(ContentReplicaTest, TheWorldsContentIsTheTextReadAnewFieldByFieldAndACareerLeavesNothingInTheNextWorlds)
    {
        ExpectReplicasAreTheTextsReadAnew("before any career");
        driver::DriverOptions options;
        options.seed = 3;
        options.years = 1;
        const DriverTest::CareerRun played = DriverTest::PlayCareer(options, nullptr, ContentFolder());
        // Without a year really played, the second comparison would prove nothing about what a
        // career leaves behind.
        ASSERT_GE(played.summary.yearsPlayed, 1.0);
        ExpectReplicasAreTheTextsReadAnew("after a career");
    }

    TEST_F(ContentReplicaTest, ACareerPlaysAlikeOnEveryWorldOfAProcess)
    {
        driver::DriverOptions options;
        options.seed = 5;
        options.years = 1;
        options.weekHashes = true;
        const DriverTest::CareerRun first = DriverTest::PlayCareer(options, nullptr, ContentFolder());
        // A career of another seed in between gives anything left over in the process a chance to
        // show in the third run.
        options.seed = 6;
        (void)DriverTest::PlayCareer(options, nullptr, ContentFolder());
        options.seed = 5;
        const DriverTest::CareerRun again = DriverTest::PlayCareer(options, nullptr, ContentFolder());
        // Two empty lists would be equal too. A year has 48 game weeks, so more than 40 hashes
        // also rules out a run that stopped early.
        ASSERT_GT(first.weekHashes.size(), 40u);
        EXPECT_EQ(first.weekHashes, again.weekHashes);
    }

    // What a world reads besides the replicas, as the game's own reads give
    // it: the office table (from the text's tree parsed once) and the
    // designated research slots (looked up all at once).
    TEST_F(ContentReplicaTest, AWorldsOfficesAndDesignatedResearchAreWhatTheGamesOwnReadsGive)
    {
        std::ifstream in(ContentFolder() + "/" + Game::OfficeTable::kFileName, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        const mrt::Ref<Game::OfficeTable> read = Game::OfficeTable::Read(text.str(), error);
        ASSERT_TRUE(read) << error;
        const auto snapshot = mrt::Cast<Game::GameDataSnapshot>(ReadAnew(ContentTexts()[0]));
        ASSERT_TRUE(snapshot);
        // The second world shows that the first one's use changed nothing in what they share.
        for (int world = 0; world < 2; ++world)
        {
            DriverTest::CareerWorld career(nullptr, ContentFolder());
            const std::string expected = Dump().Of(read.Get());
            EXPECT_GT(expected.size(), 200u);
            EXPECT_EQ(FirstDifference(expected, Dump().Of(career.world->settings->officeTable.Get())), "") << "world " << world;
            int designated = 0;
            const auto expectSlots = [&](char kind, const auto& slots) {
                for (size_t i = 0; i < slots.size(); ++i)
                {
                    // Slots count from 0 and designated ids from 1: D[0] belongs to
                    // DesignatedId('D', 1).
                    const mrt::Ref<mrt::String> id = snapshot->DesignatedId(kind, static_cast<int32_t>(i + 1));
                    designated += id ? 1 : 0;
                    // Compares pointers, not contents: a slot must hold the very item this world's
                    // own data finds, and be null where the snapshot designates none.
                    EXPECT_EQ(slots[i].Get(), id ? career.data->FindResearchItem(id).Get() : nullptr) << kind << i + 1 << ", world " << world;
                }
            };
            expectSlots('D', career.research->D);
            expectSlots('F', career.research->F);
            // Null slots match missing ids, so without this count a snapshot that designates
            // nothing would pass. D and F are counted together, anew for each world.
            EXPECT_GT(designated, 50);
        }
    }
}
