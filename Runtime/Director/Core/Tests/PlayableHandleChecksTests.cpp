/*
 * Checks which handles count as valid, which count as valid and not null, and which exception
 * comes back with a refusal. Every table row goes through both validity checks, and a handle the
 * stricter one refuses also goes to GetPlayableTypeFromHandle, which must report the same
 * exception. Describe turns an exception into text, so its class and message compare in one step.
 */
#include "Runtime/Director/Core/PlayableHandleChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // The exception's class, then its parameter name or message; "" for none.
    std::string Describe(const ScriptingExceptionPtr& exception)
    {
        if (!exception)
            return "";
        // The narrower class is tested first: an exception that also counts as an
        // ArgumentException would otherwise be described by its message.
        if (mrt::TypeOf<mrt::ArgumentNullException>::Get()->IsInstance(exception.Get()))
            return "ArgumentNullException: " + static_cast<mrt::ArgumentNullException*>(exception.Get())->GetParamName()->ToUtf8();
        if (mrt::TypeOf<mrt::ArgumentException>::Get()->IsInstance(exception.Get()))
            return "ArgumentException: " + static_cast<mrt::ArgumentException*>(exception.Get())->GetMessage()->ToUtf8();
        return "other exception";
    }
}

TEST(PlayableHandleChecks, NullStaleAndBitZeroHandles)
{
    const std::string invalid = "ArgumentException: The Playable is invalid. It has either been Disposed or was never created.";
    DirectorHandleNode node{{}, 6, nullptr};
    struct Case
    {
        const char* what;
        HPlayable handle;
        bool valid;
        bool validAndNotNull;
        std::string exception;
    };
    // The node stands at version 6. Version 7 differs from it in bit 0 alone and is accepted,
    // while 4 and 8 differ in higher bits and are stale.
    const Case cases[] = {
        {"null", HPlayable{}, true, false, "ArgumentNullException: The Playable is null."},
        {"current", HPlayable{&node, 6}, true, true, ""},
        {"bit 0 set", HPlayable{&node, 7}, true, true, ""},
        {"destroyed once", HPlayable{&node, 4}, false, false, invalid},
        {"from the future", HPlayable{&node, 8}, false, false, invalid},
        {"no node, odd version", HPlayable{nullptr, 1}, false, false, invalid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptingExceptionPtr exception;
        EXPECT_EQ(IsPlayableHandleValid(c.handle, &exception), c.valid);
        // The null handle passes this check without an exception; the text in its row belongs to
        // the stricter check below.
        EXPECT_EQ(Describe(exception), c.valid ? "" : c.exception);
        exception = ScriptingExceptionPtr();
        EXPECT_EQ(IsPlayableHandleValidAndNotNull(c.handle, &exception), c.validAndNotNull);
        EXPECT_EQ(Describe(exception), c.exception);
        EXPECT_EQ(IsPlayableHandleValidAndNotNull(c.handle), c.validAndNotNull) << "without an out exception";
        if (!c.validAndNotNull)
        {
            exception = ScriptingExceptionPtr();
            EXPECT_FALSE(GetPlayableTypeFromHandle(c.handle, &exception));
            EXPECT_EQ(Describe(exception), c.exception);
        }
    }
}
