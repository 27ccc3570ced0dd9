#pragma once

// What the clip tests share: a clip that goes with the test, and the log
// entries made while a capture lives.

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Logging/LogSystem.h"

namespace animation_clip_test_support
{
struct ClipOwner
{
    AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
    ClipOwner() = default;
    explicit ClipOwner(const char* name) { clip->SetName(name); }
    ~ClipOwner()
    {
        if (clip != nullptr)
            DestroySingleObject(clip);
    }
    ClipOwner(const ClipOwner&) = delete;
    ClipOwner& operator=(const ClipOwner&) = delete;
    AnimationClip* operator->() const { return clip; }
};

// Every message logged while it lives, and the errors among them.
struct LogCapture
{
    static inline std::vector<std::string> s_Messages;
    static inline std::vector<std::string> s_Errors;
    static void Capture(void*, const LogEntry& entry, LogType type, bool)
    {
        s_Messages.push_back(entry.message);
        if (type == kLogTypeError)
            s_Errors.push_back(entry.message);
    }
    LogCapture()
    {
        s_Messages.clear();
        s_Errors.clear();
        RegisterLogCallback(&Capture, nullptr);
    }
    ~LogCapture() { UnregisterLogCallback(&Capture, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};
} // namespace animation_clip_test_support
