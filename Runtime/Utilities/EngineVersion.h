#pragma once
// Engine version numbers and their text form.
#include <cstdint>

// A version of the form "6.4.24f1": major.minor.patch, release type letter,
// release number.
struct EngineVersion
{
    enum ReleaseType : int32_t
    {
        kAlpha = 0,  // 'a'
        kBeta = 1,   // 'b'
        kFinal = 2,  // 'f'
        kPatch = 3,  // 'p'
        kExperimental = 4,  // 'x'
    };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;

    // An ill-formed text is reported as an error and yields the fields read
    // before the fault (later fields 0).
    static EngineVersion Parse(const char* text);
    static bool Less(const EngineVersion& a, const EngineVersion& b);

    friend bool operator==(const EngineVersion& a, const EngineVersion& b)
    {
        return a.major == b.major && a.minor == b.minor && a.patch == b.patch &&
               a.releaseType == b.releaseType && a.releaseNumber == b.releaseNumber;
    }
    friend bool operator<(const EngineVersion& a, const EngineVersion& b) { return Less(a, b); }
};

const char* GetEngineVersionString();
const char* GetEngineBranchString();
const char* GetEngineVersionRevisionString();

// Seconds since the first call (which returns 0).
double GetTimeSinceStartup();
