/*
 * Maps C++ types to their serialized form at compile time. Visitors can ask three questions of a
 * type: is it a leaf, is it the engine string or a container, and otherwise which fields its
 * SerializeTraits passes to the transfer object. One Transfer body serves reading, writing and
 * building type trees, so the order of its calls is the stored order. Type and field names become
 * part of the stored layout, so changing one changes how existing data matches. MinimumStreamSize
 * draws on the same traits to limit element counts.
 */
#pragma once

// How each C++ type is serialized: its type name in type trees and its
// shape (leaf value, engine string, container, or composite with fields).
// Classes with a member Transfer and a static GetTypeString need nothing
// here; value types owned by other areas get their transfer below.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// Leaf values: stored as their bytes, in a node of fixed size.
template<class T> struct SerializeLeafTraits { static constexpr bool kIsLeaf = false; };
// Matches exact types only. An enum or a type missing from this list keeps kIsLeaf false and is
// then treated as a composite, which fails to compile unless it has its own GetTypeString and
// Transfer.
#define VZ_SERIALIZE_LEAF(Type, Name) \
    template<> struct SerializeLeafTraits<Type> { static constexpr bool kIsLeaf = true; static const char* GetTypeString() { return Name; } }
VZ_SERIALIZE_LEAF(bool, "bool");
VZ_SERIALIZE_LEAF(char, "char");
VZ_SERIALIZE_LEAF(int8_t, "SInt8");
VZ_SERIALIZE_LEAF(uint8_t, "UInt8");
VZ_SERIALIZE_LEAF(int16_t, "SInt16");
VZ_SERIALIZE_LEAF(uint16_t, "UInt16");
VZ_SERIALIZE_LEAF(int32_t, "int");
VZ_SERIALIZE_LEAF(uint32_t, "unsigned int");
VZ_SERIALIZE_LEAF(int64_t, "SInt64");
VZ_SERIALIZE_LEAF(uint64_t, "UInt64");
VZ_SERIALIZE_LEAF(float, "float");
VZ_SERIALIZE_LEAF(double, "double");
#undef VZ_SERIALIZE_LEAF

// Containers: a 32-bit count, then the elements named "data".
template<class C> struct SerializeContainerTraits { static constexpr bool kIsContainer = false; };
// The alignment parameter A does not reach the stored form: arrays of the same T with different
// alignment serialize alike.
template<class T, size_t A>
struct SerializeContainerTraits<dynamic_array<T, A> >
{
    static constexpr bool kIsContainer = true;
    typedef T value_type;
    static const char* GetTypeString() { return "vector"; }
    // Elements added by growth are initialized, so a read that stops early does not leave raw
    // memory in them.
    static void Resize(dynamic_array<T, A>& c, size_t n) { c.resize_initialized(n); }
};
// Shares the type name "vector" with dynamic_array, so a field can change between the two
// containers without changing its stored layout.
template<class T, class Alloc>
struct SerializeContainerTraits<std::vector<T, Alloc> >
{
    static constexpr bool kIsContainer = true;
    typedef T value_type;
    static const char* GetTypeString() { return "vector"; }
    static void Resize(std::vector<T, Alloc>& c, size_t n) { c.resize(n); }
};

// True for core::string alone; std::string is neither a string nor a container here.
template<class T> inline constexpr bool kIsSerializeString = std::is_same_v<T, core::string>;

// Composite values: GetTypeString, the node's own meta flags (flow style),
// and Transfer over the fields.
template<class T>
struct SerializeTraits
{
    // The default forwards to the class itself, so a type lacking either member is rejected at
    // compile time, not at load.
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(T& value, TransferFunction& transfer) { value.Transfer(transfer); }
};

// Shared by the float vectors and the quaternion. Vec needs an operator[] that yields a modifiable
// component, and N may be at most 4, the number of names.
template<class Vec, int N>
struct SerializeFloatVectorTraits
{
    static constexpr uint32_t kNodeMetaFlags = kFieldMetaFlowStyle;
    template<class TransferFunction>
    static void Transfer(Vec& value, TransferFunction& transfer)
    {
        static const char* const kNames[4] = {"x", "y", "z", "w"};
        // With N = 2 just "x" and "y" are visited; with N = 4 "w" comes last.
        for (int i = 0; i < N; ++i)
            transfer.Transfer(value[i], kNames[i]);
    }
};
template<> struct SerializeTraits<Vector2f> : SerializeFloatVectorTraits<Vector2f, 2> { static const char* GetTypeString() { return "Vector2f"; } };
template<> struct SerializeTraits<Vector3f> : SerializeFloatVectorTraits<Vector3f, 3> { static const char* GetTypeString() { return "Vector3f"; } };
template<> struct SerializeTraits<Vector4f> : SerializeFloatVectorTraits<Vector4f, 4> { static const char* GetTypeString() { return "Vector4f"; } };
template<> struct SerializeTraits<Quaternionf> : SerializeFloatVectorTraits<Quaternionf, 4> { static const char* GetTypeString() { return "Quaternionf"; } };

template<>
struct SerializeTraits<ColorRGBAf>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr uint32_t kNodeMetaFlags = kFieldMetaFlowStyle;
    template<class TransferFunction>
    static void Transfer(ColorRGBAf& c, TransferFunction& transfer)
    {
        // The four channels are separate fields in the order r, g, b, a, each carrying the
        // recorded flag.
        transfer.Transfer(c.r, "r", kFieldMetaRecorded);
        transfer.Transfer(c.g, "g", kFieldMetaRecorded);
        transfer.Transfer(c.b, "b", kFieldMetaRecorded);
        transfer.Transfer(c.a, "a", kFieldMetaRecorded);
    }
};

// The packed colour is one 32-bit word whose bytes are r, g, b, a in memory
// order whatever the stored byte order: a swapped read reverses it back.
template<>
struct SerializeTraits<ColorRGBA32>
{
    // Same type name as ColorRGBAf; the version set in Transfer and the single field "rgba"
    // distinguish the two layouts.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& c, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The transfer works on a copy, so c changes only when reading; a write or a tree build
        // leaves it as it was.
        uint32_t word = c.GetUInt32();
        transfer.Transfer(word, "rgba", kFieldMetaRecorded);
        if (transfer.IsReading())
        {
            // Example: r, g, b, a = 1, 2, 3, 4 lie in the stream as 01 02 03 04. A swapped read on
            // a little-endian machine gives 0x01020304, and swapping again gives 0x04030201, whose
            // bytes in memory are 01 02 03 04 once more.
            if (transfer.GetFlags() & kStoredByteOrderSwapped)
                word = __builtin_bswap32(word);
            c = ColorRGBA32(word);
        }
    }
};

// Stored row by row; memory is column-major.
template<>
struct SerializeTraits<Matrix4x4f>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(Matrix4x4f& m, TransferFunction& transfer)
    {
        // Indexed by row * 4 + column: row 1, column 2 gives index 6, "e12". The same element sits
        // at 1 + 2 * 4 = 9 in column-major memory, so the matrix cannot be copied as one block.
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m.Get(row, column), kNames[row * 4 + column]);
    }
};

template<>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return "AABB"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(AABB& box, TransferFunction& transfer)
    {
        // Centre first, then extent, each as a nested Vector3f-style composite with its own node.
        transfer.Transfer(box.m_Center, "m_Center");
        transfer.Transfer(box.m_Extent, "m_Extent");
    }
};

template<>
struct SerializeTraits<Hash128>
{
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(Hash128& hash, TransferFunction& transfer)
    {
        // Each array element has its own named field, so a type tree shows sixteen children rather
        // than one array.
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hash.hashData.bytes[i], kNames[i]);
    }
};

template<>
struct SerializeTraits<Keyframe>
{
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    // The fields come from the class's own Transfer; this specialization supplies the type name
    // and flags.
    template<class TransferFunction>
    static void Transfer(Keyframe& key, TransferFunction& transfer) { key.Transfer(transfer); }
};

template<>
struct SerializeTraits<AnimationCurve>
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(AnimationCurve& curve, TransferFunction& transfer) { curve.Transfer(transfer); }
};

template<>
struct SerializeTraits<Gradient>
{
    static const char* GetTypeString() { return "Gradient"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(Gradient& gradient, TransferFunction& transfer) { gradient.Transfer(transfer); }
};

// Least number of stream bytes one element takes: bounds the counts read
// from a stream before anything is allocated.
template<class T>
constexpr uint64_t MinimumStreamSize()
{
    // Example: with 100 bytes left, an array of float can hold at most 100 / 4 = 25 elements.
    // Strings and nested containers count 4 for their length word even when empty. Composites
    // count 1, a deliberately low bound, since their real size is not worked out here.
    if constexpr (SerializeLeafTraits<T>::kIsLeaf)
        return sizeof(T);
    else if constexpr (kIsSerializeString<T> || SerializeContainerTraits<T>::kIsContainer)
        return 4;
    else
        return 1;
}
