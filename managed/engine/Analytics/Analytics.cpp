/*
 * Sends analytics events, transactions and user ids from managed code to the engine through
 * internal calls, and passes the engine's session and remote settings notifications on to
 * callbacks. The sending methods check their arguments, then ask IsInitialized, and only then
 * touch the service. An event with parameters is built in a CustomEventData, whose native event is
 * filled, sent and released in that order. In the other direction the engine calls bound methods,
 * which invoke the delegate stored in the matching field if there is one.
 */
#include "managed/engine/Analytics/Analytics.h"

#include <cstdio>
#include <cstdlib>

// Each define names the list that the include right after it reads, so the pairs must stay
// together. The same header is included once per list and therefore has to work when included
// repeatedly.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Analytics.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnalyticsSessionInfo.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CustomEventData.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/RemoteConfigSettings.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::Analytics
{
    namespace
    {
        // Sent as text in place of a null dictionary value, so the key still appears in the event.
        constexpr char16_t kMissingValue[] = u"null";
        constexpr char16_t kUserInfoEventName[] = u"userInfo";

        bool IsNullOrEmpty(const mrt::Ref<mrt::String>& text) { return !text || text->Length() == 0; }

        // The class must match exactly, and only then is the cast to the box valid. A boxed enum
        // has a class of its own and so does not match its underlying integer type. The object
        // must not be null, and the returned pointer points into the box, so it is good only while
        // the box lives.
        template<class T>
        const T* BoxedAs(const mrt::Object* o)
        {
            return o->GetClass() == mrt::TypeOf<T>::Get() ? &static_cast<const mrt::Box<T>*>(o)->value : nullptr;
        }

        // As the class library turns a float into a decimal (seven
        // significant digits) and that into a double: 0.1f arrives as 0.1.
        double FloatThroughDecimal(float value)
        {
            // Widening 0.1f directly would give about 0.10000000149; printing it as 0.1 and
            // parsing that gives the double nearest 0.1. Digits past the seventh are lost:
            // 16777216 prints as 1.677722e+07 and comes back as 16777220. The longest output, with
            // sign and exponent, fits the buffer easily.
            char text[32];
            std::snprintf(text, sizeof(text), "%.7g", static_cast<double>(value));
            return std::strtod(text, nullptr);
        }
    }

    CustomEventData::CustomEventData(const mrt::Ref<mrt::String>& name)
    {
        // The native side receives this object and returns the address of the event it made, which
        // Destroy later gives back.
        m_Ptr = icall::CustomEventData::Internal_Create(this, name.Get());
    }

    // Shared by Dispose and the destructor. Clearing the address makes a second call do nothing,
    // which matters because CustomEvent disposes its data and the destructor still runs
    // afterwards.
    void CustomEventData::Destroy()
    {
        if (m_Ptr == nullptr)
            return;
        icall::CustomEventData::Internal_Destroy(m_Ptr);
        m_Ptr = nullptr;
    }

    // This and the adds below hand the object itself to the engine, which finds the native event
    // through m_Ptr, so all adds must come before Dispose.
    bool CustomEventData::AddString(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& value)
    {
        return icall::CustomEventData::AddString(this, key.Get(), value.Get());
    }
    bool CustomEventData::AddInt32(const mrt::Ref<mrt::String>& key, int32_t value) { return icall::CustomEventData::AddInt32(this, key.Get(), value); }
    bool CustomEventData::AddUInt32(const mrt::Ref<mrt::String>& key, uint32_t value) { return icall::CustomEventData::AddUInt32(this, key.Get(), value); }
    bool CustomEventData::AddInt64(const mrt::Ref<mrt::String>& key, int64_t value) { return icall::CustomEventData::AddInt64(this, key.Get(), value); }
    bool CustomEventData::AddUInt64(const mrt::Ref<mrt::String>& key, uint64_t value) { return icall::CustomEventData::AddUInt64(this, key.Get(), value); }
    bool CustomEventData::AddBool(const mrt::Ref<mrt::String>& key, bool value) { return icall::CustomEventData::AddBool(this, key.Get(), value); }
    bool CustomEventData::AddDouble(const mrt::Ref<mrt::String>& key, double value) { return icall::CustomEventData::AddDouble(this, key.Get(), value); }

    // Needs a non-null dictionary; CustomEvent tests for that first. Integers narrower than 32
    // bits are widened: int8, uint8 and int16 go out as Int32, uint16 as UInt32. A character
    // becomes a string of length one.
    bool CustomEventData::AddDictionary(const mrt::Ref<ParameterDictionary>& eventData)
    {
        // The results of the single adds are not asked: a repeated key keeps
        // its first value.
        for (const auto& pair : *eventData)
        {
            const mrt::Ref<mrt::String>& key = pair.Key;
            // The null case has to come first, as the later tests read the value's class. The
            // order of the BoxedAs tests is free, since each matches one exact class, but the
            // general value type test must follow them: placed earlier it would send numbers and
            // booleans as text.
            const mrt::Object* value = pair.Value.Get();
            if (value == nullptr)
                AddString(key, mrt::String::New(kMissingValue));
            else if (const auto* text = dynamic_cast<const mrt::String*>(value))
                AddString(key, mrt::Ref<mrt::String>(const_cast<mrt::String*>(text)));
            else if (const char16_t* c = BoxedAs<char16_t>(value))
                AddString(key, mrt::String::New(std::u16string_view(c, 1)));
            else if (const int8_t* i8 = BoxedAs<int8_t>(value))
                AddInt32(key, *i8);
            else if (const uint8_t* u8 = BoxedAs<uint8_t>(value))
                AddInt32(key, *u8);
            else if (const int16_t* i16 = BoxedAs<int16_t>(value))
                AddInt32(key, *i16);
            else if (const int32_t* i32 = BoxedAs<int32_t>(value))
                AddInt32(key, *i32);
            else if (const uint16_t* u16 = BoxedAs<uint16_t>(value))
                AddUInt32(key, *u16);
            else if (const uint32_t* u32 = BoxedAs<uint32_t>(value))
                AddUInt32(key, *u32);
            else if (const int64_t* i64 = BoxedAs<int64_t>(value))
                AddInt64(key, *i64);
            else if (const uint64_t* u64 = BoxedAs<uint64_t>(value))
                AddUInt64(key, *u64);
            else if (const bool* b = BoxedAs<bool>(value))
                AddBool(key, *b);
            else if (const float* f = BoxedAs<float>(value))
                AddDouble(key, FloatThroughDecimal(*f));
            else if (const double* d = BoxedAs<double>(value))
                AddDouble(key, *d);
            else if (value->GetClass()->IsValueType())
                AddString(key, value->ToString());
            else
                mrt::Throw<mrt::ArgumentException>(mrt::Format(u"Invalid type: {0} not supported", mrt::String::FromUtf8(value->GetClass()->FullName())));
        }
        // Reached whenever no value raised, so the result says nothing about repeated keys.
        return true;
    }

    // Private for managed code that looks the field up, although the C++ member is public.
    void CustomEventData::Bind(mrt::ClassBuilder<CustomEventData>& c) { c.Field("m_Ptr", &CustomEventData::m_Ptr).Private(); }

    void UserInfo::Bind(mrt::ClassBuilder<UserInfo>& c)
    {
        // The engine writes its fields as the event's parameters.
        c.Serializable();
        c.Field("userId", &UserInfo::userId);
        c.Field("unusedText", &UserInfo::unusedText);
    }

    // Asked of the engine at each call and not remembered here, so sending begins to work as soon
    // as the service is up.
    bool Analytics::IsInitialized() { return icall::Analytics::IsInitialized(); }

    AnalyticsResult Analytics::CustomEvent(const mrt::Ref<mrt::String>& customEventName)
    {
        if (IsNullOrEmpty(customEventName))
            mrt::Throw<mrt::ArgumentException>("Cannot send a custom event with an empty or null name");
        if (!IsInitialized())
            return AnalyticsResult::NotInitialised;
        // The engine's number is cast without a check, so the values of AnalyticsResult must stay
        // equal to the engine's.
        return static_cast<AnalyticsResult>(icall::Analytics::SendCustomEventName(customEventName.Get()));
    }

    AnalyticsResult Analytics::CustomEvent(const mrt::Ref<mrt::String>& customEventName, const mrt::Ref<ParameterDictionary>& eventData)
    {
        if (IsNullOrEmpty(customEventName))
            mrt::Throw<mrt::ArgumentException>("Cannot send a custom event with an empty or null name");
        if (!IsInitialized())
            return AnalyticsResult::NotInitialised;
        // Null parameters fall back to the overload that sends the name alone. An empty dictionary
        // does not: it still goes through a native event, just without parameters.
        if (!eventData)
            return CustomEvent(customEventName);
        // Should an add raise, the data is released with its reference.
        const mrt::Ref<CustomEventData> data = mrt::New<CustomEventData>(customEventName);
        data->AddDictionary(eventData);
        // The event must be sent before Dispose, which destroys the native data this call reads.
        const AnalyticsResult result = static_cast<AnalyticsResult>(icall::Analytics::SendCustomEvent(data.Get()));
        // Releases the native event at once instead of waiting for the last reference to go; the
        // destructor then finds a null address and does nothing.
        data->Dispose();
        return result;
    }

    AnalyticsResult Analytics::Transaction(const mrt::Ref<mrt::String>& productId, double amount, const mrt::Ref<mrt::String>& currency)
    {
        // The null receipt and signature are turned into empty strings by the full overload, which
        // also does the checks.
        return Transaction(productId, amount, currency, nullptr, nullptr, false);
    }

    AnalyticsResult Analytics::Transaction(const mrt::Ref<mrt::String>& productId, double amount, const mrt::Ref<mrt::String>& currency,
                                           const mrt::Ref<mrt::String>& receiptPurchaseData, const mrt::Ref<mrt::String>& signature,
                                           bool usingIAPService)
    {
        if (IsNullOrEmpty(productId))
            mrt::Throw<mrt::ArgumentException>("Cannot send a transaction with an empty or null product id");
        if (IsNullOrEmpty(currency))
            mrt::Throw<mrt::ArgumentException>("Cannot send a transaction with an empty or null currency");
        if (!IsInitialized())
            return AnalyticsResult::NotInitialised;
        // The engine gets an empty string where the caller passed null. The two locals also hold
        // the references, so the raw pointers taken from them stay valid throughout the call. The
        // trailing underscore is needed because signed is a C++ keyword.
        const mrt::Ref<mrt::String> receipt = receiptPurchaseData ? receiptPurchaseData : mrt::Str("");
        const mrt::Ref<mrt::String> signed_ = signature ? signature : mrt::Str("");
        return static_cast<AnalyticsResult>(
            icall::Analytics::Transaction(productId.Get(), amount, currency.Get(), receipt.Get(), signed_.Get(), usingIAPService));
    }

    AnalyticsResult Analytics::SetUserId(const mrt::Ref<mrt::String>& userId)
    {
        if (IsNullOrEmpty(userId))
            mrt::Throw<mrt::ArgumentException>("Cannot set the user id to an empty or null string");
        // Only userId is filled; unusedText keeps its null.
        mrt::Ref<UserInfo> info = mrt::New<UserInfo>();
        info->userId = userId;
        return SendUserInfoEvent(info);
    }

    // The event name and the empty last argument are temporaries that live until the queueing call
    // returns, so their raw pointers are good for that call only.
    AnalyticsResult Analytics::SendUserInfoEvent(const mrt::Ref<UserInfo>& userInfo)
    {
        if (!IsInitialized())
            return AnalyticsResult::NotInitialised;
        // Queued: what the service later does with it is not this call's result.
        icall::Analytics::QueueEvent(mrt::String::New(kUserInfoEventName).Get(), userInfo.Get(), 1, mrt::Str("").Get());
        return AnalyticsResult::Success;
    }

    // Both getters ask the engine each time; no session data is held on this side.
    int64_t AnalyticsSessionInfo::get_sessionId() { return icall::AnalyticsSessionInfo::get_sessionId(); }
    mrt::Ref<mrt::String> AnalyticsSessionInfo::get_userId() { return icall::AnalyticsSessionInfo::get_userId(); }

    void AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId, int64_t sessionElapsedTime,
                                                       bool sessionChanged)
    {
        // The delegate is copied into a local reference first. A handler may therefore clear or
        // replace sessionStateChanged while it runs without releasing the delegate being invoked.
        // The callbacks below use the same pattern.
        if (const mrt::Ref<SessionStateChanged> callback = sessionStateChanged)
            callback->Invoke(sessionState, sessionId, sessionElapsedTime, sessionChanged);
    }

    void AnalyticsSessionInfo::Bind(mrt::ClassBuilder<AnalyticsSessionInfo>& c)
    {
        // The engine finds this method by its text name, so the string must stay the same even if
        // the C++ method is renamed.
        c.Method("CallSessionStateChanged", &AnalyticsSessionInfo::CallSessionStateChanged);
    }
}

namespace VezozEngine
{
    // The flag is not passed on, because Updated takes no arguments; Completed is the callback
    // that receives it.
    void RemoteSettings::RemoteSettingsUpdated(bool)
    {
        if (const mrt::Ref<UpdatedEventHandler> callback = Updated)
            callback->Invoke();
    }

    void RemoteSettings::RemoteSettingsBeforeFetchFromServer()
    {
        if (const mrt::Ref<mrt::Action<>> callback = BeforeFetchFromServer)
            callback->Invoke();
    }

    // Passes the engine's three values on unchanged and in the same order; the two flags are both
    // bool, so swapping them would still compile.
    void RemoteSettings::RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged, int32_t response)
    {
        if (const mrt::Ref<CompletedHandler> callback = Completed)
            callback->Invoke(wasLastUpdatedFromServer, settingsChanged, response);
    }

    void RemoteSettings::Bind(mrt::ClassBuilder<RemoteSettings>& c)
    {
        // These names are the engine's way in, as with the session callback above. The delegates
        // themselves are not bound, only the methods that invoke them.
        c.Method("RemoteSettingsUpdated", &RemoteSettings::RemoteSettingsUpdated);
        c.Method("RemoteSettingsBeforeFetchFromServer", &RemoteSettings::RemoteSettingsBeforeFetchFromServer);
        c.Method("RemoteSettingsUpdateCompleted", &RemoteSettings::RemoteSettingsUpdateCompleted);
    }

    // Unlike the RemoteSettings callbacks this is an instance method: each object has its own
    // Updated delegate, and the flag does reach it.
    void RemoteConfigSettings::RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer)
    {
        if (const mrt::Ref<mrt::Action<bool>> callback = Updated)
            callback->Invoke(wasLastUpdatedFromServer);
    }

    // Called by both Dispose and the destructor, with the address cleared after the first release.
    // As m_Ptr starts out null, an object that was never given a native address destroys nothing.
    void RemoteConfigSettings::Destroy()
    {
        if (m_Ptr == nullptr)
            return;
        icall::RemoteConfigSettings::Internal_Destroy(m_Ptr);
        m_Ptr = nullptr;
    }

    void RemoteConfigSettings::Bind(mrt::ClassBuilder<RemoteConfigSettings>& c)
    {
        c.Field("m_Ptr", &RemoteConfigSettings::m_Ptr).Private();
        c.Method("RemoteConfigSettingsUpdated", &RemoteConfigSettings::RemoteConfigSettingsUpdated);
    }

    void RegisterAnalyticsModuleClasses(mrt::Assembly& assembly)
    {
        using namespace Analytics;
        constexpr const char* kNamespace = "VezozEngine.Analytics";
        // The value names and numbers are listed by hand, so an enumerator added to the header
        // also needs a line here before managed code can see it by name.
        assembly.Register<AnalyticsResult>(kNamespace, "AnalyticsResult")
            .Value("Success", AnalyticsResult::Success)
            .Value("NotInitialised", AnalyticsResult::NotInitialised)
            .Value("KindDisabled", AnalyticsResult::KindDisabled)
            .Value("LimitExceeded", AnalyticsResult::LimitExceeded)
            .Value("SizeExceeded", AnalyticsResult::SizeExceeded)
            .Value("NotAccepted", AnalyticsResult::NotAccepted)
            .Value("InvalidData", AnalyticsResult::InvalidData);
        assembly.Register<AnalyticsSessionState>(kNamespace, "AnalyticsSessionState")
            .Value("Stopped", AnalyticsSessionState::Stopped)
            .Value("Started", AnalyticsSessionState::Started)
            .Value("Paused", AnalyticsSessionState::Paused)
            .Value("Resumed", AnalyticsSessionState::Resumed);
        assembly.Register<CustomEventData>(kNamespace, "CustomEventData");
        // Written with its full name because the using directive above makes plain Analytics
        // ambiguous between the namespace and the class in it.
        assembly.Register<VezozEngine::Analytics::Analytics>(kNamespace, "Analytics");
        // The slash marks UserInfo as nested in Analytics for lookups by name, although in C++ it
        // is a class of its own in the namespace.
        assembly.Register<UserInfo>(kNamespace, "Analytics/UserInfo");
        assembly.Register<AnalyticsSessionInfo>(kNamespace, "AnalyticsSessionInfo");
        assembly.Register<ContinuousEvent>(kNamespace, "ContinuousEvent");
        // The two settings classes belong to the outer namespace, so kNamespace must not be used
        // for them.
        assembly.Register<RemoteSettings>("VezozEngine", "RemoteSettings");
        assembly.Register<RemoteConfigSettings>("VezozEngine", "RemoteConfigSettings");
    }
}
