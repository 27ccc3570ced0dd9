#pragma once

// Walks every object reference a value holds and passes its instance id
// through a functor, with the meta flags of the field that holds it;
// optionally writes the functor's answer back.

#include <cstdint>
#include <set>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/StreamingInfo.h"

class Object;

class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

class PPtrRemapVisitor
{
public:
    PPtrRemapVisitor(uint32_t flags, bool writeBack)
        : m_Flags(flags), m_Functor(nullptr), m_MetaFlags(kMemTempAlloc), m_CurrentMetaFlags(0), m_WriteBack(writeBack)
    {
        m_MetaFlags.reserve(4);
        m_MetaFlags.push_back(0);
    }

    static constexpr bool IsRemapPPtrTransfer() { return true; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetFunctor() const { return m_Functor; }
    bool IsWriteBack() const { return m_WriteBack; }

    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }
    void Align() {}
    void TransferTypelessDataHeader(int32_t&, const char* = "", uint32_t = 0) {}
    void TransferTypelessData(int32_t, const void*) {}

    void PushMetaFlags(uint32_t flags)
    {
        m_CurrentMetaFlags |= flags;
        m_MetaFlags.push_back(m_CurrentMetaFlags);
    }
    void PopMetaFlags()
    {
        m_MetaFlags.pop_back();
        m_CurrentMetaFlags = m_MetaFlags.back();
    }
    uint32_t GetCurrentMetaFlags() const { return m_CurrentMetaFlags; }

    // Called by a reference's own transfer. The flags that count are those
    // of the field holding the reference (already pushed), so the
    // reference's per-member flags are not added.
    void RemapInstanceID(int32_t& instanceID, uint32_t /*referenceMetaFlags*/)
    {
        const int32_t newID = m_Functor ? m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags) : instanceID;
        if (m_WriteBack)
            instanceID = newID;
    }

    template<class T>
    bool Transfer(T& value, const char* /*name*/, uint32_t metaFlags = 0)
    {
        if (metaFlags != 0)
            PushMetaFlags(metaFlags);
        Visit(value);
        if (metaFlags != 0)
            PopMetaFlags();
        return true;
    }
    // Data kept in a resource file beside the serialized file.
    void TransferResourceImage(const char* name, StreamingInfo& info) { Transfer(info, name); }
    template<class T>
    void TransferBase(T& value, uint32_t = 0) { SerializeTraits<T>::Transfer(value, *this); }

    template<class T>
    void Visit(T& value)
    {
        if constexpr (SerializeLeafTraits<T>::kIsLeaf || kIsSerializeString<T>)
            return;
        else if constexpr (SerializeContainerTraits<T>::kIsContainer)
        {
            typedef typename SerializeContainerTraits<T>::value_type Element;
            if constexpr (!SerializeLeafTraits<Element>::kIsLeaf && !kIsSerializeString<Element>)
                for (auto& element : value)
                    Visit(element);
        }
        else
            SerializeTraits<T>::Transfer(value, *this);
    }

private:
    uint32_t m_Flags;
    GenerateIDFunctor* m_Functor;
    dynamic_array<uint32_t> m_MetaFlags;
    uint32_t m_CurrentMetaFlags;
    bool m_WriteBack;
};

// Follows references whose field meta flags hold 0x40 and gathers the
// objects reached, the start object included.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(ids) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_IDs;
};

void CollectStrongReferences(Object& object, std::set<int32_t>& ids);
