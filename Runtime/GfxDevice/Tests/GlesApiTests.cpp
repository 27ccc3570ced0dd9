/*
 * Checks a GlesApi table on its own, with no GL context behind it. One test puts a recording
 * function in the debug-message slot and reads back what GlesDebugMarker sent through it; the
 * other looks at the companion of a fresh table. The recorded messages sit in a file-wide vector
 * because the slot takes a plain function pointer, which cannot carry state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GlesApi.h"

namespace
{
    struct RecordedMessage
    {
        uint32_t source, type, id, severity;
        int32_t length;
        std::string text;
    };
    std::vector<RecordedMessage> g_Messages;

    void RecordDebugMessage(uint32_t source, uint32_t type, uint32_t id, uint32_t severity, int32_t length, const char* text)
    {
        g_Messages.push_back(RecordedMessage{source, type, id, severity, length, text});
    }
}

TEST(GlesApiTests, DebugMarkerSendsOneNotificationOnlyWithDebugOutput)
{
    g_Messages.clear();
    GlesApi api;
    api.glDebugMessageInsert = &RecordDebugMessage;
    GetGraphicsCaps().hasDebugOutput = false;
    GlesDebugMarker(api, "ignored");
    EXPECT_TRUE(g_Messages.empty());

    GetGraphicsCaps().hasDebugOutput = true;
    GlesDebugMarker(api, "OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    // The capabilities are global, so the flag goes back before the ASSERT below, which can leave
    // the test early.
    GetGraphicsCaps().hasDebugOutput = false;
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_EQ(g_Messages[0].source, 0x824Au);
    EXPECT_EQ(g_Messages[0].type, 0x8251u);
    EXPECT_EQ(g_Messages[0].id, 0u);
    EXPECT_EQ(g_Messages[0].severity, 0x826Bu);
    EXPECT_EQ(g_Messages[0].length, -1);
    EXPECT_EQ(g_Messages[0].text, "OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
}

TEST(GlesApiTests, TheTableOwnsOneZeroedCompanion)
{
    GlesApi api;
    const GlesApiCompanion* companion = api.GetCompanion();
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->owner, &api);
    // The OR is zero only when all three words are zero.
    EXPECT_EQ(companion->words[0] | companion->words[1] | companion->words[2], 0u);
}
