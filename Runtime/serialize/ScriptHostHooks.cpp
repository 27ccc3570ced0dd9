/*
 * Keeps one process-wide set of script hooks and uses it to decide whether a type hosts a managed
 * object.
 */
#include "Runtime/serialize/ScriptHostHooks.h"

namespace
{
// Installed on the main thread before loading starts; only read afterwards.
ScriptHostHooks g_ScriptHostHooks;
} // namespace

void SetScriptHostHooks(const ScriptHostHooks& hooks) { g_ScriptHostHooks = hooks; }

const ScriptHostHooks& GetScriptHostHooks() { return g_ScriptHostHooks; }

bool TypeHostsManagedObject(const RuntimeTypeRecord* type)
{
    if (!type)
        return false;
    // An installed hook has the final say; the class-name lookup below runs only without one.
    if (g_ScriptHostHooks.typeHostsManagedObject)
        return g_ScriptHostHooks.typeHostsManagedObject(*type);
    if (!HasTypeRegistry())
        return false;
    const RuntimeTypeRecord* host = GetTypeRegistry().FindTypeByName("MonoBehaviour");
    return host && type->IsDerivedFrom(host);
}
