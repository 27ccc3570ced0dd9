/*
 * Builds the analytics events that carry a caller's own data and writes them as JSON. A custom
 * event grows member by member inside an object that stays open, and a record later takes a closed
 * copy of that text as its parameters. Purchases go through one shared writer in two forms, with
 * and without the receipt. Custom events and settings objects live in labelled memory, so they
 * must end in their Destroy functions and not in a plain delete.
 */
#include "Modules/VezozAnalytics/UserCustomEvent.h"

#include <new>

#include <rapidjson/document.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/GUID.h"

namespace VezozEngine::Analytics
{
    // The writer works on the buffer by reference, so m_Buffer must be declared before m_Writer.
    // The object opened here is never closed in the buffer itself.
    UserCustomEvent::UserCustomEvent(const core::string& name) : m_Name(name), m_Writer(m_Buffer) { m_Writer.StartObject(); }

    UserCustomEvent* UserCustomEvent::Create(const core::string& name)
    {
        void* memory = AllocateWithLabel(sizeof(UserCustomEvent), kMemDefault, alignof(UserCustomEvent));
        // A failed allocation gives nullptr instead of an exception, so callers have to check the
        // result.
        return memory ? new (memory) UserCustomEvent(name) : nullptr;
    }

    void UserCustomEvent::Destroy(UserCustomEvent* event)
    {
        if (event == nullptr)
            return;
        // Memory from placement new needs its destructor called by hand, and then goes back under
        // the same label that Create used.
        event->~UserCustomEvent();
        FreeWithLabel(event, kMemDefault);
    }

    // Shared path of all the typed adders. The callback must write exactly one value, because the
    // writer expects keys and values in turn. m_Size adds up key bytes and a nominal value size,
    // not the length of the JSON: an int32 under the key "level" counts 5 + 4 = 9.
    template<class Write>
    bool UserCustomEvent::Add(const core::string& key, size_t valueSize, Write write)
    {
        // Checked before anything is written, since a key cannot be taken back out of the buffer.
        // The first value for a key stays.
        if (HasMember(key))
            return false;
        m_Writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        write();
        m_Keys.insert(key);
        m_Size += key.size() + valueSize;
        return true;
    }

    bool UserCustomEvent::AddString(const core::string& key, const core::string& value)
    {
        return Add(key, value.size(), [&] { m_Writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size())); });
    }
    // The sizes given here and below are the widths of the types, not the digits written: 1234567
    // counts 4 bytes, just as 1 does.
    bool UserCustomEvent::AddInt32(const core::string& key, int32_t value) { return Add(key, 4, [&] { m_Writer.Int(value); }); }
    bool UserCustomEvent::AddUInt32(const core::string& key, uint32_t value) { return Add(key, 4, [&] { m_Writer.Uint(value); }); }
    bool UserCustomEvent::AddInt64(const core::string& key, int64_t value) { return Add(key, 8, [&] { m_Writer.Int64(value); }); }
    bool UserCustomEvent::AddUInt64(const core::string& key, uint64_t value) { return Add(key, 8, [&] { m_Writer.Uint64(value); }); }
    bool UserCustomEvent::AddBool(const core::string& key, bool value) { return Add(key, 1, [&] { m_Writer.Bool(value); }); }
    bool UserCustomEvent::AddDouble(const core::string& key, double value) { return Add(key, 8, [&] { m_Writer.Double(value); }); }

    // Copies the top-level members of a JSON object into this event, nested values included. Text
    // that does not parse, or is not an object, returns false and leaves the event unchanged.
    bool UserCustomEvent::AddJsonMembers(const core::string& objectText)
    {
        rapidjson::Document document;
        document.Parse(objectText.c_str(), objectText.size());
        if (document.HasParseError() || !document.IsObject())
            return false;
        // By index: the library's member iterators compare ambiguously under C++20.
        for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i)
        {
            const rapidjson::Value::Member& member = document.MemberBegin()[i];
            const core::string key(member.name.GetString(), member.name.GetStringLength());
            // The value is first written to a scratch buffer only to learn its length, and then
            // again into the event. For {"a":[1,2]} the size grows by 1 + 5 = 6.
            rapidjson::StringBuffer valueText;
            rapidjson::Writer<rapidjson::StringBuffer> valueWriter(valueText);
            member.value.Accept(valueWriter);
            // The result is ignored on purpose of the loop going on: a key that already exists is
            // skipped, and the function still returns true.
            Add(key, valueText.GetSize(), [&] { member.value.Accept(m_Writer); });
        }
        return true;
    }

    core::string UserCustomEvent::GetParametersJson() const
    {
        // The writer's object stays open for more members; the text closes it.
        core::string text(m_Buffer.GetString(), m_Buffer.GetSize());
        // The brace goes onto the copy only, so the call can be repeated and more members can
        // follow. An event without members gives {}.
        text += '}';
        return text;
    }

    namespace
    {
        void WriteTransactionFields(const TransactionEvent& event, EventWriter& writer, bool withReceipt)
        {
            // The qualified name bypasses virtual dispatch. A plain call would land in the
            // override of TransactionEvent, which calls this function again without end.
            event.BaseAnalyticsEvent::TransferFields(writer);
            WriteMember(writer, "productid", event.productId);
            writer.Key("amount");
            writer.Double(event.amount);
            WriteMember(writer, "currency", event.currency);
            writer.Key("transactionid");
            // Ids from NewTransactionId have the top bit clear, so they stay positive in this
            // conversion.
            writer.Int64(static_cast<int64_t>(event.transactionId));
            writer.Key("iap_service");
            writer.Bool(event.usingPurchasingService);
            // The receipt object appears only if at least one of its two parts has text, and an
            // empty part is left out of it.
            if (!withReceipt || (event.receiptPurchaseData.empty() && event.signature.empty()))
                return;
            writer.Key("receipt");
            writer.StartObject();
            if (!event.receiptPurchaseData.empty())
                WriteMember(writer, "data", event.receiptPurchaseData);
            if (!event.signature.empty())
                WriteMember(writer, "signature", event.signature);
            writer.EndObject();
        }
    }

    void TransactionEvent::TransferFields(EventWriter& writer) const { WriteTransactionFields(*this, writer, true); }

    void TransactionEvent::TransferArchivedFields(EventWriter& writer) const { WriteTransactionFields(*this, writer, false); }

    CustomEventRecord::CustomEventRecord(const UserCustomEvent& event)
        : BaseAnalyticsEventWithParam("custom", 0), customName(event.GetName())
    {
        paramKey = "custom_params";
        // Takes the parameters as they are now; members added to the event afterwards do not reach
        // this record.
        AddMembersFromJson(event.GetParametersJson());
    }

    void CustomEventRecord::TransferFields(EventWriter& writer) const
    {
        BaseAnalyticsEventWithParam::TransferFields(writer);
        WriteMember(writer, "name", customName);
    }

    uint64_t NewTransactionId()
    {
        const GUID uuid = GenerateGUID();
        // Folds the GUID into 64 bits and clears the top one, so the result fits a signed 64-bit
        // integer: 0x8000000000000005 would become 5.
        return CityHash64(uuid.data, sizeof(uuid.data)) & ~(uint64_t(1) << 63);
    }

    void RemoteSettingsObject::Destroy(RemoteSettingsObject* settings)
    {
        if (settings == nullptr)
            return;
        settings->~RemoteSettingsObject();
        // The label must match the one the object was allocated with, so only objects from
        // kMemDefault may be passed in.
        FreeWithLabel(settings, kMemDefault);
    }
}
