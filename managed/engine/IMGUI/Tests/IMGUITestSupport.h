#pragma once

// The managed GUI's tests run on the started engine with the engine's
// module assemblies and a small script assembly of their own. A fixture
// makes the master event current, opens a pass for the duration of a test
// and records what the control seams receive.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace IMGUITest
{
    struct Seam
    {
        std::string control;
        VezozEngine::Rect position;
        std::string text;
    };

    // While one lives, every style measures as a font of fixed advance:
    // each code unit 10 pixels wide, lines 20 high, no wrapping, placed
    // from the rectangle's corner plus the padding.
    struct FixedAdvanceFont
    {
        static constexpr float kAdvance = 10.0f;
        static constexpr float kLineHeight = 20.0f;
        FixedAdvanceFont();
        ~FixedAdvanceFont();
        FixedAdvanceFont(const FixedAdvanceFont&) = delete;
        FixedAdvanceFont& operator=(const FixedAdvanceFont&) = delete;
    };

    // The larger of a style record's left and right margins, and the
    // instance id of its normal background (0 for none).
    int LargerSideMargin(const mrt::Ref<VezozEngine::GUIStyle>& style);
    int32_t NormalBackgroundID(const mrt::Ref<VezozEngine::GUIStyle>& style);
    // False once a test of this process put a recorder in place of the
    // engine's texture drawing or GUI materials (a wrapper keeps the first
    // function it resolves, so drawing for real then cannot be checked).
    bool EngineDrawingCallsIntact();

    // While one lives, the platform reads as the given one (8 has an
    // on-screen keyboard, 13 none).
    struct FakePlatform
    {
        explicit FakePlatform(int32_t platform);
        ~FakePlatform();
        FakePlatform(const FakePlatform&) = delete;
        FakePlatform& operator=(const FakePlatform&) = delete;
    };

    // While one lives, opened on-screen keyboards are records of the test:
    // numbered in opening order, with a text and a status the test sets, and
    // a log of "open N" and "destroy N".
    struct FakeKeyboards
    {
        FakeKeyboards();
        ~FakeKeyboards();
        FakeKeyboards(const FakeKeyboards&) = delete;
        FakeKeyboards& operator=(const FakeKeyboards&) = delete;
        const std::vector<std::string>& Log() const;
        size_t Count() const;
        void SetStatus(size_t index, int32_t status);
        void SetText(size_t index, std::u16string text);
        bool Destroyed(size_t index) const;
    };

    class GUIFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // The master event's type for what follows.
        void SetType(VezozEngine::EventType type);
        // A style whose record has these margins and paddings (left, right,
        // top, bottom), stretching as given.
        mrt::Ref<VezozEngine::GUIStyle> Style(int margin, int padding = 0, bool stretchWidth = false);
        // The native record behind a managed style.
        static void* Record(const mrt::Ref<VezozEngine::GUIStyle>& style) { return style->m_Ptr; }
        static void SetLayoutFields(const mrt::Ref<VezozEngine::GUIStyle>& style, float fixedHeight, int32_t imagePosition);
        static void SetFixedWidth(const mrt::Ref<VezozEngine::GUIStyle>& style, float width);
        // Every side's margin and padding.
        static void SetSpacing(const mrt::Ref<VezozEngine::GUIStyle>& style, int margin, int padding);
        int Logged(const std::string& fragment) const;

    public:
        std::vector<Seam> seams;
        std::vector<std::string> log;
    };
}
