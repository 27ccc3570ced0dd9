/*
 * Drops one reference and destroys the handler when the count goes from 1 to 0.
 */
#include "Modules/VezozWebRequest/Public/CertificateHandler/CertificateHandler.h"

#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"

void CertificateHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteWebRequestObject(this);
}
