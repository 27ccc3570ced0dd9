#pragma once

// Talks to the save-transfer service: an upload packs one slot into a zip
// archive and gets a transfer code back; a download sends the code, gets the
// archive's address, fetches it and unpacks it into a package. Requests go
// through the game's web transport; each answer arrives once, and every
// routine ends in exactly one callback.

#include <string>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/SaveManager.h"
#include "game/model/data/SaveTransfer.h"
#include "game/model/data/WebTransport.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class WebRequests final : public SaveTransferRequests
    {
        MRT_CLASS(WebRequests, SaveTransferRequests)
    public:

        // The service's address pattern: a setting, the built-in value by default.
        static std::string addressPattern;

        bool visible = false;
        mrt::Ref<mrt::String> codeInput;
        mrt::Ref<mrt::String> lastCode;
        bool lookupBusy = false;
        bool uploadBusy = false;
        mrt::Ref<mrt::String> downloadStatus;
        mrt::Ref<mrt::String> uploadStatus;
        // Null: the game's current transport.
        mrt::Ref<IWebTransport> transport;

        void Post(const mrt::Ref<SaveSlotPackage>& package, const TextCallback& onCode, const TextCallback& failed) override;
        void Get(const mrt::Ref<mrt::String>& code, const PackageCallback& onPackage, const TextCallback& failed) override;

        static bool HasError(const WebResponse& response);
        static std::string GetErrorText(const WebResponse& response);
        static std::string BuildUrl(const std::string& endpoint);
        // UTF-8, a leading byte-order mark dropped.
        static mrt::Ref<mrt::String> ReadEntryText(const std::string& bytes);
        // The archive's entries in the transfer order.
        static std::string PackArchive(const SaveSlotPackage& package, bool withPlatform);

        // The download's last step, on the fetched bytes (also the fuzz
        // target's way in): exactly one of onPackage and failed.
        void ReadArchive(const std::string& bytes, const PackageCallback& onPackage, const TextCallback& failed);

        // The developers' test window of both requests, drawn only while
        // visible is set; results go to the engine log.
        void OnGUI();

        static void Bind(mrt::ClassBuilder<WebRequests>& c);

    private:
        IWebTransport& Transport();
        void LookupAnswered(const WebResponse& response, const PackageCallback& onPackage, const TextCallback& failed);
        void DownloadAnswered(const WebResponse& response, const PackageCallback& onPackage, const TextCallback& failed);
        // A request's answer after the behaviour is gone is dropped, as a
        // stopped routine would drop it.
        bool Alive() const;
    };

    void RegisterWebRequestClasses(mrt::Assembly& assembly);
}
