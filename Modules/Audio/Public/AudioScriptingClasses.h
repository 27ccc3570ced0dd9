#pragma once

// The managed classes and methods of "VezozEngine.AudioModule.dll" that the
// audio code calls, looked up by name once and read by position afterwards,
// with the typed invokers of the audio manager's per-update and play
// callbacks.

#include "Runtime/Scripting/ScriptingTypes.h"

struct AudioScriptingClasses
{
    // Looked up and held; no engine path reads them yet.
    ScriptingClassPtr audioClipPlayable;
    ScriptingClassPtr audioMixerPlayable;
    ScriptingClassPtr audioPlayableOutput;
    ScriptingMethodPtr audioClip_InvokePCMReaderCallback_Internal;
    ScriptingMethodPtr audioClip_InvokePCMSetPositionCallback_Internal;
    ScriptingMethodPtr audioSettings_InvokeOnAudioConfigurationChanged;
    ScriptingMethodPtr audioSettings_InvokeOnAudioManagerUpdate;
    ScriptingMethodPtr audioSettings_InvokeOnAudioSourcePlay;
    ScriptingMethodPtr audioSampleProvider_InvokeSampleFramesAvailable;
    ScriptingMethodPtr audioSampleProvider_InvokeSampleFramesOverflow;
    // Optional: absent in this player, and nothing is reported.
    ScriptingClassPtr webCamDevice;
};
static_assert(sizeof(AudioScriptingClasses) == 11 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
// The audio manager fills it on the main thread when the kit starts, before
// any thread of the kit can reach it.
AudioScriptingClasses& GetAudioScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in
// order, reporting every entry but the last when missing. A program without
// the module's assembly keeps every entry empty and reports nothing.
void FillAudioScriptingClasses();
void ReleaseAudioScriptingClasses();

namespace Scripting
{
namespace VezozEngine
{
    namespace AudioSettingsProxy
    {
        // Each does nothing while its entry is empty; an exception is logged.
        void InvokeOnAudioManagerUpdate(ScriptingExceptionPtr* exception);
        void InvokeOnAudioSourcePlay(ScriptingObjectPtr source, ScriptingExceptionPtr* exception);
    }
}
}
