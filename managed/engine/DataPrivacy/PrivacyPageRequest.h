#pragma once

// The data-privacy page of this player: a description of the player, the
// device and the build is posted as JSON to the data-privacy service, whose
// reply names the address of the player's own privacy page; the address goes
// to a success handler, an error text to a failure handler. The package is
// its own small assembly. This system names no service: with no address
// set the failure handler hears the fallback text and nothing is sent.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/AsyncOperation.h"
#include "managed/engine/VezozWebRequest/VezozWebRequest.h"

namespace Vezoz::Analytics
{
    inline constexpr const char* kDataPrivacyAssembly = "Vezoz.Analytics.DataPrivacy.dll";

    // Written by the JSON utility: the keys are the field names, in order.
    class UserRecord final : public mrt::Object
    {
        MRT_CLASS(UserRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> projectId;
        mrt::Ref<mrt::String> userId;
        int64_t sessionId = 0;
        mrt::Ref<mrt::String> platformName;
        uint32_t platformId = 0;
        mrt::Ref<mrt::String> engineVersion;
        bool debugBuild = false;
        mrt::Ref<mrt::String> deviceId;
        mrt::Ref<mrt::String> packageVersion;
        static void Bind(mrt::ClassBuilder<UserRecord>& c);
    };

    // The service's reply: the first text is the page's address.
    class PrivacyReply final : public mrt::Object
    {
        MRT_CLASS(PrivacyReply, mrt::Object)
    public:
        mrt::Ref<mrt::String> url;
        mrt::Ref<mrt::String> message;
        static void Bind(mrt::ClassBuilder<PrivacyReply>& c);
    };

    class PrivacyPageRequest final : public mrt::Object
    {
        MRT_CLASS(PrivacyPageRequest, mrt::Object)
    public:
        using Handler = mrt::Delegate<void(mrt::Ref<mrt::String>)>;

        static constexpr const char* kContentType = "application/json";
        static constexpr const char* kAgentHeader = "X-Privacy-Agent";
        static constexpr const char* kDebugMarker = "; debug";
        static constexpr const char* kPackageVersion = "1.0.0";
        static constexpr const char* kFallbackFailure = "The privacy page could not be reached.";
        static constexpr const char* kReplySeparator = " Reply: ";

        class PendingRequest final : public mrt::Object
        {
            MRT_CLASS(PendingRequest, mrt::Object)
        public:
            PendingRequest(const mrt::Ref<Handler>& onFailure, const mrt::Ref<Handler>& onSuccess)
                : failureHandler(onFailure), successHandler(onSuccess)
            {
            }
            void OnCompleted(const mrt::Ref<VezozEngine::AsyncOperation>& operation);

            mrt::Ref<VezozEngine::Networking::VezozWebRequest> request;
            mrt::Ref<Handler> failureHandler;
            mrt::Ref<Handler> successHandler;
        };

        // Starts the request and returns at once; the failure handler may be
        // null.
        static void RequestPrivacyUrl(const mrt::Ref<Handler>& onSuccess, const mrt::Ref<Handler>& onFailure);
        static mrt::Ref<UserRecord> BuildUserRecord();
        static mrt::Ref<mrt::String> BuildAgentText();
        static mrt::Ref<mrt::String> DescribeFailure(const mrt::Ref<VezozEngine::Networking::VezozWebRequest>& request);

        // The service's address; empty in this system. Tests point it at a
        // local server.
        static mrt::Ref<mrt::String>& ServiceAddress();
        // The text name of a platform value.
        static mrt::Ref<mrt::String> PlatformName(int32_t platform);
    };

    void RegisterDataPrivacyClasses(mrt::Assembly& assembly);
}
