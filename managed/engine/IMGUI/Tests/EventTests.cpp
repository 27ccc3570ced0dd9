/*
 * Pins down how managed GUI events are parsed, compared, classified, consumed and printed. Most
 * tests build an event from a key description or by hand and read it back through its getters, and
 * the helpers in the fixture reach the native record behind it. Messages gather in the fixture's
 * log, which tests check as well, since a wrong parse may show only there. The master event is one
 * shared object, so a test that moves it must put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Input/InputEvent.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

namespace EventTestsFile
{
using namespace VezozEngine;
using IMGUITest::GUIFixture;

class ManagedEvent : public GUIFixture
{
protected:
    // Gives direct access to the native record, for fields such as the mouse position and the
    // display index.
    static InputEvent& Record(const mrt::Ref<Event>& e) { return *static_cast<InputEvent*>(e->m_NativeEvent); }
    // A null pointer becomes a null string reference, so null and empty text can be tested apart.
    static mrt::Ref<Event> Parse(const char16_t* text) { return Event::ParseKeyboardEvent(text ? mrt::Str(text) : nullptr); }
};

TEST_F(ManagedEvent, KeyDescriptionsParseToKeyDownEvents)
{
    struct Case
    {
        const char16_t* text;
        int32_t modifiers;
        int32_t keyCode;
        char16_t character;
    };
    // Prefixes add up: "^&%" gives 2 + 4 + 8, and the short name "up" adds 64. "UpArrow" names the
    // same key 273 but comes from the full list of key codes, so it carries no 64. "keypad5" is
    // 256 + 5.
    const Case cases[] = {
        {u"#a", 1, 97, 0},          {u"a", 0, 97, u'a'},        {u"A", 0, 97, u'a'},
        {u"^&%up", 2 + 4 + 8 + 64, 273, 0},
        {u"return", 0, 13, 10},     {u"#return", 1, 13, 10},    {u"escape", 0, 27, 0},
        {u"tab", 0, 9, 0},          {u"[enter]", 0, 271, 10},   {u"space", 0, 32, 32},
        {u"", 0, 0, 0},             {nullptr, 0, 0, 0},         {u"UpArrow", 0, 273, 0},
        {u"pAgEdOwN", 0, 281, 0},  {u"keypad5", 0, 261, 0},    {u"%delete", 8 + 64, 127, 0},
    };
    for (const Case& c : cases)
    {
        mrt::Ref<Event> e = Parse(c.text);
        const std::string label = c.text ? mrt::Str(c.text)->ToUtf8() : "<null>";
        EXPECT_EQ(e->get_type(), EventType::KeyDown) << label;
        EXPECT_EQ(e->get_modifiers(), c.modifiers) << label;
        EXPECT_EQ(e->get_keyCode(), c.keyCode) << label;
        EXPECT_EQ(e->get_character(), c.character) << label;
    }
    // No spelling above may log an error, the empty and null texts included.
    EXPECT_TRUE(log.empty());
}

TEST_F(ManagedEvent, EveryTableSpellingParsesToItsKey)
{
    struct Row
    {
        const char16_t* name;
        int32_t keyCode;
        char16_t character;
        bool functionKey;
    };
    // Several spellings may share a code: "pgup" and "page up" are both 280. The last field says
    // whether the parser must add modifier 64.
    std::vector<Row> rows = {
        {u"[0]", 256, u'0', false}, {u"[1]", 257, u'1', false}, {u"[2]", 258, u'2', false}, {u"[3]", 259, u'3', false},
        {u"[4]", 260, u'4', false}, {u"[5]", 261, u'5', false}, {u"[6]", 262, u'6', false}, {u"[7]", 263, u'7', false},
        {u"[8]", 264, u'8', false}, {u"[9]", 265, u'9', false}, {u"[.]", 266, u'.', false}, {u"[/]", 267, u'/', false},
        {u"[-]", 269, u'-', false}, {u"[+]", 270, u'+', false}, {u"[=]", 272, u'=', false}, {u"[equals]", 272, u'=', false},
        {u"[enter]", 271, u'\n', false}, {u"up", 273, 0, true}, {u"down", 274, 0, true}, {u"left", 276, 0, true},
        {u"right", 275, 0, true}, {u"insert", 277, 0, true}, {u"home", 278, 0, true}, {u"end", 279, 0, true},
        {u"pgdown", 281, 0, true}, {u"page up", 280, 0, true}, {u"pgup", 280, 0, true}, {u"page down", 281, 0, true},
        {u"backspace", 8, 0, true}, {u"delete", 127, 0, true}, {u"tab", 9, 0, false}, {u"escape", 27, 0, false},
        {u"return", 13, u'\n', false}, {u"space", 32, u' ', false}};
    static const char16_t* const kF[] = {u"f1", u"f2", u"f3", u"f4", u"f5", u"f6", u"f7", u"f8",
                                         u"f9", u"f10", u"f11", u"f12", u"f13", u"f14", u"f15"};
    // The function keys run without gaps from 282 for f1 to 296 for f15.
    for (int i = 0; i < 15; ++i)
        rows.push_back({kF[i], 282 + i, 0, true});
    // 34 rows from the list and 15 function keys; a row lost in an edit fails here.
    ASSERT_EQ(rows.size(), 49u);
    for (const Row& r : rows)
    {
        mrt::Ref<Event> e = Parse(r.name);
        const std::string label = mrt::Str(r.name)->ToUtf8();
        EXPECT_EQ(e->get_keyCode(), r.keyCode) << label;
        EXPECT_EQ(e->get_character(), r.character) << label;
        EXPECT_EQ(e->get_modifiers(), r.functionKey ? 64 : 0) << label;
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ManagedEvent, AnUnknownNameOrALonePrefixLogsOneErrorAndKeepsNoKeyCode)
{
    for (const char16_t* text : {u"nosuchkey", u"#"})
    {
        // The fixture's log carries over from one text to the next, so it is emptied to count the
        // messages of this one alone.
        log.clear();
        mrt::Ref<Event> e = Parse(text);
        EXPECT_EQ(e->get_type(), EventType::KeyDown);
        EXPECT_EQ(e->get_keyCode(), 0);
        EXPECT_EQ(log.size(), 1u);
    }
    // The shift prefix was read before the missing name was noticed, so its modifier remains.
    EXPECT_EQ(Parse(u"#")->get_modifiers(), 1);
}

TEST_F(ManagedEvent, EqualityAndHash)
{
    // Builds a mouse-down event that differs from its siblings only in x.
    auto mouse = [](float x) {
        mrt::Ref<Event> e = mrt::New<Event>();
        e->set_type(EventType::MouseDown);
        Record(e).mousePosition = Vector2f(x, 5.0f);
        return e;
    };
    mrt::Ref<Event> a = mouse(10.0f);
    // Positions match within a small tolerance: a gap of 5e-6 is still equal, one of 2e-5 is not.
    // Floats near 10 are about 1e-6 apart, so both gaps survive rounding.
    EXPECT_TRUE(a->Equals(mouse(10.0f + 5e-6f).Get()));
    EXPECT_FALSE(a->Equals(mouse(10.0f + 2e-5f).Get()));
    EXPECT_FALSE(a->Equals(nullptr));

    mrt::Ref<Event> r1 = mrt::New<Event>();
    mrt::Ref<Event> r2 = mrt::New<Event>();
    r1->set_type(EventType::Repaint);
    r2->set_type(EventType::Repaint);
    // Sharing a type is not enough: two repaint events do not compare as equal.
    EXPECT_FALSE(r1->Equals(r2.Get()));

    mrt::Ref<Event> k1 = Parse(u"a");
    mrt::Ref<Event> k2 = Parse(u"a");
    k2->set_modifiers(EventModifiers::CapsLock);
    // Caps lock is left out of the comparison but does enter the hash.
    EXPECT_TRUE(k1->Equals(k2.Get()));
    EXPECT_NE(k1->GetHashCode(), k2->GetHashCode());
    // Key code 97 without modifiers hashes to 97 * 37 = 3589.
    EXPECT_EQ(k1->GetHashCode(), 97 * 37);
}

TEST_F(ManagedEvent, TypeTests)
{
    mrt::Ref<Event> e = mrt::New<Event>();
    // Runs over 23 numbers, more than the 19 names the module registers, so values without a
    // registered name must answer false as well.
    for (int32_t type = 0; type <= 22; ++type)
    {
        e->set_type((EventType)type);
        const bool mouse = type <= 3 || type == 16 || type == 20 || type == 21;
        EXPECT_EQ(e->get_isMouse(), mouse) << type;
        EXPECT_EQ(e->get_isKey(), type == 4 || type == 5) << type;
    }
}

TEST_F(ManagedEvent, UseOnRepaintOrLayoutWarnsAndStillMarksTheEventUsed)
{
    for (EventType type : {EventType::Repaint, EventType::Layout, EventType::MouseDown})
    {
        log.clear();
        mrt::Ref<Event> e = mrt::New<Event>();
        e->set_type(type);
        e->Use();
        // Reads the raw type, which must be Used even where the call logged a warning.
        EXPECT_EQ(e->get_rawType(), EventType::Used);
        EXPECT_EQ(log.size(), type == EventType::MouseDown ? 0u : 1u);
    }
}

TEST_F(ManagedEvent, TheMasterEventIsMadeOnceAndOnlyMovesBetweenDisplays)
{
    mrt::Ref<Event> master = Event::get_current();
    ASSERT_TRUE(master);
    Event::Internal_MakeMasterEventCurrent(1);
    // Compares object identity: code that holds the master event must see the same object after a
    // display change.
    EXPECT_EQ(Event::get_current().Get(), master.Get());
    EXPECT_EQ(Record(master).displayIndex, 1);
    // Moving back is checked too, and it leaves the shared event on display 0 for later tests.
    Event::Internal_MakeMasterEventCurrent(0);
    EXPECT_EQ(Event::get_current().Get(), master.Get());
    EXPECT_EQ(Record(master).displayIndex, 0);
}

TEST_F(ManagedEvent, TextForms)
{
    // Character and key code print as numbers, so "a" shows as 97 in both places. A repaint event
    // prints its type alone.
    EXPECT_EQ(Parse(u"a")->ToString()->ToUtf8(), "Event:KeyDown   Character:97   Modifiers:0   KeyCode:97");
    mrt::Ref<Event> e = mrt::New<Event>();
    e->set_type(EventType::Repaint);
    EXPECT_EQ(e->ToString()->ToUtf8(), "Repaint");
}
}
