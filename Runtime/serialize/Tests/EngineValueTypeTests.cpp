/*
 * Checks how rectangles, integer vectors, boxes, offsets and property names are stored. One record
 * holding them all is written and compared word by word, described by a type tree whose nodes are
 * checked, and read back both directly and through the tree. The tree-driven reads also cover
 * swapped byte order and trees altered to look like other stored shapes. Each stored value is a
 * 32-bit word, and both the word comparison and the byte swapping depend on that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Utilities/PropertyName.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// One field of each rectangle, integer-vector, box, offset and name type,
// and arrays of a flow-style and of an aligned one.
struct ValueRecord
{
    // The order of the Transfer calls below is the stored order; the golden list and the tree
    // cases name the same fields and must change with it.
    Rectf rect;
    RectInt pixels;
    int2_storage cell;
    int3_storage voxel;
    BoundsInt area;
    RectOffset padding;
    PropertyName group;
    dynamic_array<int2_storage> cells;
    dynamic_array<PropertyName> names;

    static const char* GetTypeString() { return "ValueRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(rect);
        TRANSFER(pixels);
        TRANSFER(cell);
        TRANSFER(voxel);
        TRANSFER(area);
        TRANSFER(padding);
        TRANSFER(group);
        TRANSFER(cells);
        TRANSFER(names);
    }
};

// Fields within one value all differ, so two of them stored in the wrong order show up, and the
// negative numbers reveal a lost sign.
ValueRecord MakeValueRecord()
{
    ValueRecord r;
    r.rect = Rectf(1.5f, -2.0f, 640.0f, 0.25f);
    r.pixels = RectInt(-3, 4, 1920, 1080);
    r.cell = int2_storage(7, -8);
    r.voxel = int3_storage(9, 10, -11);
    r.area = BoundsInt(int3_storage(-1, -2, -3), int3_storage(4, 5, 6));
    r.padding = RectOffset(1, 2, 3, 4);
    r.group = PropertyName(0x12345678);
    r.cells.push_back(int2_storage(20, 21));
    r.cells.push_back(int2_storage(-22, 23));
    r.names.push_back(PropertyName(-5));
    return r;
}

bool operator==(const ValueRecord& a, const ValueRecord& b)
{
    // Sizes are compared first, so the loops below cannot index past the shorter array.
    if (a.cells.size() != b.cells.size() || a.names.size() != b.names.size())
        return false;
    for (size_t i = 0; i < a.cells.size(); ++i)
        if (a.cells[i] != b.cells[i])
            return false;
    for (size_t i = 0; i < a.names.size(); ++i)
        if (a.names[i] != b.names[i])
            return false;
    return a.rect == b.rect && a.pixels == b.pixels && a.cell == b.cell && a.voxel == b.voxel && a.area == b.area &&
           a.padding == b.padding && a.group == b.group;
}

// Copies the bit pattern; a plain conversion would turn 1.5 into 1.
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Bytes after the last full word are dropped, so the caller checks separately that the size is a
// multiple of four.
std::vector<uint32_t> Words(const dynamic_array<uint8_t>& data)
{
    std::vector<uint32_t> words(data.size() / 4);
    std::memcpy(words.data(), data.data(), words.size() * 4);
    return words;
}

TEST(EngineValueTypes, RecordHasTheGoldenLayoutAndRoundTrips)
{
    ValueRecord record = MakeValueRecord();
    dynamic_array<uint8_t> data;
    WriteObjectToVector(record, data);
    ASSERT_EQ(data.size() % 4, 0u);

    // The elements follow their count without padding: the array of two cells takes five words,
    // and the one name takes a count and a single word.
    const std::vector<uint32_t> expected = {
        FloatBits(1.5f), FloatBits(-2.0f), FloatBits(640.0f), FloatBits(0.25f),  // Rectf: x, y, width, height
        (uint32_t)-3, 4, 1920, 1080,                                             // RectInt
        7, (uint32_t)-8,                                                         // int2_storage
        9, 10, (uint32_t)-11,                                                    // int3_storage
        (uint32_t)-1, (uint32_t)-2, (uint32_t)-3, 4, 5, 6,                       // BoundsInt: position, size
        1, 2, 3, 4,                                                              // RectOffset: left, right, top, bottom
        0x12345678,                                                              // PropertyName: the id alone
        2, 20, 21, (uint32_t)-22, 23,                                            // int2_storage array
        1, (uint32_t)-5,                                                         // PropertyName array
    };
    EXPECT_EQ(Words(data), expected);

    ValueRecord back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_TRUE(back == record);
}

TEST(EngineValueTypes, TypeTreeNodes)
{
    // The arrays of this record are empty, yet the cases below look up their element nodes: the
    // tree describes the element type even when there is no element.
    ValueRecord record;
    TypeTree tree;
    BuildTypeTreeForValue(record, "ValueRecord", tree);

    struct Case { const char* path; const char* type; int32_t size; uint32_t meta; int version; };
    // Sizes are those of the stored value: BoundsInt has two vectors of 12 bytes, hence 24. A
    // property name appears as type "string" but is four bytes with an id child, and the two carry
    // different flags, 0x8000 and 0x4000.
    const Case cases[] = {
        {"rect", "Rectf", 16, 0, 2},
        {"rect.x", "float", 4, 0, 1},
        {"rect.height", "float", 4, 0, 1},
        {"pixels", "RectInt", 16, 0, 1},
        {"pixels.width", "int", 4, 0, 1},
        {"cell", "int2_storage", 8, 0x200000, 1},
        {"cell.y", "int", 4, 0x200000, 1},
        {"voxel", "int3_storage", 12, 0x200000, 1},
        {"voxel.z", "int", 4, 0x200000, 1},
        {"area", "BoundsInt", 24, 0, 1},
        {"area.m_Position", "int3_storage", 12, 0x200000, 1},
        {"area.m_Size", "int3_storage", 12, 0x200000, 1},
        {"area.m_Size.z", "int", 4, 0x200000, 1},
        {"padding", "RectOffset", 16, 0, 1},
        {"padding.m_Left", "int", 4, 0, 1},
        {"padding.m_Bottom", "int", 4, 0, 1},
        {"group", "string", 4, 0x8000, 1},
        {"group.id", "int", 4, 0x4000, 1},
        {"cells.Array.data", "int2_storage", 8, 0x200000, 1},
        {"names.Array.data", "string", 4, 0x8000, 1},
        {"names.Array.data.id", "int", 4, 0x4000, 1},
    };
    // Fields below a flow-style node carry its flag, as those of the float vectors do.
    for (const Case& c : cases)
    {
        // Looked up by names joined with dots. The assertion stops the test before a null iterator
        // is used in the checks that follow.
        TypeTreeIterator it = FindTypeTreeNodeByPath(tree.Root(), c.path);
        ASSERT_FALSE(it.IsNull()) << c.path;
        EXPECT_STREQ(it.Type(), c.type) << c.path;
        EXPECT_EQ(it.GetNode().m_ByteSize, c.size) << c.path;
        EXPECT_EQ(it.GetNode().m_MetaFlag, c.meta) << c.path;
        EXPECT_EQ(it.GetNode().m_Version, c.version) << c.path;
    }
    // Field order is memory order.
    const char* const rectFields[] = {"x", "y", "width", "height"};
    const char* const offsetFields[] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
    // Walks the children in order and expects the end after the fourth, so an extra, missing or
    // misplaced field fails.
    for (auto [path, fields] : {std::pair{"rect", rectFields}, std::pair{"padding", offsetFields}})
    {
        TypeTreeIterator child = FindTypeTreeNodeByPath(tree.Root(), path).FirstChild();
        for (int i = 0; i < 4; ++i, child = child.NextSibling())
        {
            ASSERT_FALSE(child.IsNull()) << path << " " << i;
            EXPECT_STREQ(child.Name(), fields[i]) << path;
        }
        EXPECT_TRUE(child.IsNull()) << path;
    }
}

TEST(EngineValueTypes, TypeTreeReadInBothByteOrders)
{
    ValueRecord record = MakeValueRecord();
    TypeTree tree;
    dynamic_array<uint8_t> data;
    BuildTypeTreeForValue(record, "ValueRecord", tree);
    WriteObjectToVector(record, data);
    for (bool swapped : {false, true})
    {
        // Every stored value here is a 32-bit word, so the other byte order
        // reverses each word in place.
        dynamic_array<uint8_t> stored(data);
        // Turns 02 00 00 00 into 00 00 00 02. The array counts are reversed as well, so the reader
        // has to swap them before it uses them as sizes.
        if (swapped)
            for (size_t i = 0; i + 4 <= stored.size(); i += 4)
                std::swap(stored[i], stored[i + 3]), std::swap(stored[i + 1], stored[i + 2]);
        ValueRecord back;
        // An old element that the read must replace: the result has to hold the two stored cells
        // and nothing else.
        back.cells.push_back(int2_storage(99, 99));
        ASSERT_TRUE(ReadValueWithTypeTree(back, "ValueRecord", tree, stored, swapped ? kStoredByteOrderSwapped : 0)) << swapped;
        EXPECT_TRUE(back == record) << swapped;
    }
}

// Older data may store a rectangle at version 1 or a box's corners under
// another structure name: the fields are still read by name.
TEST(EngineValueTypes, StoredShapesReadByFieldName)
{
    ValueRecord record = MakeValueRecord();
    TypeTree tree;
    dynamic_array<uint8_t> data;
    BuildTypeTreeForValue(record, "ValueRecord", tree);
    WriteObjectToVector(record, data);
    // Just the tree is changed, from version 2 to 1; the bytes stay the same, so the read succeeds
    // if the fields are still matched by name.
    tree.GetNode(FindTypeTreeNodeByPath(tree.Root(), "rect").GetIndex()).m_Version = 1;
    // The node's type no longer equals the one that the reader has for the field, while its name
    // and its children stay as they were.
    tree.SetType(FindTypeTreeNodeByPath(tree.Root(), "area.m_Size").GetIndex(), "Vector3Int");
    ValueRecord back;
    ASSERT_TRUE(ReadValueWithTypeTree(back, "ValueRecord", tree, data));
    EXPECT_TRUE(back.rect == record.rect);
    EXPECT_TRUE(back.area == record.area);
}
}
