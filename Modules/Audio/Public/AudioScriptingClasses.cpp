/*
 * Holds a single heap-allocated table of managed audio classes and methods and makes two static
 * calls through it. The getter hands out the table, and its first use fills the table and
 * registers the fill and release functions as a pair. The invokers at the end fetch their method
 * through the getter on each call, so they follow a refill without keeping a pointer of their own.
 * No lock guards the shared table pointer, so filling and releasing must not overlap with other
 * use of it.
 */
#include "Modules/Audio/Public/AudioScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kAudioAssembly[] = "VezozEngine.AudioModule.dll";
    AudioScriptingClasses* s_AudioClasses = nullptr;

    ScriptingMethodPtr Method(const char* ns, const char* klass, const char* method)
    {
        return FindScriptingMethodOrReport(kAudioAssembly, ns, klass, method);
    }

    void LookUp(AudioScriptingClasses& table)
    {
        table.audioClipPlayable = FindScriptingClassOrReport(kAudioAssembly, "VezozEngine.Audio", "AudioClipPlayable");
        table.audioMixerPlayable = FindScriptingClassOrReport(kAudioAssembly, "VezozEngine.Audio", "AudioMixerPlayable");
        table.audioPlayableOutput = FindScriptingClassOrReport(kAudioAssembly, "VezozEngine.Audio", "AudioPlayableOutput");
        table.audioClip_InvokePCMReaderCallback_Internal = Method("VezozEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
        table.audioClip_InvokePCMSetPositionCallback_Internal =
            Method("VezozEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
        table.audioSettings_InvokeOnAudioConfigurationChanged =
            Method("VezozEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged");
        table.audioSettings_InvokeOnAudioManagerUpdate = Method("VezozEngine", "AudioSettings", "InvokeOnAudioManagerUpdate");
        table.audioSettings_InvokeOnAudioSourcePlay = Method("VezozEngine", "AudioSettings", "InvokeOnAudioSourcePlay");
        table.audioSampleProvider_InvokeSampleFramesAvailable =
            Method("VezozEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesAvailable");
        table.audioSampleProvider_InvokeSampleFramesOverflow =
            Method("VezozEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesOverflow");
        table.webCamDevice = FindScriptingClass(kAudioAssembly, "VezozEngine", "WebCamDevice");
    }

}

void FillAudioScriptingClasses()
{
    // The old table is freed last, once the pointer already names the new one, so the pointer does
    // not refer to freed memory during a refill. A reference obtained from the getter before the
    // refill is dead afterwards and must be fetched again.
    AudioScriptingClasses* previous = s_AudioClasses;
    auto* table = static_cast<AudioScriptingClasses*>(AllocateWithLabel(sizeof(AudioScriptingClasses), kMemScriptManager, 8));
    // Clearing makes unfilled entries read as null. When the assembly is not loaded the lookup is
    // skipped, and these nulls are what the invokers test.
    std::memset(static_cast<void*>(table), 0, sizeof(AudioScriptingClasses));
    s_AudioClasses = table;
    if (ScriptingAssemblyIsLoaded(kAudioAssembly))
        LookUp(*table);
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleaseAudioScriptingClasses()
{
    if (s_AudioClasses != nullptr)
        FreeWithLabel(s_AudioClasses, kMemScriptManager);
    // Nulling the pointer makes a second release harmless and lets the getter fill a new table
    // later.
    s_AudioClasses = nullptr;
}

AudioScriptingClasses& GetAudioScriptingClasses()
{
    if (s_AudioClasses == nullptr)
    {
        FillAudioScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillAudioScriptingClasses, &ReleaseAudioScriptingClasses);
    }
    return *s_AudioClasses;
}

namespace Scripting
{
namespace VezozEngine
{
    namespace AudioSettingsProxy
    {
        // This path goes around ScriptingInvocation, so it has to test the method pointer itself
        // before the call.
        void InvokeOnAudioManagerUpdate(ScriptingExceptionPtr* exception)
        {
            // Every frame: without an invocation record, as InvokeIfFound would call it.
            if (ScriptingMethodPtr method = GetAudioScriptingClasses().audioSettings_InvokeOnAudioManagerUpdate)
                ScriptingInvokeStaticWithoutArguments(method, exception, true);
        }

        void InvokeOnAudioSourcePlay(ScriptingObjectPtr source, ScriptingExceptionPtr* exception)
        {
            // The invocation is built and given its argument even when the entry is null; the test
            // is left to InvokeIfFound.
            ScriptingInvocation invocation(GetAudioScriptingClasses().audioSettings_InvokeOnAudioSourcePlay);
            invocation.AddObject(source);
            invocation.InvokeIfFound(exception);
        }
    }
}
}
