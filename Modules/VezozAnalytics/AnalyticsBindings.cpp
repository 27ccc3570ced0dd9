// The internal calls of the managed analytics module over the analytics core
// of the interface slot; with the slot empty every send answers 1 (not
// initialised).

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/VezozAnalytics/UserCustomEvent.h"
#include "Runtime/BaseClasses/IVezozAnalytics.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Turns managed calls into calls on the analytics core, or on a native UserCustomEvent that a
// managed object holds by pointer. The senders fetch the core from its slot on each call, pass its
// status codes back as plain integers, and build short-lived native events where the caller
// supplies only a name. The same four call lists are included here with the bindings header and
// again in RegisterAnalyticsBindings with the registration header, so a new list belongs in both
// places.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Analytics.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnalyticsSessionInfo.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CustomEventData.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/RemoteConfigSettings.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

using VezozEngine::Analytics::RemoteSettingsObject;
using VezozEngine::Analytics::TransactionEvent;
using VezozEngine::Analytics::UserCustomEvent;

namespace
{
    // These numbers are returned to managed code as they are, next to the codes that come from the
    // core, so they must not change on one side alone.
    constexpr int32_t kNotInitialized = 1;
    constexpr int32_t kInvalidData = 6;

    // The adds need their event and a key.
    template<class Add>
    bool AddParameter(mrt::Object* self, mrt::String* key, Add add)
    {
        // The native event is resolved from the managed object before the key is looked at. A null
        // key raises an argument-null exception that names "key".
        UserCustomEvent* event = ScriptingBindingHandleSelf<UserCustomEvent>(self);
        if (key == nullptr)
            RaiseScriptingException(CreateArgumentNullException("key"));
        IcallStringArgument keyText(key);
        // The key text lives in this frame, so the add may use the reference only during the call.
        return add(*event, keyText.ToString());
    }
}

bool AnalyticsBindings::IsInitialized() { return GetVezozAnalytics() != nullptr; }

// The checks run in a fixed order: an empty slot answers 1, a non-zero core state is returned
// unchanged, and an empty product or currency answers 6. With product "gold" and an empty
// currency, a core in state 0 gives 6 and no transaction id is drawn. Receipt, signature and
// amount are passed on unchecked.
int32_t AnalyticsBindings::Transaction(mrt::String* productId, double amount, mrt::String* currency, mrt::String* receiptPurchaseData,
                                       mrt::String* signature, bool usingIapService)
{
    IcallStringArgument product(productId);
    IcallStringArgument currencyText(currency);
    IcallStringArgument receipt(receiptPurchaseData);
    IcallStringArgument signatureText(signature);
    BaseVezozAnalytics* core = GetVezozAnalytics();
    if (core == nullptr)
        return kNotInitialized;
    if (const int32_t state = core->CheckState())
        return state;
    if (product.ToString().empty() || currencyText.ToString().empty())
        return kInvalidData;
    TransactionEvent event;
    event.productId = product.ToString();
    event.currency = currencyText.ToString();
    event.receiptPurchaseData = receipt.ToString();
    event.signature = signatureText.ToString();
    event.transactionId = VezozEngine::Analytics::NewTransactionId();
    event.usingPurchasingService = usingIapService;
    event.amount = amount;
    core->WriteTransactionEvent(event);
    return 0;
}

int32_t AnalyticsBindings::SendCustomEventName(mrt::String* customEventName)
{
    IcallStringArgument name(customEventName);
    BaseVezozAnalytics* core = GetVezozAnalytics();
    if (core == nullptr)
        return kNotInitialized;
    if (const int32_t state = core->CheckState())
        return state;
    // The event exists only for this call and is destroyed right after sending, so the core's
    // answer is saved first.
    UserCustomEvent* event = UserCustomEvent::Create(name.ToString());
    const int32_t result = core->SendCustomEvent(*event);
    UserCustomEvent::Destroy(event);
    return result;
}

int32_t AnalyticsBindings::SendCustomEvent(mrt::Object* eventData)
{
    // A null managed object and one without a native event both end as null here. This is tested
    // before the slot, so such a call answers 6 even when there is no core.
    const UserCustomEvent* event = static_cast<const UserCustomEvent*>(eventData ? ScriptingObjectGetCachedPtr(eventData) : nullptr);
    if (event == nullptr)
        return kInvalidData;
    BaseVezozAnalytics* core = GetVezozAnalytics();
    if (core == nullptr)
        return kNotInitialized;
    // The event still belongs to the managed object and is not destroyed here, unlike the
    // temporary events of the name-only send and QueueEvent.
    return core->SendCustomEvent(*event);
}

int32_t AnalyticsBindings::QueueEvent(mrt::String* eventName, mrt::Object* parameters, int32_t version, mrt::String* prefix)
{
    IcallStringArgument name(eventName);
    IcallStringArgument prefixText(prefix);
    BaseVezozAnalytics* core = GetVezozAnalytics();
    if (core == nullptr)
        return kNotInitialized;
    UserCustomEvent* event = UserCustomEvent::Create(name.ToString());
    // The parameter object is turned into JSON text and its members are added to the event. With
    // null parameters the event carries its name alone.
    if (parameters != nullptr)
        event->AddJsonMembers(JsonUtility::ToJsonString(parameters, 0));
    const int32_t result = core->QueueEvent(*event, prefixText.ToString(), version);
    UserCustomEvent::Destroy(event);
    return result;
}

// An empty slot reads as session 0, with no error.
int64_t AnalyticsSessionInfoBindings::get_sessionId()
{
    BaseVezozAnalytics* core = GetVezozAnalytics();
    return core ? core->GetSessionId() : 0;
}

// An empty slot gives an empty id to the string conversion, the same as a core whose id is empty.
mrt::Ref<mrt::String> AnalyticsSessionInfoBindings::get_userId()
{
    BaseVezozAnalytics* core = GetVezozAnalytics();
    return ScriptingBindingStringResult(core ? core->GetUserId() : core::string());
}

// The raw pointer passes to the managed caller, which must hand it back to Internal_Destroy once.
// The adds below later find the event through the managed object.
void* CustomEventDataBindings::Internal_Create(mrt::Object*, mrt::String* eventName)
{
    IcallStringArgument name(eventName);
    return UserCustomEvent::Create(name.ToString());
}

void CustomEventDataBindings::Internal_Destroy(void* event) { UserCustomEvent::Destroy(static_cast<UserCustomEvent*>(event)); }

// The value is converted before the key is checked, and its text outlives the lambda that refers
// to it. Only the key is tested for null here.
bool CustomEventDataBindings::AddString(mrt::Object* self, mrt::String* key, mrt::String* value)
{
    IcallStringArgument valueText(value);
    return AddParameter(self, key, [&](UserCustomEvent& e, const core::string& k) { return e.AddString(k, valueText.ToString()); });
}
bool CustomEventDataBindings::AddInt32(mrt::Object* self, mrt::String* key, int32_t value)
{
    return AddParameter(self, key, [&](UserCustomEvent& e, const core::string& k) { return e.AddInt32(k, value); });
}
// Unsigned values have their own call so that large ones keep their sign: 3000000000 stays as it
// is, while as an int32_t it would become -1294967296.
bool CustomEventDataBindings::AddUInt32(mrt::Object* self, mrt::String* key, uint32_t value)
{
    return AddParameter(self, key, [&](UserCustomEvent& e, const core::string& k) { return e.AddUInt32(k, value); });
}
bool CustomEventDataBindings::AddInt64(mrt::Object* self, mrt::String* key, int64_t value)
{
    return AddParameter(self, key, [&](UserCustomEvent& e, const core::string& k) { return e.AddInt64(k, value); });
}
// Separate from AddInt64 for values above 9223372036854775807, which a signed 64-bit integer
// cannot hold.
bool CustomEventDataBindings::AddUInt64(mrt::Object* self, mrt::String* key, uint64_t value)
{
    return AddParameter(self, key, [&](UserCustomEvent& e, const core::string& k) { return e.AddUInt64(k, value); });
}
bool CustomEventDataBindings::AddBool(mrt::Object* self, mrt::String* key, bool value)
{
    return AddParameter(self, key, [&](UserCustomEvent& e, const core::string& k) { return e.AddBool(k, value); });
}
bool CustomEventDataBindings::AddDouble(mrt::Object* self, mrt::String* key, double value)
{
    return AddParameter(self, key, [&](UserCustomEvent& e, const core::string& k) { return e.AddDouble(k, value); });
}

// The void pointer carries no type, so the caller must pass one that really points to a
// RemoteSettingsObject.
void RemoteConfigSettingsBindings::Internal_Destroy(void* settings)
{
    RemoteSettingsObject::Destroy(static_cast<RemoteSettingsObject*>(settings));
}

// Uses the four lists named at the top, this time to register the calls; a list left out here
// would have bindings that managed code cannot reach.
void RegisterAnalyticsBindings()
{
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Analytics.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnalyticsSessionInfo.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CustomEventData.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/RemoteConfigSettings.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
