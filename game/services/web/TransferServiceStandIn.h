#pragma once

// The save-transfer service on this machine: a transfer folder that several
// data folders share, holding one archive per issued code. It answers the
// upload and lookup endpoints at the service's own addresses and reads back
// only `file:` addresses of archives inside its folder, so a lookup answer
// can never make the game read another path or reach another address.

#include <cstdint>
#include <string>

#include "game/model/data/WebTransport.h"

namespace Game
{
    struct TransferServiceShape
    {
        // The service's address pattern, "{0}" standing for the endpoint.
        std::string addressPattern;
        std::string uploadEndpoint;
        std::string lookupEndpoint;
        // The lookup form's field holding the full code.
        std::string codeField;
        std::string codePrefix;
        // Prefix included.
        size_t codeLength = 12;
    };

    class TransferServiceStandIn final : public IWebTransport
    {
        MRT_CLASS(TransferServiceStandIn, IWebTransport)
    public:
        static constexpr size_t kMaxArchiveBytes = 16u * 1024u * 1024u;
        static constexpr const char* kArchiveSuffix = ".zip";
        static constexpr const char* kNoArchive = "No archive was sent.";
        static constexpr const char* kTooLarge = "The archive is too large to be stored.";
        static constexpr const char* kUnknownCode = "No save is stored under this code.";
        static constexpr const char* kNotStored = "The archive could not be stored.";
        static constexpr const char* kRefused = "Refused: the transfer service reads only its own archives.";

        TransferServiceShape shape;
        std::string folder;
        // Tests take codes from a counter (1, 2, ...); otherwise they are random.
        bool countedCodes = false;
        int64_t nextCode = 1;

        void Send(const WebRequest& request, Done done) override;

        // The service's address of an endpoint.
        std::string AddressOf(const std::string& endpoint) const;
        // Prefix, then only capital letters and digits, codeLength in all.
        bool IsWellFormedCode(const std::string& code) const;

    private:
        WebResponse Upload(const WebRequest& request);
        WebResponse Lookup(const WebRequest& request);
        WebResponse Download(const std::string& url) const;
        std::string NewCode();
    };

    void RegisterTransferServiceClasses(mrt::Assembly& assembly);
}
