/*
 * Checks how managed fields are written to and read from the binary stream: values, exact byte
 * layout, padding, and the treatment of null, resized or damaged data. The usual path is to fill
 * an object, turn it into bytes with WriteFields, and read these into a second object with
 * ReadFields. Some tests edit the bytes in between to produce streams the writer would not make
 * itself. Offsets and byte searches depend on the field order and sizes of the helper classes, so
 * a change there must be followed here. Callback records are kept in a static list that tests
 * clear between steps.
 */
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedBinaryTransferTestsFile
{

using namespace MFTest;

namespace
{
    using BinaryTransferTest = ManagedFieldTest;
}

// The expected numbers are those Filled puts into the source, so the two have to be changed
// together.
TEST_F(BinaryTransferTest, EveryFieldKindRoundTripsThroughTheBinaryVisitors)
{
    MFTexture* texture = MakeObject<MFTexture>();
    mrt::Ref<Everything> source = Filled(texture);
    const dynamic_array<uint8_t> data = WriteFields(source.Get());

    mrt::Ref<Everything> target = mrt::New<Everything>();
    ASSERT_TRUE(ReadFields(target.Get(), data));
    EXPECT_EQ(target->baseValue, -3);
    EXPECT_TRUE(target->flag);
    EXPECT_EQ(target->number, 42);
    // Needs more than 32 bits: a value cut to its low half would read back as 0.
    EXPECT_EQ(target->wide, 1ll << 40);
    // Lies above 127, so a signed reading of the byte would show as -56.
    EXPECT_EQ(target->octet, 200);
    EXPECT_EQ(target->letter, u'Z');
    EXPECT_EQ(target->precise, 2.5);
    EXPECT_EQ(target->ratio, 0.25f);
    EXPECT_EQ(target->mode, Mode::On);
    // The accented letter takes two bytes in UTF-8, so a length counted in characters would cut
    // the text short.
    EXPECT_EQ(target->title->ToUtf8(), "héllo");
    EXPECT_EQ(target->position.z, 3);
    EXPECT_EQ(target->tint.g, 0.25f);
    EXPECT_EQ(std::memcmp(&target->matrix, &source->matrix, sizeof(Matrix4x4)), 0);
    EXPECT_EQ(target->packed.a, 4);
    // Sets the highest and the lowest bit, so a loss at either end of the mask shows.
    EXPECT_EQ(target->layers.mask, 0x80000001u);
    EXPECT_EQ(target->property.id, 99);
    EXPECT_EQ(target->cell.y, 7);
    ASSERT_TRUE(target->numbers);
    EXPECT_EQ(target->numbers->Length(), 3);
    EXPECT_EQ((*target->numbers)[2], 30);
    ASSERT_TRUE(target->ratios);
    EXPECT_EQ(target->ratios->Count(), 2);
    EXPECT_EQ((*target->ratios)[1], 2.5f);
    EXPECT_EQ(target->bytes->Length(), 5);
    EXPECT_EQ((*target->words)[0]->ToUtf8(), "ab");
    EXPECT_EQ((*target->words)[1]->ToUtf8(), "") << "a null string element reads back empty";
    EXPECT_EQ(target->stats.level, 4);
    EXPECT_EQ((*target->statsArray)[1].speed, 2.5f);
    EXPECT_EQ(target->buffers.ints[3], 77);
    EXPECT_EQ(target->buffers.shorts[1], -5);
    ASSERT_TRUE(target->item);
    EXPECT_EQ(target->item->count, 6);
    EXPECT_EQ(target->item->label->ToUtf8(), "bag");
    ASSERT_TRUE(target->items);
    EXPECT_EQ(target->items->Count(), 1);
    EXPECT_TRUE((*target->items)[0]);
    EXPECT_EQ(target->texture.Get(), source->texture.Get()) << "the same wrapper of the same engine object";
    ASSERT_EQ(target->textures->Count(), 2);
    EXPECT_EQ((*target->textures)[0].Get(), source->texture.Get());
    // A null engine reference inside a list stays null, unlike the null string element above,
    // which comes back as an empty string.
    EXPECT_FALSE((*target->textures)[1]);
    ASSERT_TRUE(target->curve);
    ASSERT_EQ(target->curve->m_Ptr->GetKeyCount(), 1);
    EXPECT_EQ(target->curve->m_Ptr->GetKey(0).value, 3);
    ASSERT_TRUE(target->padding);
    EXPECT_EQ(*target->padding->m_Ptr, ::RectOffset(1, 2, 3, 4));
    ASSERT_TRUE(target->gradient) << "a null composite is written as the default and read as a new wrapper";
    EXPECT_EQ(target->secret, 13);
    EXPECT_EQ(target->hidden, 0);
}

TEST_F(BinaryTransferTest, StreamFormOfScalarsStringsAndArrays)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> expected;
    };
    // Plain: int32 value, string name.
    mrt::Ref<Plain> plain = mrt::New<Plain>();
    plain->value = 0x01020304;
    const dynamic_array<uint8_t> nullName = WriteFields(plain.Get());
    // The value's lowest byte comes first, so 0x01020304 is stored as 4, 3, 2, 1. The four zeros
    // after it are the length of the null name.
    EXPECT_EQ(std::vector<uint8_t>(nullName.begin(), nullName.end()), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0}))
        << "a null string is only its zero length";

    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->flag = true;
    e->number = 7;
    e->bytes = mrt::Array<uint8_t>::New(5);
    e->words = mrt::Array<mrt::Ref<mrt::String>>::New(2);
    (*e->words)[0] = mrt::String::FromUtf8("ab");
    (*e->words)[1] = mrt::String::FromUtf8("");
    // Room for eight but three added, so that writing the capacity in place of the count would be
    // noticed.
    e->ratios = mrt::New<mrt::List<float>>(8);
    e->ratios->Add(1);
    e->ratios->Add(2);
    e->ratios->Add(3);
    for (int i = 0; i < 16; ++i)
        e->matrix.m[i] = (float)i;
    e->statsArray = mrt::Array<Stats>::New(2);
    (*e->statsArray)[0] = {5, 0};
    const dynamic_array<uint8_t> data = WriteFields(e.Get());
    // baseValue (4), flag: 1 byte and 3 zero bytes, then number.
    EXPECT_EQ(data[4], 1);
    // The flag sits at offset 4 and is padded up to 8, where number begins; the three padding
    // bytes must be zero and not leftover memory.
    EXPECT_EQ(data[5] | data[6] | data[7], 0);
    EXPECT_EQ(Read<int32_t>(data, 8), 7);
    // wide follows number with no gap.
    EXPECT_EQ(Read<int64_t>(data, 12), 0);

    // Everything written reads back where it was written.
    mrt::Ref<Everything> back = mrt::New<Everything>();
    ASSERT_TRUE(ReadFields(back.Get(), data));
    EXPECT_EQ(back->ratios->Count(), 3) << "the count, not the capacity";
    // The target's list was null, so a new one is made with room for just the three values; the
    // source's spare capacity does not travel.
    EXPECT_EQ(back->ratios->Capacity(), 3);
    EXPECT_FALSE(e->numbers) << "a null array is written as count 0 and the field stays null";
    ASSERT_TRUE(back->numbers);
    // Null is not kept across the stream: count 0 makes an empty array in the target.
    EXPECT_EQ(back->numbers->Length(), 0);
    EXPECT_EQ((*back->statsArray)[0].level, 5);
    EXPECT_EQ((*back->words)[0]->ToUtf8(), "ab");
    EXPECT_EQ(std::memcmp(&back->matrix, &e->matrix, sizeof(Matrix4x4)), 0);
}

TEST_F(BinaryTransferTest, ExactBytesOfSmallArraysStringArraysStructArraysAndMatrices)
{
    // One field at a time, through classes of their own.
    mrt::Ref<Everything> e = mrt::New<Everything>();
    // The baseline. Each later step fills one more field of the same object, so the growth in size
    // is that field's own cost; the count of an empty array is already included.
    const dynamic_array<uint8_t> empty = WriteFields(e.Get());
    e->bytes = mrt::Array<uint8_t>::New(5);
    for (int i = 0; i < 5; ++i)
        (*e->bytes)[i] = (uint8_t)(i + 1);
    const dynamic_array<uint8_t> withBytes = WriteFields(e.Get());
    // Five bytes and three zero bytes more than an empty array.
    EXPECT_EQ(withBytes.size(), empty.size() + 8);

    e->words = mrt::Array<mrt::Ref<mrt::String>>::New(2);
    (*e->words)[0] = mrt::String::FromUtf8("ab");
    (*e->words)[1] = mrt::String::FromUtf8("");
    const dynamic_array<uint8_t> withWords = WriteFields(e.Get());
    // Length 2, two bytes, two zero bytes, then length 0: twelve bytes more.
    EXPECT_EQ(withWords.size(), withBytes.size() + 12);

    e->statsArray = mrt::Array<Stats>::New(3);
    const dynamic_array<uint8_t> withStats = WriteFields(e.Get());
    // Two four-byte members make 8 bytes for each element, 24 for the three.
    EXPECT_EQ(withStats.size(), withWords.size() + 3 * 8) << "struct elements back to back, no align of their own";

    // The matrix is stored row by row from column-major storage.
    for (int i = 0; i < 16; ++i)
        e->matrix.m[i] = (float)i;
    const dynamic_array<uint8_t> withMatrix = WriteFields(e.Get());
    // The sizes of what precedes the matrix: three four-byte slots, wide with 8, two padded slots,
    // precise with 8, ratio, mode and the length of the null title with 4 each, position with 12
    // and tint with 16. They add up to 76; a field added in front of the matrix changes this sum.
    const size_t matrixAt = 4 + 4 + 4 + 8 + 4 + 4 + 8 + 4 + 4 + 4 + 12 + 16;
    // Storage holds column after column, so the second float written is m[4], the first row's
    // entry in the second column.
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Read<float>(withMatrix, matrixAt + 4 * i), expected[i]) << i;
}

// Writing can change its source: a null nested object is created and stored in the field, while
// null arrays, lists and composites are left null.
TEST_F(BinaryTransferTest, WritingFillsNullNestedClassFieldsButNotArraysOrComposites)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    WriteFields(e.Get());
    ASSERT_TRUE(e->item) << "a null nested class field gets a new constructed instance, stored";
    EXPECT_FALSE(e->numbers);
    EXPECT_FALSE(e->ratios);
    EXPECT_FALSE(e->curve) << "a composite is written as the class default and stays null";
    e->items = mrt::New<mrt::List<mrt::Ref<Item>>>();
    // The same rule inside a list: the null entry is replaced in the list itself, not just in the
    // output.
    e->items->Add(nullptr);
    WriteFields(e.Get());
    EXPECT_TRUE((*e->items)[0]) << "a null class element is replaced and stored";
}

TEST_F(BinaryTransferTest, ReadingReusesArraysOfTheSameCountAndReplacesOthers)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->numbers = mrt::Array<int32_t>::New(3);
    e->ratios = mrt::New<mrt::List<float>>(8);
    e->ratios->Add(1);
    e->ratios->Add(2);
    const dynamic_array<uint8_t> three = WriteFields(e.Get());

    // The target matches the source in counts, 3 and 2, but holds other values, so reuse of the
    // storage and the arrival of new values can both be seen.
    mrt::Ref<Everything> target = mrt::New<Everything>();
    target->numbers = mrt::Array<int32_t>::New(3);
    target->ratios = mrt::New<mrt::List<float>>(8);
    target->ratios->Add(9);
    target->ratios->Add(9);
    // Kept just to compare identity; it holds no reference on the array.
    mrt::ArrayBase* numbers = target->numbers.Get();
    ASSERT_TRUE(ReadFields(target.Get(), three));
    EXPECT_EQ(target->numbers.Get(), numbers) << "same count: the array is kept";
    EXPECT_EQ(target->ratios->Capacity(), 8) << "same count: the item array with its spare capacity is kept";
    EXPECT_EQ((*target->ratios)[0], 1);

    e->numbers = mrt::Array<int32_t>::New(5);
    // Now both counts differ from the target's, 5 against 3 and 3 against 2, so neither storage
    // can be reused.
    e->ratios->Add(3);
    ASSERT_TRUE(ReadFields(target.Get(), WriteFields(e.Get())));
    EXPECT_NE(target->numbers.Get(), numbers);
    EXPECT_EQ(target->numbers->Length(), 5);
    EXPECT_EQ(target->ratios->Count(), 3);
    // The spare room of 8 is gone: the new item array is sized to the three values read.
    EXPECT_EQ(target->ratios->Capacity(), 3);

    // A null list is replaced by a new one holding what was read.
    target->ratios = nullptr;
    ASSERT_TRUE(ReadFields(target.Get(), WriteFields(e.Get())));
    ASSERT_TRUE(target->ratios);
    EXPECT_EQ(target->ratios->Count(), 3);

    // An array of structs with count 0 becomes an empty array.
    e->statsArray = mrt::Array<Stats>::New(0);
    // Starts with two elements, so a reader that skipped its work on count 0 would leave them
    // behind.
    target->statsArray = mrt::Array<Stats>::New(2);
    ASSERT_TRUE(ReadFields(target.Get(), WriteFields(e.Get())));
    EXPECT_EQ(target->statsArray->Length(), 0);
}

TEST_F(BinaryTransferTest, FixedBuffersTakeWhatFitsAndKeepTheRest)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    dynamic_array<uint8_t> data = WriteFields(e.Get());
    // Locate the shorts buffer: count 4 then four int16 values, after the ints buffer.
    size_t at = 0;
    // Two counts of 4 exactly 20 bytes apart mark the place: the ints buffer takes 4 bytes for its
    // count and 16 for its values, and the shorts count follows. The search goes byte by byte and
    // takes the first match.
    for (size_t i = 0; i + 20 <= data.size(); ++i)
        if (Read<int32_t>(data, i) == 4 && Read<int32_t>(data, i + 20) == 4)
        {
            at = i + 20;
            break;
        }
    ASSERT_NE(at, 0u);
    // Six stored values where four fit.
    dynamic_array<uint8_t> six(kMemTempAlloc);
    // The stream is rebuilt from three pieces: what precedes the shorts count, the new count with
    // its values, and the rest of the old stream.
    six.assign(data.begin(), data.begin() + at);
    const int32_t count6 = 6;
    const int16_t values[6] = {1, 2, 3, 4, 5, 6};
    six.insert(six.end(), (const uint8_t*)&count6, (const uint8_t*)&count6 + 4);
    six.insert(six.end(), (const uint8_t*)values, (const uint8_t*)values + 12);
    // Skips the old count of 4 bytes and the four old values of 8. The new piece takes 4 + 12
    // bytes, a multiple of four, so it needs no padding and the following fields stay in line.
    six.insert(six.end(), data.begin() + at + 4 + 8, data.end());
    mrt::Ref<Everything> target = mrt::New<Everything>();
    ASSERT_TRUE(ReadFields(target.Get(), six));
    // The fourth slot takes the fourth stored value; 5 and 6 have no slot to go to.
    EXPECT_EQ(target->buffers.shorts[3], 4);

    // Two stored values: the rest keep theirs.
    dynamic_array<uint8_t> two(kMemTempAlloc);
    two.assign(data.begin(), data.begin() + at);
    const int32_t count2 = 2;
    two.insert(two.end(), (const uint8_t*)&count2, (const uint8_t*)&count2 + 4);
    // Four bytes are two int16 values, 1 and 2, which again end on a multiple of four.
    two.insert(two.end(), (const uint8_t*)values, (const uint8_t*)values + 4);
    two.insert(two.end(), data.begin() + at + 4 + 8, data.end());
    // Marks in the two slots the short stream does not reach. They are set after the first read,
    // which filled all four slots.
    target->buffers.shorts[2] = 70;
    target->buffers.shorts[3] = 80;
    ASSERT_TRUE(ReadFields(target.Get(), two));
    EXPECT_EQ(target->buffers.shorts[1], 2);
    EXPECT_EQ(target->buffers.shorts[2], 70);
    EXPECT_EQ(target->buffers.shorts[3], 80);
}

TEST_F(BinaryTransferTest, ADamagedCountIsRefusedBeforeAnythingIsAllocated)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->numbers = mrt::Array<int32_t>::New(3);
    dynamic_array<uint8_t> data = WriteFields(e.Get());
    // Find the numbers count (3) and make it huge.
    size_t at = 0;
    // Goes in steps of four because fields begin on four-byte boundaries here. There is no break,
    // so the last match would win; the array's own values are zero and can't be taken for the
    // count.
    for (size_t i = 0; i + 4 <= data.size(); i += 4)
        if (Read<int32_t>(data, i) == 3)
            at = i;
    ASSERT_NE(at, 0u);
    // The largest int32 would ask for far more bytes than the stream has, and -1 tests the
    // negative side, which a mere upper limit would let through.
    for (int32_t bad : {0x7FFFFFFF, -1})
    {
        dynamic_array<uint8_t> damaged(data, kMemTempAlloc);
        // Damages a fresh copy in each round, so the second value is tried on otherwise intact
        // data.
        std::memcpy(damaged.data() + at, &bad, 4);
        LogCapture log;
        mrt::Ref<Everything> target = mrt::New<Everything>();
        target->number = 5;
        EXPECT_FALSE(ReadFields(target.Get(), damaged));
        EXPECT_FALSE(target->numbers) << "no array was made for a count that cannot fit";
        // Exactly one message: the read stops at the bad count and does not go on to report errors
        // that follow from it.
        EXPECT_EQ(log.Count("does not fit"), 1);
    }
}

TEST_F(BinaryTransferTest, CallbacksRunOnTheirSideUnlessTurnedOff)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->item = mrt::New<Item>();
    e->item->count = 2;
    const dynamic_array<uint8_t> data = WriteFields(e.Get());
    // The list is static and shared, so this expects it to be empty when the test begins. The
    // number is the item's count when the callback ran.
    EXPECT_EQ(Item::s_Calls, (std::vector<std::string>{"before:2"}));
    Item::s_Calls.clear();
    WriteFields(e.Get(), kDontRunSerializationCallbacks);
    EXPECT_TRUE(Item::s_Calls.empty());

    mrt::Ref<Everything> target = mrt::New<Everything>();
    ASSERT_TRUE(ReadFields(target.Get(), data));
    // The target began without an item, so the 2 can only have come from the stream: the callback
    // ran once the count was in place.
    EXPECT_EQ(Item::s_Calls, (std::vector<std::string>{"after:2"})) << "after the fields were read";
    Item::s_Calls.clear();
    ASSERT_TRUE(ReadFields(target.Get(), data, kDontRunSerializationCallbacks));
    EXPECT_TRUE(Item::s_Calls.empty());
}

TEST_F(BinaryTransferTest, AReferenceToAnObjectOfAnotherClassReadsAsNullWithAWarning)
{
    // A live object of the wrong class is needed, so that the id leads to something and the class
    // check decides.
    MFMaterial* material = MakeObject<MFMaterial>();
    mrt::Ref<Linked> source = mrt::New<Linked>();
    dynamic_array<uint8_t> data = WriteFields(source.Get());
    // In memory a reference is stored as the instance id in its file id: count,
    // plain (value, name), item (count, label, icon of 12 bytes), then texture.
    const size_t at = 4 + 4 + 4 + 4 + 4 + 12;
    const int32_t id = material->GetInstanceID();
    // Overwrites the file id of the null texture reference, as if the material had been stored
    // there.
    std::memcpy(data.data() + at, &id, 4);
    mrt::Ref<Linked> probe = mrt::New<Linked>();
    LogCapture log;
    probe->texture = nullptr;
    // The wrong class does not fail the read: ReadFields still returns true, the field ends as
    // null, and one warning names both classes.
    ASSERT_TRUE(ReadFields(probe.Get(), data));
    EXPECT_FALSE(probe->texture);
    EXPECT_EQ(log.Count("is a 'MFMaterial', not a 'MFTexture'"), 1);
}

}  // namespace ManagedBinaryTransferTestsFile
