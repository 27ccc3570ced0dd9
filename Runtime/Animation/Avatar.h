#pragma once

// The avatar asset: one compiled avatar constant (the skeleton with its
// default poses and node-name hashes, the human description with its maps
// to the skeleton, the root-motion chain) and the names of its hashed ids.
// Read from stored data into the asset's chained allocator; animators link
// into its user list and hear "OnDidModifyAvatar" when it changes or goes.

#include <algorithm>
#include <cstdint>
#include <map>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Animation/ConstantAssetTransfer.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// Reported when an avatar's stored data fails to read or names an entry
// outside its arrays; such an avatar hands out no constant.
inline constexpr const char* kCorruptAvatarDataMessage = "Avatar data is corrupt.";

class Avatar : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Avatar(MemLabelId label);
    ~Avatar() override;

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // Null before a load, for data found corrupt and for an avatar made
    // without one.
    const AvatarConstant* GetAvatarConstant() const { return m_Corrupt ? nullptr : m_Avatar; }
    // The constant exists and its human has a skeleton.
    bool IsHuman() const { return IsHumanAvatarConstant(GetAvatarConstant()); }
    bool IsValid() const { return GetAvatarConstant() != nullptr; }
    bool IsAvatarDataCorrupt() const { return m_Corrupt; }
    float GetHumanScale() const;
    // The name of a hashed id (a node path), empty when unknown.
    core::string GetStringForID(uint32_t id) const;
    const std::map<uint32_t, core::string>& GetStringTable() const { return m_TOS; }

    // A deep copy of the constant into this avatar (what the stored form
    // gives it back), with the names of its ids; users are told.
    bool SetAvatarConstant(const AvatarConstant& constant, const std::map<uint32_t, core::string>& names);

    List<Object>& GetUsers() { return m_Users; }
    // "OnDidModifyAvatar" to every user; a user may unlink itself.
    void NotifyUsers();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void RegisterType();

private:
    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferStringTable(TransferFunction& transfer);
    void CheckReadData(bool readFailed);
    AvatarConstant* MakeEmptyConstant(uint64_t reserve);

    rivorid::memory::ChainedAllocator m_Allocator;
    AvatarConstant* m_Avatar = nullptr;
    uint32_t m_AvatarSize = 0;
    std::map<uint32_t, core::string> m_TOS;
    // Set by a read that failed or left an index outside its array; never stored.
    bool m_Corrupt = false;
    List<Object> m_Users;
};

template<class TransferFunction>
void Avatar::TransferConstant(TransferFunction& transfer)
{
    if (!transfer.IsReading() && !transfer.IsWriting())
    {
        AvatarConstant declared;
        transfer.Transfer(declared, "m_Avatar");
        return;
    }
    if (transfer.IsWriting() && m_Avatar == nullptr)
    {
        // An avatar without data writes the empty constant.
        AvatarConstant empty;
        transfer.Transfer(empty, "m_Avatar");
        return;
    }
    if (m_Avatar == nullptr)
    {
        m_Avatar = MakeEmptyConstant(ConstantBlobReserve<AvatarConstant>(transfer, m_AvatarSize));
        if (m_Avatar == nullptr)
            return;
    }
    transfer.Transfer(*m_Avatar, "m_Avatar");
}

template<class TransferFunction>
void Avatar::TransferStringTable(TransferFunction& transfer)
{
    TransferConstantStringTable(transfer, m_TOS);
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return; // the constant holds no object references
    else
    {
        RuntimeBaseAllocator* previous = nullptr;
        if constexpr (requires { transfer.SetAllocator(&m_Allocator); })
        {
            previous = transfer.GetAllocator();
            transfer.SetAllocator(&m_Allocator);
            if (transfer.IsReading() && m_Avatar != nullptr)
            {
                // A second read starts from nothing.
                m_Avatar = nullptr;
                m_Allocator.Reset();
            }
        }
        TRANSFER(m_AvatarSize);
        TransferConstant(transfer);
        TransferStringTable(transfer);
        transfer.Align();
        if constexpr (requires { transfer.SetAllocator(previous); })
        {
            transfer.SetAllocator(previous);
            bool failed = transfer.HasError();
            if constexpr (requires { transfer.ReadPastEnd(); })
                failed = failed || transfer.ReadPastEnd();
            CheckReadData(failed);
        }
    }
}

void RegisterAvatarType();
