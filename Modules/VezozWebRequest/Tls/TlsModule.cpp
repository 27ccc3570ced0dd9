// The function table in its fixed order, and the module's start-up, which
// hands the table to the managed runtime.
//
// The library's own pthread locking guards its shared generator and global
// state: the installed library has no hooks for other locks.

#include <atomic>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Platform/ManagedRuntime/TlsProviderEntry.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    const TlsInterface kTlsInterface = {
        kTlsInvalidHandleValue,
        // TLS 1.0 and 1.1 are broken; a caller that must reach an old server
        // asks for them with a range of its own.
        {2, 2},
        &TlsErrorStateCreate,
        &TlsErrorStateRaise,
        &TlsKeyGetRef,
        &TlsKeyParseDer,
        &TlsKeyParsePem,
        &TlsKeyFree,
        &TlsCertExportDer,
        &TlsCertListGetRef,
        &TlsCertListGetCert,
        &TlsCertListCreate,
        &TlsCertListAppend,
        &TlsCertListAppendDer,
        &TlsCertListAppendPem,
        &TlsCertListFree,
        &TlsVerifyWithSystemRoots,
        &TlsVerifyWithCaList,
        &TlsContextCreateServer,
        &TlsContextCreateClient,
        &TlsContextRequireClientAuth,
        &TlsContextSetCertificateCallback,
        &TlsContextSetTraceCallback,
        &TlsContextSetVerifyCallback,
        &TlsContextSetCipherSuites,
        &TlsContextGetCipherSuite,
        &TlsContextGetProtocol,
        &TlsContextHandshake,
        &TlsContextRead,
        &TlsContextWrite,
        &TlsContextNotifyClose,
        &TlsContextFree,
        &TlsRandomBytes,
    };

    std::atomic<bool> s_HandedOver{false};

    ModuleComponentRequirements s_TlsModuleDescriptor = {};
    void TlsModuleRegistered() {}
}

const TlsInterface& GetTlsInterface()
{
    return kTlsInterface;
}

void InitializeTlsModule()
{
    if (s_HandedOver.exchange(true))
        return;
    mrt::SetTlsInterface(&GetTlsInterface());
}

void CleanupTlsModule()
{
    s_HandedOver.store(false);
    TlsDestroySharedState();
}

void RegisterTlsModule()
{
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_TlsModuleDescriptor)
            return;
    RegisterModuleLifecycle(&s_TlsModuleDescriptor, &TlsModuleRegistered, &InitializeTlsModule, &CleanupTlsModule);
}
