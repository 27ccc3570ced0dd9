#pragma once

// A stored "map": a 32-bit count, then "pair" elements with members "first"
// and "second". In memory it is a vector of pairs; its owner keeps the order
// that it needs (sorted by key, or as stored).

#include <vector>

#include "Runtime/serialize/SerializeTraits.h"

template<class First, class Second>
struct SerializedPair
{
    First first{};
    Second second{};

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

template<class First, class Second>
class SerializedMap : public std::vector<SerializedPair<First, Second> >
{
};

template<class First, class Second>
struct SerializeContainerTraits<SerializedMap<First, Second> >
{
    static constexpr bool kIsContainer = true;
    typedef SerializedPair<First, Second> value_type;
    static const char* GetTypeString() { return "map"; }
    static void Resize(SerializedMap<First, Second>& c, size_t n) { c.resize(n); }
};
