/*
 * Writes components to bytes and reads them back into input fields, checking that settings, the
 * text reference and event calls survive. ReadBinary is given only the target and the bytes, while
 * ReadWithTreeOf is also given the written object, so a class with other field names can be
 * loaded. Small component classes play the former layouts and are registered before the base
 * fixture's SetUp. AddStoredCall plants a named call in an event before the write, and StoredCall
 * looks for it after the read. The last test checks lifetime instead: a field read over in place
 * must still be freed with its text.
 */
#include <gtest/gtest.h>

#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

namespace InputFieldStoredFormTestsFile
{
    using namespace InputFieldTest;
    using TextTest::ReadBinary;
    using TextTest::ReadWithTreeOf;
    using TextTest::Write;
    using VE::Color;

    // An older version's fields, under their former names.
    class OldField final : public VE::MonoBehaviour
    {
        MRT_CLASS(OldField, VE::MonoBehaviour)
    public:
        mrt::Ref<mrt::String> mValue;
        mrt::Ref<VUI::Text> text;
        // Both events are made with the object, because AddStoredCall goes straight through them
        // to their call lists.
        mrt::Ref<Field::SubmitEvent> onSubmit = mrt::New<Field::SubmitEvent>();
        mrt::Ref<Field::OnChangeEvent> onValueChange = mrt::New<Field::OnChangeEvent>();
        Field::CharacterValidation validation = Field::CharacterValidation::None;
        Color selectionColor{0.0f, 0.0f, 0.0f, 0.0f};
        static void Bind(mrt::ClassBuilder<OldField>& c)
        {
            // These strings are the names the load is matched by, so they have to keep the former
            // spelling even if the members are renamed.
            c.Field("mValue", &OldField::mValue).Attr<VE::SerializeField>();
            c.Field("text", &OldField::text).Attr<VE::SerializeField>();
            c.Field("onSubmit", &OldField::onSubmit).Attr<VE::SerializeField>();
            c.Field("onValueChange", &OldField::onValueChange).Attr<VE::SerializeField>();
            c.Field("validation", &OldField::validation).Attr<VE::SerializeField>();
            c.Field("selectionColor", &OldField::selectionColor).Attr<VE::SerializeField>();
        }
    };
    // The two later names of the end-of-edit event.
    class OldSubmit final : public VE::MonoBehaviour
    {
        MRT_CLASS(OldSubmit, VE::MonoBehaviour)
    public:
        mrt::Ref<Field::SubmitEvent> m_OnSubmit = mrt::New<Field::SubmitEvent>();
        static void Bind(mrt::ClassBuilder<OldSubmit>& c) { c.Field("m_OnSubmit", &OldSubmit::m_OnSubmit).Attr<VE::SerializeField>(); }
    };
    // Kept apart from OldSubmit so that each load proves one former name by itself.
    class OldEndEdit final : public VE::MonoBehaviour
    {
        MRT_CLASS(OldEndEdit, VE::MonoBehaviour)
    public:
        mrt::Ref<Field::SubmitEvent> m_EndEdit = mrt::New<Field::SubmitEvent>();
        static void Bind(mrt::ClassBuilder<OldEndEdit>& c) { c.Field("m_EndEdit", &OldEndEdit::m_EndEdit).Attr<VE::SerializeField>(); }
    };

    void RegisterClasses(mrt::Assembly& a)
    {
        a.Register<OldField>("InputFieldTest", "OldField");
        a.Register<OldSubmit>("InputFieldTest", "OldSubmit");
        a.Register<OldEndEdit>("InputFieldTest", "OldEndEdit");
    }

    // Only the method name is filled in: the call is a marker to find after the read, not
    // something to invoke.
    void AddStoredCall(const mrt::Ref<VE::Events::VezozEventBase>& event, const char* method)
    {
        const mrt::Ref<VE::Events::PersistentCall> call = mrt::New<VE::Events::PersistentCall>();
        call->m_MethodName = mrt::Str(method);
        event->GetPersistentCalls()->m_Calls->Add(call);
    }
    // Gives "none" for an empty list and also for two or more calls, so a call loaded twice fails
    // the comparison just as a lost one does.
    std::string StoredCall(const mrt::Ref<VE::Events::VezozEventBase>& event)
    {
        const auto& calls = event->GetPersistentCalls()->m_Calls;
        return calls->Count() == 1 ? mrt::ToUtf8((*calls)[0]->m_MethodName) : "none";
    }

    class StoredForm : public InputFieldFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses(&RegisterClasses);
            InputFieldFixture::SetUp();
        }
    };

    TEST_F(StoredForm, AFieldRoundTripsThroughBothReaders)
    {
        const mrt::Ref<Field> source = NewField();
        // The content type also settles the validation and the keyboard type: neither is set here,
        // yet both are expected as EmailAddress after the read.
        source->set_contentType(Field::ContentType::EmailAddress);
        source->set_characterLimit(20);
        source->set_text(mrt::Str("a@b.c"));
        source->set_asteriskChar(u'#');
        source->set_caretBlinkRate(2.5f);
        source->set_caretWidth(3);
        source->set_readOnly(true);
        source->set_customCaretColor(true);
        source->set_caretColor(Color(0.1f, 0.2f, 0.3f, 1.0f));
        source->set_selectionColor(Color(0.4f, 0.5f, 0.6f, 0.7f));
        source->set_shouldHideMobileInput(true);
        AddStoredCall(source->get_onEndEdit(), "Ended");
        const dynamic_array<uint8_t> data = Write(source.Get());

        // Both readers get the same bytes: false takes ReadBinary, true takes ReadWithTreeOf. The
        // trace value tells which pass failed.
        for (bool tree : {false, true})
        {
            SCOPED_TRACE(tree);
            // A new target for each pass, so values left by the first reader cannot satisfy the
            // checks on the second.
            const mrt::Ref<Field> target = NewGameObject("Target")->AddComponent<Field>();
            ASSERT_TRUE(tree ? ReadWithTreeOf(source.Get(), target.Get(), data) : ReadBinary(target.Get(), data));
            EXPECT_EQ(TextOf(target), "a@b.c");
            // Pointers are compared: the reference has to lead to the very text object the source
            // uses, not to an equal one.
            EXPECT_EQ(target->get_textComponent().Get(), source->get_textComponent().Get());
            EXPECT_EQ(target->get_contentType(), Field::ContentType::EmailAddress);
            EXPECT_EQ(target->get_characterValidation(), Field::CharacterValidation::EmailAddress);
            EXPECT_EQ(target->get_keyboardType(), VE::TouchScreenKeyboardType::EmailAddress);
            EXPECT_EQ(target->get_characterLimit(), 20);
            EXPECT_EQ(target->get_asteriskChar(), u'#');
            EXPECT_FLOAT_EQ(target->get_caretBlinkRate(), 2.5f);
            EXPECT_EQ(target->get_caretWidth(), 3);
            EXPECT_TRUE(target->get_readOnly());
            EXPECT_EQ(target->get_caretColor(), Color(0.1f, 0.2f, 0.3f, 1.0f));
            EXPECT_EQ(target->get_selectionColor(), Color(0.4f, 0.5f, 0.6f, 0.7f));
            EXPECT_EQ(StoredCall(target->get_onEndEdit()), "Ended");
        }
    }

    TEST_F(StoredForm, FormerNamesLoadIntoTheirFields)
    {
        const mrt::Ref<OldField> old = NewGameObject("Old")->AddComponent<OldField>();
        old->mValue = mrt::Str("kept");
        old->text = NewText("Label", canvas, Mono());
        old->validation = Field::CharacterValidation::Name;
        old->selectionColor = Color(0.25f, 0.5f, 0.75f, 1.0f);
        // The two calls carry different names so that a mix-up shows: "Submitted" has to arrive in
        // the end-of-edit event and "Changed" in the value-changed one.
        AddStoredCall(old->onSubmit, "Submitted");
        AddStoredCall(old->onValueChange, "Changed");
        const mrt::Ref<Field> target = NewGameObject("Target")->AddComponent<Field>();
        // The bytes follow OldField's layout, not the field's, so the read needs the old object
        // beside the target.
        ASSERT_TRUE(ReadWithTreeOf(old.Get(), target.Get(), Write(old.Get())));
        EXPECT_EQ(TextOf(target), "kept");
        EXPECT_EQ(target->get_textComponent().Get(), old->text.Get());
        EXPECT_EQ(target->get_characterValidation(), Field::CharacterValidation::Name);
        EXPECT_EQ(target->get_selectionColor(), Color(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_EQ(StoredCall(target->get_onEndEdit()), "Submitted");
        EXPECT_EQ(StoredCall(target->get_onValueChanged()), "Changed");

        // The end-of-edit event has three former names: onSubmit above, m_OnSubmit and m_EndEdit
        // here. Each is loaded into its own new field, so a call from an earlier load cannot count
        // for a later one.
        const mrt::Ref<OldSubmit> submit = NewGameObject("Submit")->AddComponent<OldSubmit>();
        AddStoredCall(submit->m_OnSubmit, "Second");
        const mrt::Ref<OldEndEdit> endEdit = NewGameObject("EndEdit")->AddComponent<OldEndEdit>();
        AddStoredCall(endEdit->m_EndEdit, "Third");
        const mrt::Ref<Field> second = NewGameObject("Second")->AddComponent<Field>();
        ASSERT_TRUE(ReadWithTreeOf(submit.Get(), second.Get(), Write(submit.Get())));
        EXPECT_EQ(StoredCall(second->get_onEndEdit()), "Second");
        const mrt::Ref<Field> third = NewGameObject("Third")->AddComponent<Field>();
        ASSERT_TRUE(ReadWithTreeOf(endEdit.Get(), third.Get(), Write(endEdit.Get())));
        EXPECT_EQ(StoredCall(third->get_onEndEdit()), "Third");
    }

    // A stored read replaces the text reference without the setter, so the
    // callbacks the field gave its first text stay there. Once both are
    // destroyed nothing may keep the pair alive.
    TEST_F(StoredForm, AFieldReadOverWhileEnabledIsFreedWithItsText)
    {
        // Declared outside the block that holds the strong references, so they can be asked after
        // those are gone.
        mrt::WeakRef<Field> weakField;
        mrt::WeakRef<VUI::Text> weakText;
        {
            const mrt::Ref<Field> field = NewField();
            const mrt::Ref<VUI::Text> text = field->get_textComponent();
            // This field never gets a text, so reading its form over the first one leaves that
            // field's text reference null.
            const mrt::Ref<Field> blank = NewGameObject("Blank")->AddComponent<Field>();
            ASSERT_TRUE(ReadBinary(field.Get(), Write(blank.Get())));
            EXPECT_FALSE(field->get_textComponent());
            // The same text goes through the setter a second time, while the callbacks from
            // NewField are still on it.
            field->set_textComponent(text);
            field->ForceLabelUpdate();
            (void)field->get_preferredWidth();
            weakField = field;
            weakText = text;
            // The text is a child of this object and is destroyed with it.
            DestroyNow(field->get_gameObject());
        }
        // The block's own references have ended by now, so whatever still holds the field or the
        // text is a leak.
        PumpFrame();
        EXPECT_FALSE(weakField.IsAlive());
        EXPECT_FALSE(weakText.IsAlive());
    }
}
