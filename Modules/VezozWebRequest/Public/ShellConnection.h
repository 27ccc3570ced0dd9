#pragma once

// The shell's side of one platform hop: what the platform transport creates,
// starts, cancels and cleans up. The connection calls the transport's entry
// points from its own thread, in this order: status, headers, the response,
// data; then exactly one of finished (after a failure on errors) or a
// redirect response, whose "Location" holds the absolute target, after which
// it sends nothing more.

#include <cstdint>

#include "Modules/VezozWebRequest/Public/HeaderHelper.h"

class TransportiPhone;

class ShellConnection
{
public:
    virtual ~ShellConnection() = default;
    // body is null when the transport streams it (GetBodyChunk/AdvanceBody).
    virtual void Start(const uint8_t* body, uint32_t bodyLength, int32_t timeoutSeconds, bool wantsCertificateCheck) = 0;
    virtual void Cancel() = 0;
    // Stops any callback still to come; the transport frees the object after.
    virtual void Cleanup() = 0;
};

// Makes the connection for one hop; null when the platform cannot.
typedef ShellConnection* (*ShellConnectionFactory)(TransportiPhone* transport, const char* method,
                                                   const HeaderHelper& headers, const char* url);

// Installed by the platform layer (and by tests); null removes it.
void SetShellConnectionFactory(ShellConnectionFactory factory);
ShellConnectionFactory GetShellConnectionFactory();
