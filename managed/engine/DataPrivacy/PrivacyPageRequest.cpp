#include "managed/engine/DataPrivacy/PrivacyPageRequest.h"

#include <string>

#include "Platform/ManagedRuntime/Encoding.h"
#include "managed/engine/Analytics/Analytics.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "managed/engine/VezozWebRequest/WebRequestHandlers.h"

namespace Vezoz::Analytics
{
    using VezozEngine::Networking::VezozWebRequest;

    void UserRecord::Bind(mrt::ClassBuilder<UserRecord>& c)
    {
        c.Serializable();
        c.Field("projectId", &UserRecord::projectId);
        c.Field("userId", &UserRecord::userId);
        c.Field("sessionId", &UserRecord::sessionId);
        c.Field("platformName", &UserRecord::platformName);
        c.Field("platformId", &UserRecord::platformId);
        c.Field("engineVersion", &UserRecord::engineVersion);
        c.Field("debugBuild", &UserRecord::debugBuild);
        c.Field("deviceId", &UserRecord::deviceId);
        c.Field("packageVersion", &UserRecord::packageVersion);
    }

    void PrivacyReply::Bind(mrt::ClassBuilder<PrivacyReply>& c)
    {
        c.Serializable();
        c.Field("url", &PrivacyReply::url);
        c.Field("message", &PrivacyReply::message);
    }

    mrt::Ref<mrt::String>& PrivacyPageRequest::ServiceAddress()
    {
        static mrt::Ref<mrt::String>* s_Address = new mrt::Ref<mrt::String>();
        return *s_Address;
    }

    mrt::Ref<mrt::String> PrivacyPageRequest::PlatformName(int32_t platform)
    {
        switch (platform)
        {
            case 8: return mrt::Str("IPhonePlayer");
            case 11: return mrt::Str("Android");
            case 13: return mrt::Str("LinuxPlayer");
            default: return mrt::Str(std::to_string(platform));
        }
    }

    mrt::Ref<UserRecord> PrivacyPageRequest::BuildUserRecord()
    {
        auto record = mrt::New<UserRecord>();
        record->projectId = VezozEngine::Application::get_cloudProjectId();
        record->userId = VezozEngine::Analytics::AnalyticsSessionInfo::get_userId();
        record->sessionId = VezozEngine::Analytics::AnalyticsSessionInfo::get_sessionId();
        const int32_t platform = VezozEngine::Application::get_platform();
        record->platformName = PlatformName(platform);
        record->platformId = (uint32_t)platform;
        record->engineVersion = VezozEngine::Application::get_vezozVersion();
        record->debugBuild = VezozEngine::Debug::get_isDebugBuild();
        record->deviceId = VezozEngine::SystemInfo::get_deviceUniqueIdentifier();
        record->packageVersion = mrt::Str(kPackageVersion);
        return record;
    }

    mrt::Ref<mrt::String> PrivacyPageRequest::BuildAgentText()
    {
        const int32_t platform = VezozEngine::Application::get_platform();
        return mrt::Str("vezoz/" + mrt::ToUtf8(VezozEngine::Application::get_vezozVersion()) + " (" + mrt::ToUtf8(PlatformName(platform)) + "; " +
                        std::to_string((uint32_t)platform) + (VezozEngine::Debug::get_isDebugBuild() ? kDebugMarker : "") +
                        ") data-privacy/" + kPackageVersion);
    }

    mrt::Ref<mrt::String> PrivacyPageRequest::DescribeFailure(const mrt::Ref<VezozWebRequest>& request)
    {
        const auto download = request->get_downloadHandler();
        const mrt::Ref<mrt::String> reply = download ? download->get_text() : nullptr;
        mrt::Ref<mrt::String> message = request->get_error();
        if (mrt::String::IsNullOrEmpty(message))
            message = mrt::Str(kFallbackFailure);
        if (!mrt::String::IsNullOrEmpty(reply))
            message = mrt::Str(mrt::ToUtf8(message) + kReplySeparator + mrt::ToUtf8(reply));
        return message;
    }

    void PrivacyPageRequest::PendingRequest::OnCompleted(const mrt::Ref<VezozEngine::AsyncOperation>&)
    {
        const auto download = request->get_downloadHandler();
        const mrt::Ref<mrt::String> reply = download ? download->get_text() : nullptr;
        const mrt::Ref<mrt::String> error = request->get_error();
        if (mrt::String::IsNullOrEmpty(error) && !mrt::String::IsNullOrEmpty(reply))
        {
            mrt::Ref<mrt::String> address = mrt::String::Empty();
            try
            {
                const auto record = VezozEngine::JsonUtility::FromJson<PrivacyReply>(reply);
                if (record && record->url)
                    address = record->url;
            }
            catch (const mrt::Exception::Throwable& e)
            {
                if (failureHandler)
                    failureHandler->Invoke(e.Get()->ToString());
            }
            if (!successHandler)
                mrt::ThrowNullReference();
            successHandler->Invoke(address);
            return;
        }
        if (failureHandler)
            failureHandler->Invoke(DescribeFailure(request));
    }

    void PrivacyPageRequest::RequestPrivacyUrl(const mrt::Ref<Handler>& onSuccess, const mrt::Ref<Handler>& onFailure)
    {
        const auto pending = mrt::New<PendingRequest>(onFailure, onSuccess);
        if (mrt::String::IsNullOrEmpty(ServiceAddress()))
        {
            // No service is named: nothing leaves the device.
            if (onFailure)
                onFailure->Invoke(mrt::Str(kFallbackFailure));
            return;
        }
        const std::string json = mrt::ToUtf8(VezozEngine::JsonUtility::ToJson(BuildUserRecord(), false));
        auto bytes = mrt::Array<uint8_t>::New((int32_t)json.size());
        std::copy(json.begin(), json.end(), static_cast<char*>(bytes->Data()));
        const auto upload = mrt::New<VezozEngine::Networking::UploadHandlerRaw>(bytes);
        upload->set_contentType(mrt::Str(kContentType));
        pending->request = VezozWebRequest::Post(ServiceAddress(), mrt::String::Empty());
        pending->request->set_uploadHandler(upload);
        pending->request->SetRequestHeader(mrt::Str(kAgentHeader), BuildAgentText());
        const auto operation = pending->request->SendWebRequest();
        operation->add_onCompleted(VezozEngine::AsyncOperation::CompletedHandler::FromCallable(
            [pending](mrt::Ref<VezozEngine::AsyncOperation> done) { pending->OnCompleted(done); }));
    }

    void RegisterDataPrivacyClasses(mrt::Assembly& assembly)
    {
        assembly.Register<UserRecord>("Vezoz.Analytics", "UserRecord");
        assembly.Register<PrivacyReply>("Vezoz.Analytics", "PrivacyReply");
        assembly.Register<PrivacyPageRequest>("Vezoz.Analytics", "PrivacyPageRequest");
        assembly.Register<PrivacyPageRequest::PendingRequest>("Vezoz.Analytics", "PrivacyPageRequest/PendingRequest");
    }
}
