/*
 * Sends parameter changes and state queries from an animator to its controller playables, and
 * turns failure codes into warnings. Changes go to the whole list, while a state query asks just
 * the first entry. Nothing is kept between calls: the code from applying an operation is what the
 * report step formats, and it logs only if text comes back.
 */
#include "Runtime/Director/Animation/AnimatorParameters.h"

#include <cstring>

#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringFormat.h"

uint32_t StringToHash(const char* name)
{
    if (name == nullptr)
        return 0;
    return Crc32End(Crc32UpdateBytes(Crc32Begin(), name, std::strlen(name)));
}

int32_t ApplyAnimatorParameter(const AnimatorParameterTargets& targets, AnimatorParameterOperation operation,
                               uint32_t id, bool value)
{
    if (!targets.hasBoundOutput)
        return kAnimatorParameterNoBoundOutput;
    // Zero is neutral for the OR, so a list of null entries still returns this code.
    int32_t code = kAnimatorParameterNoControllerPlayable;
    for (uint32_t i = 0; i < targets.count; ++i)
    {
        AnimatorControllerPlayable* playable = targets.playables[i];
        if (playable == nullptr)
            continue;
        switch (operation)
        {
            // The OR does not stop at a failure, so later playables still get the operation.
            case kAnimatorSetBool: code |= playable->SetBool(id, value); break;
            case kAnimatorSetTrigger: code |= playable->SetTrigger(id); break;
            case kAnimatorResetTrigger: code |= playable->ResetTrigger(id); break;
        }
    }
    return code;
}

core::string FormatAnimatorParameterMessage(int32_t code, const char* name, int32_t id)
{
    const char* format = nullptr;
    // Matches whole codes, not bits: 2 | 4 = 6 hits no case and gives no text.
    switch (code)
    {
        case kAnimatorParameterTypeMismatch: format = "Parameter type '%s' does not match."; break;
        case kAnimatorParameterDoesNotExist: format = "Parameter '%s' does not exist."; break;
        case kAnimatorParameterControlledByCurve: format = "Parameter '%s' is controlled by a curve."; break;
        default: return core::string();
    }
    // The id prints as signed, so hash 0xFFFFFFFF reads "Hash -1".
    const core::string placeholder = name != nullptr ? core::string(name) : FormatString("Hash %d", id);
    return FormatString(format, placeholder.c_str());
}

void ReportAnimatorParameterResult(int32_t code, const char* name, int32_t id, int32_t animatorInstanceID)
{
    const core::string message = FormatAnimatorParameterMessage(code, name, id);
    if (!message.empty())
        WarningStringWithInstanceID(message, animatorInstanceID);
}

bool GetAnimatorStateInfo(const AnimatorParameterTargets& targets, int32_t layer, int32_t which,
                          AnimatorStateInfo& info)
{
    // A null first entry ends the query; later entries are not tried and info stays untouched.
    if (!targets.hasBoundOutput || targets.count == 0 || targets.playables[0] == nullptr)
        return false;
    return targets.playables[0]->GetStateInfo(layer, which, info);
}
