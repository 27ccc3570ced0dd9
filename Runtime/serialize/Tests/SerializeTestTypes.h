/*
 * Supplies a record with known contents and a comparison that tells whether two such records hold
 * the same data. Transfer fixes the field order and alignment a visitor sees, MakeAllKindsRecord
 * fills the fields, and operator== checks them. A new field has to be added in all three places,
 * or tests will pass without covering it.
 */
#pragma once

// A class holding one of every kind of field the visitors handle, shared by
// the visitor tests of this folder.

#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/serialize/SerializeTraits.h"

struct AllKindsRecord
{
    bool flag = false;
    int32_t count = 0;
    uint8_t small = 0;
    int16_t shortValue = 0;
    int64_t big = 0;
    core::string name;
    dynamic_array<int32_t> numbers;
    dynamic_array<core::string> words;
    PPtr<Object> reference;
    Vector3f position;
    ColorRGBAf tint;
    ColorRGBA32 packed;
    AnimationCurve curve;
    Gradient gradient;

    static const char* GetTypeString() { return "AllKindsRecord"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(flag);
        // Pads after the one-byte flag so that count starts aligned; small and shortValue are
        // followed by the same step. Moving or dropping one changes the data layout.
        transfer.Align();
        TRANSFER(count);
        transfer.Transfer(small, "small", kFieldMetaTruthValue);
        transfer.Align();
        TRANSFER(shortValue);
        transfer.Align();
        TRANSFER(big);
        TRANSFER(name);
        TRANSFER(numbers);
        TRANSFER(words);
        TRANSFER(reference);
        TRANSFER(position);
        TRANSFER(tint);
        TRANSFER(packed);
        TRANSFER(curve);
        TRANSFER(gradient);
    }
};

inline AllKindsRecord MakeAllKindsRecord()
{
    AllKindsRecord r;
    r.flag = true;
    // Four different bytes make a wrong byte order visible: reversed, this reads 0x04030201.
    r.count = 0x01020304;
    // Neither 0 nor 1, so a visitor that reduced this truth-value field to a bool would lose the
    // 7.
    r.small = 7;
    r.shortValue = -2;
    r.big = 0x1122334455667788ll;
    r.name = "abc";
    r.numbers.push_back(5);
    r.numbers.push_back(-1);
    r.words.push_back("hello");
    // Covers an empty element after a non-empty one.
    r.words.push_back("");
    r.reference = PPtr<Object>(42);
    r.position = Vector3f(1.0f, 2.0f, 3.0f);
    r.tint = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.0f);
    r.packed = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    Keyframe key(0.5f, 2.0f);
    key.inSlope = 1.0f;
    r.curve.AddKey(key);
    r.curve.m_PostInfinity = 2;
    r.gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.5f, 1.0f, 0.25f);
    r.gradient.m_ColorTimes[1] = 0x1234;
    r.gradient.m_AlphaTimes[1] = 0xABCD;
    r.gradient.m_Mode = 1;
    return r;
}

inline bool operator==(const AllKindsRecord& a, const AllKindsRecord& b)
{
    // Sizes must match first, because the loops below index b with the bounds of a.
    if (a.numbers.size() != b.numbers.size() || a.words.size() != b.words.size())
        return false;
    for (size_t i = 0; i < a.numbers.size(); ++i)
        if (a.numbers[i] != b.numbers[i])
            return false;
    for (size_t i = 0; i < a.words.size(); ++i)
        if (a.words[i] != b.words[i])
            return false;
    // The gradient arrays are compared byte by byte over their full size, whatever the key counts,
    // so 0.0f and -0.0f in a color key count as different.
    return a.flag == b.flag && a.count == b.count && a.small == b.small && a.shortValue == b.shortValue && a.big == b.big &&
           a.name == b.name && a.reference == b.reference && a.position == b.position && a.tint == b.tint && a.packed == b.packed &&
           AnimationCurve::IsEqual(a.curve, b.curve) && a.curve.m_PostInfinity == b.curve.m_PostInfinity &&
           std::memcmp(a.gradient.m_Keys, b.gradient.m_Keys, sizeof(a.gradient.m_Keys)) == 0 &&
           std::memcmp(a.gradient.m_ColorTimes, b.gradient.m_ColorTimes, sizeof(a.gradient.m_ColorTimes)) == 0 &&
           std::memcmp(a.gradient.m_AlphaTimes, b.gradient.m_AlphaTimes, sizeof(a.gradient.m_AlphaTimes)) == 0 &&
           a.gradient.m_Mode == b.gradient.m_Mode && a.gradient.m_NumColorKeys == b.gradient.m_NumColorKeys &&
           a.gradient.m_NumAlphaKeys == b.gradient.m_NumAlphaKeys;
}
