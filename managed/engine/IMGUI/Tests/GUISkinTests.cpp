/*
 * Checks how a skin finds, names and replaces its styles, how a style hands out views of its
 * margin, padding and state, and where the cursor's flash speed comes from. The skin tests start
 * from a fresh enabled skin and compare objects by identity, because a lookup has to return the
 * very style the skin holds and not an equal copy. The fixture's log collects engine messages, so
 * a test clears it right before the call whose lines it counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"
#include "managed/engine/Object.h"

namespace GUISkinTestsFile
{
using namespace VezozEngine;
using IMGUITest::GUIFixture;

class ManagedSkin : public GUIFixture
{
protected:
    mrt::Ref<GUISkin> NewSkin()
    {
        mrt::Ref<GUISkin> skin = ScriptableObject::CreateInstance<GUISkin>();
        EXPECT_TRUE(skin);
        // EXPECT_TRUE records a failure but carries on, so a null skin is returned as it is and
        // the caller's ASSERT_TRUE ends the test.
        if (skin)
            skin->OnEnable();
        return skin;
    }
    static mrt::Ref<GUIStyle> Named(const char* name)
    {
        mrt::Ref<GUIStyle> style = mrt::New<GUIStyle>();
        style->set_name(mrt::Str(name));
        return style;
    }
    static mrt::Ref<mrt::String> S(const char* text) { return mrt::Str(text); }
};

TEST_F(ManagedSkin, LookupsIgnoreCaseAndCustomStylesWinOverSlotsByName)
{
    mrt::Ref<GUISkin> skin = NewSkin();
    ASSERT_TRUE(skin);
    mrt::Ref<GUIStyle> label = skin->get_label();
    EXPECT_EQ(skin->FindStyle(S("LaBeL")).Get(), label.Get());
    EXPECT_EQ(label->get_name()->ToUtf8(), "label");

    mrt::Ref<GUIStyle> custom = Named("LABEL");
    mrt::Ref<GUIStyle> first = Named("twin");
    mrt::Ref<GUIStyle> second = Named("Twin");
    // The null between the named styles shows that an empty entry neither stops a lookup nor logs
    // anything.
    skin->set_customStyles(mrt::Array<mrt::Ref<GUIStyle>>::From({custom, nullptr, first, second}));
    EXPECT_EQ(skin->FindStyle(S("label")).Get(), custom.Get());
    EXPECT_EQ(skin->get_label().Get(), label.Get()) << "the slot keeps its own style";
    EXPECT_EQ(skin->FindStyle(S("TWIN")).Get(), second.Get()) << "the later of two names wins";
    EXPECT_FALSE(skin->FindStyle(S("nothing")));
    EXPECT_TRUE(log.empty());
}

TEST_F(ManagedSkin, SlotNamesAndScrollbarSuffixes)
{
    mrt::Ref<GUISkin> skin = NewSkin();
    ASSERT_TRUE(skin);
    const char* const horizontal[] = {"thumb", "leftbutton", "rightbutton"};
    const char* const vertical[] = {"thumb", "upbutton", "downbutton"};
    for (int i = 0; i < 3; ++i)
    {
        // The parts of a scrollbar follow it directly in the slot order: for i = 1, the name of
        // slot 11 plus "leftbutton" must find slot 13, and the name of slot 15 plus "upbutton"
        // slot 17.
        const std::string h = skin->GetSlot(11)->get_name()->ToUtf8() + horizontal[i];
        const std::string v = skin->GetSlot(15)->get_name()->ToUtf8() + vertical[i];
        EXPECT_EQ(skin->FindStyle(S(h.c_str())).Get(), skin->GetSlot(12 + i).Get()) << h;
        EXPECT_EQ(skin->FindStyle(S(v.c_str())).Get(), skin->GetSlot(16 + i).Get()) << v;
    }
    // A slot set to null gets a new style with the slot's name.
    mrt::Ref<GUIStyle> old = skin->get_label();
    // The replaced style is still held by old, so its address cannot be reused and the pointer
    // comparison below proves a new object.
    skin->set_label(nullptr);
    ASSERT_TRUE(skin->get_label());
    EXPECT_NE(skin->get_label().Get(), old.Get());
    EXPECT_EQ(skin->get_label()->get_name()->ToUtf8(), "label");
}

TEST_F(ManagedSkin, MissingStylesAndSkins)
{
    mrt::Ref<GUISkin> skin = NewSkin();
    ASSERT_TRUE(skin);
    log.clear();
    // The setter applies the skin as well, so the null array is reported once here and once by the
    // explicit Apply.
    skin->set_customStyles(nullptr);
    skin->Apply();
    EXPECT_EQ(log.size(), 2u) << "an informational line at each apply";

    log.clear();
    mrt::Ref<GUIStyle> error = skin->GetStyle(S("nothing"));
    EXPECT_EQ(error.Get(), GUISkin::error().Get());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(error->get_stretchHeight());
    EXPECT_EQ(error->get_name()->ToUtf8(), "error");

    log.clear();
    // The reference outlives the destruction, so the lookup can still be called; it must answer
    // null and log one line.
    VezozEngine::Object::DestroyImmediate(skin);
    EXPECT_FALSE(skin->FindStyle(S("label")));
    EXPECT_EQ(log.size(), 1u);

    // Converting a name with no current skin: one error, the error style.
    GUISkin::ClearStatics();
    log.clear();
    EXPECT_EQ(GUIStyle::op_Implicit(S("label")).Get(), GUISkin::error().Get());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ManagedSkin, CursorFlashSpeedComesFromTheEngineWhileNegative)
{
    mrt::Ref<GUISettings> settings = mrt::New<GUISettings>();
    EXPECT_FLOAT_EQ(settings->get_cursorFlashSpeed(), 2.0f) << "the engine's speed";
    // Zero is the boundary: it counts as a stored speed and must come back unchanged.
    for (float stored : {0.5f, 0.0f})
    {
        settings->m_CursorFlashSpeed = stored;
        EXPECT_EQ(settings->get_cursorFlashSpeed(), stored);
    }
}

TEST_F(ManagedSkin, StyleWrappersAndWidthDependence)
{
    mrt::Ref<GUIStyle> style = Style(4);
    mrt::Ref<RectOffset> margin = style->get_margin();
    EXPECT_EQ(style->get_margin().Get(), margin.Get());
    EXPECT_EQ(margin->get_left(), 4);
    EXPECT_NE(margin->m_Ptr, style->get_padding()->m_Ptr);
    EXPECT_EQ(style->get_normal().Get(), style->get_normal().Get());

    struct Case
    {
        bool wordWrap;
        float fixedHeight;
        int32_t imagePosition;
        bool dependent;
    };
    // The first case depends on the width. Each of the others changes one of its three fields (a
    // height of 20, an image position of 2, no wrapping) and loses the dependence.
    for (const Case& c : {Case{true, 0, 0, true}, Case{true, 20, 0, false}, Case{true, 0, 2, false}, Case{false, 0, 0, false}})
    {
        mrt::Ref<GUIStyle> s = Style(0);
        s->set_wordWrap(c.wordWrap);
        SetLayoutFields(s, c.fixedHeight, c.imagePosition);
        EXPECT_EQ(s->get_isHeightDependantOnWidth(), c.dependent) << c.fixedHeight << " " << c.imagePosition;
    }
}

TEST_F(ManagedSkin, AStyleGoesWithTheStateAndOffsetsItHandedOut)
{
    // Each view keeps its style; once neither is held, both are freed.
    mrt::Ref<GUIStyle> style = Style(4);
    mrt::WeakRef<GUIStyle> watched = style;
    mrt::WeakRef<GUIStyleState> state = style->get_normal();
    {
        mrt::Ref<RectOffset> margin = style->get_margin();
        style = nullptr;
        EXPECT_TRUE(watched.IsAlive()) << "a held view keeps its style";
        EXPECT_EQ(margin->get_left(), 4);
        // The strong reference from Lock ends with this statement, so up to the closing brace only
        // the two views hold the style.
        mrt::Ref<RectOffset> padding = watched.Lock()->get_padding();
    }
    EXPECT_FALSE(watched.IsAlive());
    EXPECT_FALSE(state.IsAlive());
}
}
