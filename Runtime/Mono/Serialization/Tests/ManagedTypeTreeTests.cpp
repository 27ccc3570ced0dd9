/*
 * Builds type trees from managed instances and reads stored bytes back through them. The reading
 * tests follow one path: BuildTree describes a source instance, WriteFields produces its bytes,
 * and ReadWithTree matches the stored nodes by name to the fields of a fresh target. A tree has to
 * fit the bytes it is paired with, as the sizes and alignment flags in it lead the reader through
 * the data. The classes, the tree or the bytes are then varied to show what becomes of renamed,
 * absent, converted and damaged data.
 */
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedTypeTreeTestsFile
{

using namespace MFTest;

namespace
{
    using TypeTreeTest = ManagedFieldTest;

    // One expected node: its path, its type name and size, and which meta flags must or must not
    // be there. Flags named in neither mask are not checked, so 0 in a mask demands nothing.
    struct NodeCase
    {
        const char* path;
        const char* type;
        // -1 stands for a size that is not fixed, and it spreads to the parent: Item is -1 because
        // its label is a string, while Stats is 8, an int and a float of 4 bytes each.
        int32_t byteSize;
        uint32_t metaFlagsSet;
        uint32_t metaFlagsClear;
    };
}

TEST_F(TypeTreeTest, NodesOfEveryFieldKindFollowTheWrittenBytes)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    TypeTree tree;
    BuildTree(e.Get(), tree);
    const TypeTreeIterator root = tree.Root();
    // Paths step through the layout as stored: Array is the node that holds size and data, and
    // data describes one element, so statsArray.Array.data.level is the level inside an element.
    // Sizes add up, such as 12 for a reference, from a 4-byte m_FileID and an 8-byte m_PathID.
    const NodeCase cases[] = {
        {"flag", "UInt8", 1, kFieldMetaTruthValue | kFieldMetaAlignBytes, 0},
        {"number", "int", 4, 0, kFieldMetaAlignBytes},
        {"wide", "SInt64", 8, 0, 0},
        {"letter", "UInt16", 2, kFieldMetaCharField | kFieldMetaAlignBytes, 0},
        {"title", "string", -1, 0, 0},
        {"title.Array", "Array", -1, kFieldMetaRecorded, 0},
        {"position", "Vector3f", 12, kFieldMetaFlowStyle, 0},
        {"position.z", "float", 4, 0, 0},
        {"tint", "ColorRGBA", 16, 0, 0},
        {"matrix.e13", "float", 4, 0, 0},
        {"layers", "BitField", 4, 0, 0},
        {"layers.m_Bits", "unsigned int", 4, kFieldMetaBitField | kFieldMetaRecorded, 0},
        {"property", "string", 4, 0, 0},
        {"property.id", "int", 4, kFieldMetaAlignBytes, 0},
        {"cell", "int2_storage", 8, kFieldMetaFlowStyle, 0},
        {"numbers", "vector", -1, kFieldMetaAnyChildAligned, kFieldMetaAlignBytes},
        {"numbers.Array", "Array", -1, kFieldMetaAlignBytes, 0},
        {"numbers.Array.size", "int", 4, 0, 0},
        {"numbers.Array.data", "int", 4, 0, 0},
        {"ratios.Array.data", "float", 4, 0, 0},
        {"bytes", "vector", -1, kFieldMetaAnyChildAligned | kFieldMetaAlignBytes, 0},
        {"bytes.Array.data", "UInt8", 1, 0, 0},
        {"stats", "Stats", 8, 0, 0},
        {"stats.speed", "float", 4, 0, 0},
        {"statsArray", "Stats", -1, 0, kFieldMetaAlignBytes},
        {"statsArray.Array.data", "Stats", 8, 0, 0},
        {"statsArray.Array.data.level", "int", 4, 0, 0},
        {"buffers.ints", "vector", -1, kFieldMetaFixedBuffer, 0},
        {"buffers.shorts", "vector", -1, kFieldMetaFixedBuffer | kFieldMetaAlignBytes, 0},
        {"item", "Item", -1, 0, 0},
        {"item.icon", "PPtr<$MFTexture>", 12, 0, 0},
        {"item.icon.m_PathID", "SInt64", 8, 0, 0},
        {"items", "Item", -1, 0, kFieldMetaAlignBytes},
        {"items.Array.data.label", "string", -1, 0, 0},
        {"texture", "PPtr<$MFTexture>", 12, 0, 0},
        {"texture.m_FileID", "int", 4, 0, 0},
        {"textures", "vector", -1, 0, kFieldMetaAnyChildAligned},
        {"textures.Array.data", "PPtr<$MFTexture>", 12, 0, 0},
        {"curve", "AnimationCurve", -1, 0, 0},
        {"curve.m_Curve.Array.data", "Keyframe", 28, 0, 0},
        {"curve.m_RotationOrder", "int", 4, 0, 0},
        {"gradient.key0", "ColorRGBA", 16, 0, 0},
        {"padding.m_Bottom", "int", 4, 0, 0},
        {"paddings.Array.data", "RectOffset", 16, 0, 0},
    };
    for (const NodeCase& c : cases)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(root, c.path);
        // A missing node stops the test here, because the checks below would read through a null
        // iterator.
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
        EXPECT_EQ(node.GetNode().m_ByteSize, c.byteSize) << c.path;
        // The comparison is with the mask itself, since a test for nonzero would pass with just
        // one of several wanted bits.
        EXPECT_EQ(node.GetNode().m_MetaFlag & c.metaFlagsSet, c.metaFlagsSet) << c.path;
        EXPECT_EQ(node.GetNode().m_MetaFlag & c.metaFlagsClear, 0u) << c.path;
    }
    EXPECT_TRUE(root.GetNode().m_MetaFlag & kFieldMetaAnyChildAligned) << "the Boolean's parent";
    EXPECT_TRUE(FindTypeTreeNodeByPath(root, "numbers.Array").GetNode().IsArray());
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "layers").GetNode().m_Version, 2);
    EXPECT_TRUE(FindTypeTreeNodeByPath(root, "hidden").IsNull());
}

// Everything declares items as a list and Linked declares it as an array, so equal nodes show that
// the tree does not record which of the two a script uses.
TEST_F(TypeTreeTest, AListAndAnArrayOfOneClassGiveIdenticalNodes)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    TypeTree tree;
    BuildTree(e.Get(), tree);
    // textures is a list, and Item's list "items" matches the array form.
    mrt::Ref<Linked> l = mrt::New<Linked>();
    TypeTree other;
    BuildTree(l.Get(), other);
    EXPECT_TRUE(TypeTreeNodesEqual(FindTypeTreeNodeByPath(tree.Root(), "textures"), FindTypeTreeNodeByPath(other.Root(), "textures")));
    EXPECT_TRUE(TypeTreeNodesEqual(FindTypeTreeNodeByPath(tree.Root(), "items"), FindTypeTreeNodeByPath(other.Root(), "items")))
        << "a list of Item and an array of Item";
}

// Building is not read-only: it stores a new Item in the instance it is given, so an instance can
// differ before and after the call. Null arrays, lists and curves are described without being
// created.
TEST_F(TypeTreeTest, BuildingFillsNullNestedClassFieldsAndCallsNoScriptCallbacks)
{
    mrt::Ref<Everything> e = mrt::New<Everything>();
    TypeTree tree;
    BuildTree(e.Get(), tree);
    EXPECT_TRUE(e->item) << "a null nested class field of an existing object is created and stored";
    EXPECT_FALSE(e->items) << "arrays and lists are not created";
    EXPECT_FALSE(e->curve);
    EXPECT_TRUE(Item::s_Calls.empty()) << "no OnBeforeSerialize while building a tree";
}

// The values are spread over fields of different width and length, since a wrong size or alignment
// in one node shifts what is read after it. The flag, for instance, takes one byte and is then
// aligned, so the fields behind it come out right only if tree and writer agree on the padding.
TEST_F(TypeTreeTest, TheTreeDescribesTheBytesWritten)
{
    MFTexture* texture = MakeObject<MFTexture>();
    mrt::Ref<Everything> source = mrt::New<Everything>();
    source->number = 11;
    source->flag = true;
    source->numbers = mrt::Array<int32_t>::New(2);
    (*source->numbers)[1] = 5;
    source->title = mrt::String::FromUtf8("x");
    source->items = mrt::New<mrt::List<mrt::Ref<Item>>>();
    source->items->Add(mrt::New<Item>());
    (*source->items)[0]->count = 3;
    source->texture = mrt::As<Texture>(ScriptingWrapperForObject(texture));
    source->statsArray = mrt::Array<Stats>::New(1);
    (*source->statsArray)[0] = {6, 1.5f};
    source->buffers.shorts[2] = 9;
    TypeTree tree;
    BuildTree(source.Get(), tree);
    const dynamic_array<uint8_t> data = WriteFields(source.Get());

    mrt::Ref<Everything> target = mrt::New<Everything>();
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data));
    EXPECT_TRUE(target->flag);
    EXPECT_EQ(target->number, 11);
    EXPECT_EQ((*target->numbers)[1], 5);
    EXPECT_EQ(target->title->ToUtf8(), "x");
    ASSERT_TRUE(target->items);
    ASSERT_EQ(target->items->Count(), 1);
    EXPECT_EQ((*target->items)[0]->count, 3);
    // Wrappers are compared by address: the stored id leads back to the same engine object and so
    // to its existing wrapper.
    EXPECT_EQ(target->texture.Get(), source->texture.Get());
    EXPECT_EQ((*target->statsArray)[0].speed, 1.5f);
    EXPECT_EQ(target->buffers.shorts[2], 9);
}

TEST_F(TypeTreeTest, AnOlderStoredLayoutReadsByNameWithConversions)
{
    mrt::Ref<Older> old = mrt::New<Older>();
    old->ratio = 3;         // stored "int", read into a float through the conversion
    old->number = 2.5f;     // stored "float": no conversion to int, the field keeps its value
    old->numbers = mrt::Array<int32_t>::New(2);
    (*old->numbers)[0] = 8;
    old->title = 4;         // stored "int" where a string is now
    TypeTree tree;
    BuildTree(old.Get(), tree);
    const dynamic_array<uint8_t> data = WriteFields(old.Get());

    mrt::Ref<Everything> target = mrt::New<Everything>();
    // The target starts with values of its own, so a field that kept its value can be told from
    // one reset to a default: 77 and 9 must survive, while the title must not.
    target->number = 77;
    target->wide = 9;
    target->title = mrt::String::FromUtf8("kept?");
    target->ratios = mrt::List<float>::From({1});
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data));
    EXPECT_EQ(target->ratio, 3.0f);
    EXPECT_EQ(target->number, 77);
    EXPECT_EQ(target->wide, 9) << "absent: keeps its value";
    ASSERT_TRUE(target->numbers);
    EXPECT_EQ(target->numbers->Length(), 2);
    EXPECT_EQ((*target->numbers)[0], 8);
    ASSERT_TRUE(target->title);
    EXPECT_EQ(target->title->ToUtf8(), "") << "a string stored as another type becomes empty";
    EXPECT_EQ(target->ratios->Count(), 1) << "an absent list keeps its elements";
    EXPECT_FALSE(target->statsArray) << "a null array absent from the data stays null";
    EXPECT_TRUE(target->item) << "a null class field is created even when absent";
}

TEST_F(TypeTreeTest, FieldsStoredUnderAFormerNameReadIntoTheirNewNames)
{
    mrt::Ref<BeforeRename> old = mrt::New<BeforeRename>();
    old->total = 12;
    old->m_Level = 5;
    // The former names have to be applied at two levels: first to find m_Stats for stats, then
    // inside it to find m_Speed for speed.
    old->m_Stats = mrt::New<OldStats>();
    old->m_Stats->m_Speed = 2.5f;
    TypeTree tree;
    BuildTree(old.Get(), tree);
    const dynamic_array<uint8_t> data = WriteFields(old.Get());

    mrt::Ref<Renamed> target = mrt::New<Renamed>();
    // The data holds 5 under m_Level. Nothing ties that name to level, so 9 must stay; a 5 here
    // would mean that names are matched too loosely.
    target->level = 9;
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data));
    EXPECT_EQ(target->count, 12) << "the second of two former names";
    EXPECT_EQ(target->level, 9) << "a field without a former name reads nothing from another name";
    ASSERT_TRUE(target->stats);
    EXPECT_EQ(target->stats->speed, 2.5f) << "a nested record's field under its former name";
}

TEST_F(TypeTreeTest, AStoredReferenceToAnObjectOfAnotherClassReadsAsNull)
{
    MFMaterial* material = MakeObject<MFMaterial>();
    // A stored layout whose "texture" holds a material reference.
    mrt::Ref<Linked> source = mrt::New<Linked>();
    TypeTree tree;
    BuildTree(source.Get(), tree);
    dynamic_array<uint8_t> data = WriteFields(source.Get());
    const int32_t id = material->GetInstanceID();
    // The id goes into the first four bytes of the texture reference, which starts at byte 32 for
    // a fresh Linked. A field added ahead of texture, in Linked or in the nested Item, moves this
    // offset.
    std::memcpy(data.data() + 32, &id, 4);

    // Opened just before the read, so the one expected message comes from resolving the reference.
    LogCapture log;
    mrt::Ref<Linked> target = mrt::New<Linked>();
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data));
    EXPECT_FALSE(target->texture);
    EXPECT_EQ(log.Count("is a 'MFMaterial', not a 'MFTexture'"), 1);
}

TEST_F(TypeTreeTest, DamagedStoredCountsAreRefused)
{
    mrt::Ref<Everything> source = mrt::New<Everything>();
    // One element gives the data a count of 1 for the loop below to find. The loop moves in steps
    // of 4, where the aligned counts lie.
    source->statsArray = mrt::Array<Stats>::New(1);
    TypeTree tree;
    BuildTree(source.Get(), tree);
    dynamic_array<uint8_t> data = WriteFields(source.Get());
    // Every count 1 becomes huge.
    for (size_t i = 0; i + 4 <= data.size(); i += 4)
        if (Read<int32_t>(data, i) == 1)
        {
            // Still positive as a signed int, so a check for negative counts alone would let it
            // through. At 8 bytes per Stats it asks for 17179869056 bytes, a product that does not
            // fit in 32 bits.
            const int32_t bad = 0x7FFFFFF0;
            std::memcpy(data.data() + i, &bad, 4);
        }
    LogCapture log;
    mrt::Ref<Everything> target = mrt::New<Everything>();
    EXPECT_FALSE(ReadWithTree(target.Get(), tree, data));
    // The read may give up before or after it touches the array, so null and a short array are
    // both accepted; what must not appear is an array of the damaged length.
    EXPECT_TRUE(!target->statsArray || target->statsArray->Length() <= 1);
    EXPECT_GE(log.Count("does not fit"), 1);
}

TEST_F(TypeTreeTest, OnAfterDeserializeRunsAfterTheFieldsUnlessTurnedOff)
{
    mrt::Ref<Everything> source = mrt::New<Everything>();
    source->item = mrt::New<Item>();
    source->item->count = 4;
    TypeTree tree;
    BuildTree(source.Get(), tree);
    // Callbacks are off for the write, so that no "before" entry is in s_Calls when the read
    // starts.
    const dynamic_array<uint8_t> data = WriteFields(source.Get(), kDontRunSerializationCallbacks);
    mrt::Ref<Everything> target = mrt::New<Everything>();
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data));
    // The 4 is the item's count at the time of the call; "after:0" would mean that the callback
    // ran before the field was read.
    EXPECT_EQ(Item::s_Calls, (std::vector<std::string>{"after:4"}));
    Item::s_Calls.clear();
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data, kDontRunSerializationCallbacks));
    EXPECT_TRUE(Item::s_Calls.empty());
}

TEST_F(TypeTreeTest, StoredNodesUnderOtherNamesOrTypes)
{
    mrt::Ref<Everything> source = mrt::New<Everything>();
    source->flag = true;
    source->padding = mrt::New<MFTest::RectOffset>();
    *source->padding->m_Ptr = ::RectOffset(1, 2, 3, 4);
    source->ratios = mrt::List<float>::From({1, 2});
    source->numbers = mrt::Array<int32_t>::New(0);
    TypeTree tree;
    BuildTree(source.Get(), tree);
    const dynamic_array<uint8_t> data = WriteFields(source.Get());
    // The stored tree calls the flag "bool" and lacks the offset's "m_Top".
    tree.SetType(FindTypeTreeNodeByPath(tree.Root(), "flag").GetIndex(), "bool");
    tree.SetName(FindTypeTreeNodeByPath(tree.Root(), "padding.m_Top").GetIndex(), "m_Gone");

    mrt::Ref<Everything> target = mrt::New<Everything>();
    target->padding = mrt::New<MFTest::RectOffset>();
    *target->padding->m_Ptr = ::RectOffset(9, 9, 9, 9);
    mrt::Object* wrapper = target->padding.Get();
    // Two elements, as in the stored list, so the item array can be reused; the 8 at index 1 must
    // give way to the stored 2.
    target->ratios = mrt::List<float>::From({7, 8});
    mrt::ArrayBase* items = nullptr;
    {
        // The list's item array, to see that it is kept.
        ManagedObjectPart part;
        part.base = target.Get();
        part.klass = target->GetClass();
        items = ManagedListAccessor(part, target->GetClass()->FindField("ratios")).GetArray().array.Get();
    }
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data));
    EXPECT_TRUE(target->flag) << "through the (bool, UInt8) conversion";
    EXPECT_EQ(target->padding.Get(), wrapper);
    // The third value becomes 0 and not the 9 it had before: the wrapper is kept, but its old
    // native value does not fill in for missing members.
    EXPECT_EQ(*target->padding->m_Ptr, ::RectOffset(1, 2, 0, 4)) << "a member the data lacks takes the native default";
    EXPECT_EQ((*target->ratios)[1], 2);
    // Looked up afresh after the read, as the earlier lookup cannot show whether the list has been
    // given another array since.
    ManagedObjectPart part;
    part.base = target.Get();
    part.klass = target->GetClass();
    EXPECT_EQ(ManagedListAccessor(part, target->GetClass()->FindField("ratios")).GetArray().array.Get(), items)
        << "same count: the item array is kept";
    ASSERT_TRUE(target->numbers) << "present with 0 elements: an empty array";
    EXPECT_EQ(target->numbers->Length(), 0);
}

// Source and target share one class and the tree is unedited, so the values must survive as they
// are. Several would expose a loss: 1 << 40 does not fit in 32 bits, 0x80000001 uses both end bits
// of the mask, and "héllo" is 5 letters but 6 bytes in UTF-8, so a length counted in letters would
// cut it short.
TEST_F(TypeTreeTest, EveryFieldKindReadsBackThroughItsOwnTree)
{
    MFTexture* texture = MakeObject<MFTexture>();
    mrt::Ref<Everything> source = Filled(texture);
    TypeTree tree;
    BuildTree(source.Get(), tree);
    const dynamic_array<uint8_t> data = WriteFields(source.Get());
    mrt::Ref<Everything> target = mrt::New<Everything>();
    ASSERT_TRUE(ReadWithTree(target.Get(), tree, data));
    EXPECT_EQ(target->baseValue, -3);
    EXPECT_EQ(target->wide, 1ll << 40);
    EXPECT_EQ(target->letter, u'Z');
    EXPECT_EQ(target->mode, Mode::On);
    EXPECT_EQ(target->title->ToUtf8(), "héllo");
    // The whole matrix is compared as bytes, so one wrong element among its 16 floats is enough to
    // fail.
    EXPECT_EQ(std::memcmp(&target->matrix, &source->matrix, sizeof(Matrix4x4)), 0);
    EXPECT_EQ(target->packed.a, 4);
    EXPECT_EQ(target->layers.mask, 0x80000001u);
    EXPECT_EQ(target->property.id, 99);
    EXPECT_EQ((*target->ratios)[1], 2.5f);
    EXPECT_EQ((*target->words)[0]->ToUtf8(), "ab");
    EXPECT_EQ((*target->statsArray)[1].speed, 2.5f);
    EXPECT_EQ(target->buffers.ints[3], 77);
    EXPECT_EQ(target->item->label->ToUtf8(), "bag");
    EXPECT_EQ((*target->textures)[0].Get(), source->texture.Get());
    EXPECT_EQ(target->curve->m_Ptr->GetKey(0).value, 3);
    EXPECT_EQ(*target->padding->m_Ptr, ::RectOffset(1, 2, 3, 4));
    EXPECT_EQ(target->secret, 13);
}

}  // namespace ManagedTypeTreeTestsFile
