/*
 * Checks the binary property list form first against hand-written bytes, then by round trip, then
 * with damaged input. Table builds a dictionary, Written encodes it into a plain vector, and
 * Managed turns edited bytes back into the managed array that ReadBinary takes. The damage test
 * edits the same small file that the byte-for-byte test spells out, so its byte positions hold
 * just as long as that layout does. The tests share no state and can run in any order.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/plugin-helpers/project-tool/PlistCodec.h"

namespace PlistBinaryTestsFile
{
    using namespace Game::ProjectTool;
    using Bytes = std::vector<uint8_t>;

    Bytes Written(const mrt::Ref<mrt::Object>& value)
    {
        mrt::Ref<PlistBytes> b = PlistCodec::WriteBinary(value);
        return Bytes(b->begin(), b->end());
    }
    mrt::Ref<PlistBytes> Managed(const Bytes& b)
    {
        // The copy is skipped for an empty vector because taking the address of element 0 needs an
        // element to exist.
        mrt::Ref<PlistBytes> out = PlistBytes::New(static_cast<int32_t>(b.size()));
        if (!b.empty())
            std::memcpy(&(*out)[0], b.data(), b.size());
        return out;
    }
    // Drops the 8-byte signature, so the result starts at the marker of object 0. The input must
    // hold at least those 8 bytes.
    Bytes Body(const Bytes& all) { return Bytes(all.begin() + 8, all.end()); }
    // Entries go in by list order, and the writer numbers its objects from that order, so expected
    // bytes depend on it.
    mrt::Ref<PlistDictionary> Table(std::initializer_list<std::pair<const char*, mrt::Ref<mrt::Object>>> entries)
    {
        mrt::Ref<PlistDictionary> t = mrt::New<PlistDictionary>();
        for (const auto& [k, v] : entries)
            t->Add(mrt::Str(k), v);
        return t;
    }

    TEST(PlistBinary, ASmallDictionaryIsWrittenByteForByte)
    {
        const Bytes b = Written(Table({{"a", mrt::BoxValue(int32_t(1))}, {"b", mrt::BoxValue(int32_t(2))}}));
        // Byte 8, 0xD2, opens a dictionary of two pairs: key references 1 and 2, then value
        // references 3 and 4. Those objects start at 13, 15, 17 and 19, and the offset table at 21
        // lists 8, 13, 15, 17 and 19. The 32-byte trailer starts at 26: two one-byte widths, then
        // the count 5, the top object 0 and the table offset 21 as eight-byte big-endian numbers.
        const Bytes expected = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD2, 0x01, 0x02, 0x03, 0x04, 0x51, 'a', 0x51, 'b', 0x10, 0x01, 0x10,
                                0x02, 0x08, 0x0D, 0x0F, 0x11, 0x13, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 21};
        EXPECT_EQ(b, expected);
    }

    TEST(PlistBinary, MarkersFollowSizesAndCounts)
    {
        struct Case
        {
            mrt::Ref<mrt::Object> value;
            Bytes start;
        };
        mrt::Ref<PlistDictionary> fifteen = mrt::New<PlistDictionary>();
        for (int i = 0; i < 15; ++i)
            fifteen->Add(mrt::Str(std::string(1, char('a' + i))), mrt::BoxValue(true));
        // The low four bits of a marker carry the size. For integers it is a power of two: 70000
        // is 0x00011170, four bytes, hence 0x12, while -1 takes eight bytes and 0x13. For text and
        // dictionaries it is the count, and 15 means that an integer object with the count
        // follows: 20 letters give 0x5F 0x10 0x14.
        const Case cases[] = {
            {mrt::BoxValue(int32_t(-1)), {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
            {mrt::BoxValue(int32_t(70000)), {0x12, 0x00, 0x01, 0x11, 0x70}},
            {mrt::BoxValue(int32_t(255)), {0x10, 0xFF}},
            {mrt::Str("abcdefghijklmnopqrst"), {0x5F, 0x10, 0x14, 'a', 'b'}},
            {mrt::Str(u"é"), {0x61, 0x00, 0xE9}},
            {fifteen, {0xDF, 0x10, 0x0F, 0x01}},
            {mrt::BoxValue(0.0), {0x22, 0, 0, 0, 0}},
            {mrt::BoxValue(false), {0x08}},
        };
        for (const Case& c : cases)
        {
            const Bytes body = Body(Written(c.value));
            // Guards the iterator arithmetic below, which would run past the end of a shorter
            // body.
            ASSERT_GE(body.size(), c.start.size());
            EXPECT_EQ(Bytes(body.begin(), body.begin() + c.start.size()), c.start) << c.value->GetClass()->FullName();
        }
        EXPECT_THROW(PlistCodec::WriteBinary(nullptr), mrt::ArgumentNullException::Throwable);
        // U+0100 is the first character above 0xFF and is refused, while é at 0xE9 passes above.
        EXPECT_THROW(PlistCodec::WriteBinary(mrt::Str(u"\u0100")), mrt::OverflowException::Throwable);
        // The 64-bit type is refused even for a small value, although the XML writer accepts it.
        EXPECT_THROW(PlistCodec::WriteBinary(mrt::BoxValue(int64_t(5))), mrt::NotSupportedException::Throwable);
        mrt::Ref<PlistArray> holdsNull = mrt::New<PlistArray>();
        holdsNull->Add(nullptr);
        EXPECT_THROW(PlistCodec::WriteBinary(holdsNull), mrt::ArgumentNullException::Throwable);
    }

    TEST(PlistBinary, ValuesComeBackAsTheyWereWritten)
    {
        mrt::Ref<PlistArray> list = mrt::New<PlistArray>();
        list->Add(mrt::BoxValue(int32_t(-7)));
        list->Add(mrt::BoxValue(int32_t(255)));
        list->Add(mrt::BoxValue(int32_t(70000)));
        list->Add(mrt::BoxValue(2.5));
        list->Add(mrt::Str(u"Ünïcode"));
        list->Add(mrt::Str(""));
        mrt::Ref<PlistBytes> data = PlistBytes::New(3);
        (*data)[0] = 1;
        (*data)[2] = 3;
        list->Add(data);
        // 2020-06-01 12:00:00.5: the fraction is lost on writing.
        const mrt::DateTime when(2020, 6, 1, 12, 0, 0, mrt::DateTimeKind::Utc);
        // A tick is 100 nanoseconds, so 5,000,000 of them are half a second.
        list->Add(mrt::BoxValue(mrt::DateTime(when.get_Ticks() + 5000000, mrt::DateTimeKind::Utc)));
        mrt::Ref<PlistDictionary> top = Table({{"list", list}, {"flag", mrt::BoxValue(true)}, {"nested", Table({{"x", mrt::Str("y")}})}});

        mrt::Ref<PlistDictionary> back = mrt::Cast<PlistDictionary>(PlistCodec::ReadBinary(PlistCodec::WriteBinary(top)));
        ASSERT_EQ(back->Count(), 3);
        EXPECT_EQ(back->Keys()[0]->ToUtf8(), "list") << "document order";
        mrt::Ref<PlistArray> items = mrt::Cast<PlistArray>(back->Get(mrt::Str("list")));
        ASSERT_EQ(items->Count(), 8);
        EXPECT_EQ(mrt::Unbox<int32_t>((*items)[0]), -7);
        EXPECT_EQ(mrt::Unbox<int32_t>((*items)[1]), 255);
        EXPECT_EQ(mrt::Unbox<int32_t>((*items)[2]), 70000);
        EXPECT_EQ(mrt::Unbox<double>((*items)[3]), 2.5);
        EXPECT_EQ(mrt::Cast<mrt::String>((*items)[4])->ToUtf8(), "Ünïcode");
        EXPECT_EQ(mrt::Cast<mrt::String>((*items)[5])->ToUtf8(), "");
        EXPECT_EQ((*mrt::Cast<PlistBytes>((*items)[6]))[2], 3);
        const mrt::DateTime date = mrt::Unbox<mrt::DateTime>((*items)[7]);
        EXPECT_EQ(date.get_Ticks(), when.get_Ticks());
        EXPECT_EQ(date.get_Kind(), mrt::DateTimeKind::Unspecified);
        EXPECT_TRUE(mrt::Unbox<bool>(back->Get(mrt::Str("flag"))));
        EXPECT_EQ(mrt::Cast<mrt::String>(mrt::Cast<PlistDictionary>(back->Get(mrt::Str("nested")))->Get(mrt::Str("x")))->ToUtf8(), "y");

        // The reference epoch is the start of 2001, 978307200 in Unix seconds. The Local and Utc
        // times below give exactly 1 and -1, so the kind causes no zone shift.
        EXPECT_EQ(ReferenceDateConverter::UnixToReferenceSeconds(978307200), 0);
        EXPECT_EQ(ReferenceDateConverter::ReferenceToUnixSeconds(1), 978307201);
        EXPECT_EQ(ReferenceDateConverter::ToReferenceSeconds(mrt::DateTime(2001, 1, 1, 0, 0, 1, mrt::DateTimeKind::Local)), 1.0);
        EXPECT_EQ(ReferenceDateConverter::ToReferenceSeconds(mrt::DateTime(2000, 12, 31, 23, 59, 59, mrt::DateTimeKind::Utc)), -1.0);
    }

    TEST(PlistBinary, DamagedListsAreRefusedWithoutReadingOutside)
    {
        const Bytes good = Written(Table({{"a", mrt::BoxValue(int32_t(1))}, {"b", mrt::BoxValue(int32_t(2))}}));
        // The trailer naming another top object still gives object 0.
        Bytes otherTop = good;
        // This is the last byte of the trailer's top object number, position 49 of 58.
        otherTop[otherTop.size() - 9] = 3;
        EXPECT_EQ(mrt::Cast<PlistDictionary>(PlistCodec::ReadBinary(Managed(otherTop)))->Count(), 2);

        struct Damage
        {
            const char* what;
            size_t at;
            uint8_t value;
        };
        const size_t t = good.size() - 32;
        // The file is 58 bytes long, so t is 26. Byte 9 is the first key reference: 7 exceeds the
        // five objects, and 3 names an integer. Byte 21 is object 0's offset, moved to 48 inside
        // the trailer. Nine offsets from 21 would end at 30, beyond the table's end at 26.
        const Damage damages[] = {
            {"offset size 0", t + 6, 0},          {"reference size 0", t + 7, 0},    {"count beyond the table", t + 15, 9},
            {"offset past the objects", 21, 0x30}, {"reference to no object", 9, 0x07}, {"a key that is no text", 9, 0x03},
            {"unsupported type", 8, 0x70},         {"table offset past the end", t + 31, 0xF0},
            // The dictionary names itself as a value: a cycle.
            {"a cycle", 11, 0x00},
        };
        for (const Damage& d : damages)
        {
            Bytes bad = good;
            bad[d.at] = d.value;
            EXPECT_ANY_THROW(PlistCodec::ReadBinary(Managed(bad))) << d.what;
        }
        // 31 bytes cannot hold the 32-byte trailer. The 40-byte tail has a whole trailer but no
        // signature, and its table offset 21 now points into the trailer, which starts at 8.
        EXPECT_THROW(PlistCodec::ReadBinary(Managed(Bytes(good.begin(), good.begin() + 31))), mrt::ArgumentOutOfRangeException::Throwable);
        EXPECT_THROW(PlistCodec::ReadBinary(Managed(Bytes(good.end() - 40, good.end()))), mrt::ArgumentOutOfRangeException::Throwable);

        // A duplicate key.
        Bytes twice = good;
        // Byte 16 is the letter of the second key, so both keys now read "a".
        twice[16] = 'a';
        EXPECT_THROW(PlistCodec::ReadBinary(Managed(twice)), mrt::ArgumentException::Throwable);
        EXPECT_TRUE(PlistCodec::HasBinarySignature(good.data(), good.size()));
        EXPECT_FALSE(PlistCodec::HasBinarySignature(good.data(), 7));
    }
}
