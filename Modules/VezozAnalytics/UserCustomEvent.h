#pragma once

// The native records of the analytics bindings: a custom event with its
// parameters written as one JSON object in the order they were added, and a
// purchase transaction.

#include <cstdint>
#include <set>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"
#include "Runtime/Utilities/CoreString.h"

namespace VezozEngine::Analytics
{
    class UserCustomEvent
    {
    public:
        explicit UserCustomEvent(const core::string& name);
        UserCustomEvent(const UserCustomEvent&) = delete;
        UserCustomEvent& operator=(const UserCustomEvent&) = delete;

        // Made and freed with the "Default" label.
        static UserCustomEvent* Create(const core::string& name);
        static void Destroy(UserCustomEvent* event);

        const core::string& GetName() const { return m_Name; }
        bool HasMember(const core::string& key) const { return m_Keys.count(key) != 0; }

        // False, writing nothing, when the key is there already. The size
        // counter grows by the key's length and the value's size.
        bool AddString(const core::string& key, const core::string& value);
        bool AddInt32(const core::string& key, int32_t value);
        bool AddUInt32(const core::string& key, uint32_t value);
        bool AddInt64(const core::string& key, int64_t value);
        bool AddUInt64(const core::string& key, uint64_t value);
        bool AddBool(const core::string& key, bool value);
        bool AddDouble(const core::string& key, double value);
        // The members of an object text (a serialised managed object) taken
        // as they stand; false for a text that is not an object.
        bool AddJsonMembers(const core::string& objectText);

        size_t GetSize() const { return m_Size; }
        // The parameter object as complete JSON text.
        core::string GetParametersJson() const;

    private:
        template<class Write>
        bool Add(const core::string& key, size_t valueSize, Write write);

        core::string m_Name;
        rapidjson::StringBuffer m_Buffer;
        rapidjson::Writer<rapidjson::StringBuffer> m_Writer;
        std::set<core::string> m_Keys;
        size_t m_Size = 0;
    };

    // A purchase. The receipt and its signature go only into the text that
    // is posted at once; an archived copy never holds them.
    struct TransactionEvent : BaseAnalyticsEvent
    {
        TransactionEvent() : BaseAnalyticsEvent("transaction", 1) {}
        void TransferFields(EventWriter& writer) const override;
        // Without the receipt and the signature.
        void TransferArchivedFields(EventWriter& writer) const override;

        core::string productId;
        core::string currency;
        core::string receiptPurchaseData;
        core::string signature;
        uint64_t transactionId = 0;
        bool usingPurchasingService = false;
        double amount = 0.0;
    };

    // The submitted form of a custom event: its parameters under
    // "custom_params", the time stamps, then the script's name.
    class CustomEventRecord final : public BaseAnalyticsEventWithParam
    {
    public:
        explicit CustomEventRecord(const UserCustomEvent& event);
        void TransferFields(EventWriter& writer) const override;

        core::string customName;
    };

    // A fresh transaction id: the 64-bit CityHash of a new UUID's 16 bytes
    // with the top bit cleared, so it stays positive as a signed number.
    uint64_t NewTransactionId();

    // The native side of a managed remote-settings object.
    struct RemoteSettingsObject
    {
        static void Destroy(RemoteSettingsObject* settings);
    };
}
