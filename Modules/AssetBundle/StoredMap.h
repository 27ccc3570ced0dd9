#pragma once

// How maps are stored: an array of "pair" records ("first", "second")
// under a node typed "map".

#include <vector>

#include "Runtime/serialize/SerializeTraits.h"

template<class First, class Second>
struct StoredPair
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

template<class Element>
struct StoredMap : std::vector<Element>
{
};

template<class Element>
struct SerializeContainerTraits<StoredMap<Element> >
{
    static constexpr bool kIsContainer = true;
    typedef Element value_type;
    static const char* GetTypeString() { return "map"; }
    static void Resize(StoredMap<Element>& c, size_t n) { c.resize(n); }
};
