/*
 * Exercises small scene helpers against a test world: component-wise transform setters, vector
 * JSON converters, a scaler that fits objects to the screen width, and a switcher between
 * edit-time and play-time objects. Most tests build game objects, call the helper and read the
 * transforms or active flags back. The scaler and switcher tests also change static state, a
 * native entry point and an editor flag, which they put back at the end. Components that act on
 * activation are configured on an inactive object first.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/JsonSerializer/JsonTokens.h"
#include "Platform/ManagedRuntime/Box.h"
#include "game/plugin-helpers/PluginHelperClasses.h"
#include "game/plugin-helpers/SceneComponents.h"
#include "game/plugin-helpers/TransformComponentExtensions.h"
#include "game/plugin-helpers/VectorJsonConverters.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace HelperComponentsTestsFile
{
    namespace VE = VezozEngine;
    using namespace Game::PluginHelpers;
    using Extensions = TransformComponentExtensions;

    // The game's test programs register its classes, these among them.
    using HelperComponents = UiTest::UiTestWorld;

    void ExpectVector(const VE::Vector3& v, float x, float y, float z)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
    }

    TEST_F(HelperComponents, ComponentSettersReplaceOnlyTheGivenComponents)
    {
        mrt::Ref<VE::Transform> t = NewGameObject("Mover")->get_transform();
        t->set_localPosition(VE::Vector3(1, 2, 3));
        // An empty argument means that the component isn't given, so x and z keep 1 and 3. The
        // setter returns the transform it was handed, which allows calls to be chained.
        EXPECT_EQ(Extensions::SetLocalPositionComponents(t, {}, 7.0f).Get(), t.Get());
        ExpectVector(t->get_localPosition(), 1, 7, 3);
        Extensions::SetLocalPositionComponents(t);
        ExpectVector(t->get_localPosition(), 1, 7, 3);
        // The object has no parent, so world and local position agree and the 7 set locally is
        // still the world y.
        Extensions::SetPositionComponents(t, 4.0f, {}, 5.0f);
        ExpectVector(t->get_position(), 4, 7, 5);
        Extensions::SetLocalScaleComponents(t, {}, {}, 2.0f);
        ExpectVector(t->get_localScale(), 1, 1, 2);
        Extensions::SetLocalEulerAnglesComponents(t, {}, 90.0f);
        // Angles get an absolute tolerance, wider than the few last-place units that
        // EXPECT_FLOAT_EQ would accept.
        EXPECT_NEAR(t->get_localEulerAngles().y, 90.0f, 1e-3f);
        Extensions::SetEulerAnglesComponents(t, {}, {}, 45.0f);
        EXPECT_NEAR(t->get_eulerAngles().z, 45.0f, 1e-3f);
        EXPECT_NEAR(t->get_eulerAngles().y, 90.0f, 1e-3f);

        const VE::Vector4 v = Extensions::WithComponents(VE::Vector4(1, 2, 3, 4), {}, 9.0f, {}, 8.0f);
        EXPECT_EQ(v.x, 1);
        EXPECT_EQ(v.y, 9);
        EXPECT_EQ(v.z, 3);
        EXPECT_EQ(v.w, 8);
        const VE::Vector2 w = Extensions::WithComponents(VE::Vector2(1, 2), 5.0f);
        EXPECT_EQ(w.x, 5);
        EXPECT_EQ(w.y, 2);

        EXPECT_THROW(Extensions::SetLocalPositionComponents(nullptr, 1.0f), mrt::NullReferenceException::Throwable);
        // The lossy scale setter has its own path with its own null check, so it is tested apart
        // from the others.
        EXPECT_THROW(Extensions::SetLossyScaleComponents(nullptr, 1.0f), mrt::NullReferenceException::Throwable);
    }

    TEST_F(HelperComponents, LossyScaleDividesByTheParentsScale)
    {
        mrt::Ref<VE::Transform> parent = NewGameObject("Parent")->get_transform();
        mrt::Ref<VE::Transform> child = NewGameObject("Child")->get_transform();
        child->SetParent(parent, false);
        parent->set_localScale(VE::Vector3(2, 2, 2));
        child->set_localScale(VE::Vector3(3, 3, 3));
        // The child's world scale is 2 * 3 = 6 on each axis. Only x is given, so the target is (1,
        // 6, 6), and dividing by the parent's 2 gives the local scale (0.5, 3, 3).
        Extensions::SetLossyScaleComponents(child, 1.0f);
        ExpectVector(child->get_localScale(), 0.5f, 3, 3);
        ExpectVector(child->get_lossyScale(), 1, 6, 6);

        // A flat parent: what float division gives, and no exception.
        parent->set_localScale(VE::Vector3(0, 2, 2));
        // The target x of 1 is divided by the parent's 0, which float arithmetic turns into
        // infinity.
        Extensions::SetLossyScaleComponents(child, 1.0f);
        EXPECT_FALSE(std::isfinite(child->get_localScale().x));
    }

    std::string Written(const mrt::Ref<jsonser::JsonConverter>& converter, const mrt::Ref<mrt::Object>& value)
    {
        // The converter is handed over for this one call, so the text depends on it and not on
        // registered settings.
        return jsonser::JsonConvert::SerializeObjectText(value, {converter});
    }

    TEST_F(HelperComponents, VectorConvertersWriteTheirComponentsAndNeverRead)
    {
        // The comparison is on the whole text, so it also fixes the order of the members, with w
        // ahead of x, and the trailing .0 on whole numbers.
        EXPECT_EQ(Written(mrt::New<Vector4JsonConverter>(), mrt::BoxValue(VE::Vector4(1, 2, 3, 4))), "{\"w\":4.0,\"x\":1.0,\"y\":2.0,\"z\":3.0}");
        EXPECT_EQ(Written(mrt::New<Vector3JsonConverter>(), mrt::BoxValue(VE::Vector3(1, 2.5f, -3))), "{\"x\":1.0,\"y\":2.5,\"z\":-3.0}");
        // 0.1f has to be written as a float: widened to double first, it would read 0.10000000149.
        EXPECT_EQ(Written(mrt::New<Vector2JsonConverter>(), mrt::BoxValue(VE::Vector2(0.1f, 2))), "{\"x\":0.1,\"y\":2.0}");

        // Both arrays run from Vector2 to Vector4 in the same order, so a converter should accept
        // a type exactly when the indices match.
        mrt::ClassInfo* types[] = {mrt::TypeOf<VE::Vector2>::Get(), mrt::TypeOf<VE::Vector3>::Get(), mrt::TypeOf<VE::Vector4>::Get()};
        mrt::Ref<jsonser::JsonConverter> converters[] = {mrt::New<Vector2JsonConverter>(), mrt::New<Vector3JsonConverter>(),
                                                         mrt::New<Vector4JsonConverter>()};
        for (int c = 0; c < 3; ++c)
        {
            for (int t = 0; t < 3; ++t)
                EXPECT_EQ(converters[c]->CanConvert(types[t]), c == t) << c << " " << t;
            EXPECT_FALSE(converters[c]->CanRead());
        }
        // Reading is refused before the reader is looked at.
        const jsonser::JsonToken value = jsonser::JsonToken::parse("{\"x\":1.0,\"y\":2.0}");
        jsonser::JsonReader reader(value);
        jsonser::JsonSerializer serializer;
        EXPECT_THROW(converters[0]->ReadJson(reader, types[0], nullptr, serializer), mrt::NotImplementedException::Throwable);
    }

    // The object's screen rectangle as a test gives it.
    nativeservices::ScreenRect s_Rect;
    // Ignores the object, so every scaler sees the same rectangle however it is scaled. The entry
    // point is a plain function pointer, which is why the rectangle sits in a variable outside the
    // test.
    nativeservices::ScreenRect FakeRect(void*) { return s_Rect; }

    TEST_F(HelperComponents, TheScalerTakesItsShareOfTheScreenWidth)
    {
        nativeservices::RegisterTypedEntryPoint<nativeservices::ScreenRectFunction>(nativeservices::kScreenRectEntryPoint, &FakeRect);
        // The share isn't set on any scaler below, so the 10 here has to match the component's
        // default percentage.
        const float wanted = 10.0f * static_cast<float>(VE::Screen::get_width()) / 100.0f;
        struct Case
        {
            float width;
            bool onlyShrink;
            float factor;
        };
        // The factor is the wanted width over the actual one: twice as wide gives 0.5, a quarter
        // gives 4. With onlyShrink a factor above 1 is held at 1, and a width of zero or less
        // leaves the scale alone.
        const Case cases[] = {
            {wanted * 2, false, 0.5f}, {wanted / 4, true, 1.0f}, {wanted / 4, false, 4.0f}, {0.0f, false, 1.0f}, {-5.0f, false, 1.0f},
        };
        for (const Case& c : cases)
        {
            s_Rect = {0, 0, c.width, 10};
            mrt::Ref<ScreenWidthScaler> scaler = NewGameObject("Scaled")->AddComponent<ScreenWidthScaler>();
            scaler->onlyShrink = c.onlyShrink;
            // Starting from 2 instead of 1 shows that Apply multiplies the existing scale and
            // doesn't replace it.
            scaler->get_transform()->set_localScale(VE::Vector3(2, 2, 2));
            scaler->Apply();
            ExpectVector(scaler->get_transform()->get_localScale(), 2 * c.factor, 2 * c.factor, 2 * c.factor);
        }

        // Once: the rule at start, not on later updates.
        s_Rect = {0, 0, wanted * 2, 10};
        mrt::Ref<ScreenWidthScaler> once = NewGameObject("Once")->AddComponent<ScreenWidthScaler>();
        once->once = true;
        mrt::Ref<ScreenWidthScaler> always = NewGameObject("Always")->AddComponent<ScreenWidthScaler>();
        // The first frame runs start and one update, the second another update. The rectangle
        // stays twice too wide, so the repeating scaler halves three times: 0.5^3 = 0.125.
        Frame();
        Frame();
        EXPECT_FLOAT_EQ(once->get_transform()->get_localScale().x, 0.5f);
        EXPECT_FLOAT_EQ(always->get_transform()->get_localScale().x, 0.125f) << "start and two updates";
        // The entry point is shared by the whole process, so the regular function goes back in for
        // the tests that follow.
        nativeservices::RegisterTypedEntryPoint<nativeservices::ScreenRectFunction>(nativeservices::kScreenRectEntryPoint, &ScreenRectOfObject);
    }

    TEST_F(HelperComponents, ASwitcherInThePlayerSwitchesAndRemovesItself)
    {
        mrt::Ref<VE::GameObject> editObject = NewGameObject("Edit");
        mrt::Ref<VE::GameObject> playObject = NewGameObject("Play");
        playObject->SetActive(false);
        mrt::Ref<VE::GameObject> host = NewGameObject("Switcher");
        // Deactivated before the component is added, so that the switcher doesn't act until its
        // lists are filled; SetActive(true) below sets it off.
        host->SetActive(false);
        mrt::Ref<PlayModeObjectSwitcher> switcher = host->AddComponent<PlayModeObjectSwitcher>();
        switcher->editTime->Add(editObject);
        switcher->playTime->Add(playObject);
        host->SetActive(true);
        EXPECT_FALSE(editObject->get_activeSelf());
        EXPECT_TRUE(playObject->get_activeSelf());
        EXPECT_FALSE(VE::Object::op_Implicit(host)) << "its own object is gone";
        EXPECT_EQ(PlayModeObjectSwitcher::Registry()->Count(), 0);
    }

    TEST_F(HelperComponents, SwitcherTablesMergeAndLoad)
    {
        mrt::Ref<VE::GameObject> a = NewGameObject("A"), b = NewGameObject("B"), c = NewGameObject("C");
        mrt::Ref<PlayModeObjectSwitcher> mine = mrt::New<PlayModeObjectSwitcher>();
        mrt::Ref<PlayModeObjectSwitcher> theirs = mrt::New<PlayModeObjectSwitcher>();
        mine->editTime->Add(a);
        mine->keys->Add(a);
        mine->values->Add(VE::Vector4(1, 1, 1, 1));
        // Builds the lookup table from the parallel lists of keys and values, so that the merge
        // has a's value 1 to protect.
        mine->LoadTable();
        theirs->editTime->Add(b);
        theirs->editTime->Add(a);
        theirs->playTime->Add(c);
        theirs->keys->Add(c);
        theirs->values->Add(VE::Vector4(3, 3, 3, 3));
        theirs->keys->Add(a);
        theirs->values->Add(VE::Vector4(9, 9, 9, 9));
        // Merging appends what is missing: editTime goes from A to A, B. Key C arrives with its 3,
        // while the 9 offered for A is dropped.
        mine->MergeFrom(theirs);
        ASSERT_EQ(mine->editTime->Count(), 2);
        EXPECT_EQ((*mine->editTime)[1].Get(), b.Get()) << "only the missing one is added";
        ASSERT_EQ(mine->playTime->Count(), 1);
        ASSERT_EQ(mine->keys->Count(), 2);
        EXPECT_EQ((*mine->keys)[1].Get(), c.Get());
        EXPECT_EQ(mine->table->Get(a).x, 1) << "a present key keeps its value";
        EXPECT_EQ(mine->table->Get(c).x, 3);

        // Storing replaces the lists with the table's contents; appending would leave four keys
        // instead of two.
        mine->StoreTable();
        EXPECT_EQ(mine->keys->Count(), 2);
        // The lists can hold a key twice but the table can't, so loading refuses the second A with
        // an exception.
        mine->keys->Add(a);
        mine->values->Add(VE::Vector4(5, 5, 5, 5));
        EXPECT_THROW(mine->LoadTable(), mrt::ArgumentException::Throwable);
    }

    TEST_F(HelperComponents, TheEditorsRestoreShowsThePlayObjectsAndClearsTheEditLock)
    {
        // Has to be set before the host is activated, because that is when the switcher chooses
        // between its editor and player behaviour.
        PlayModeObjectSwitcher::s_RunsInEditor = true;
        mrt::Ref<VE::GameObject> editObject = NewGameObject("Edit");
        mrt::Ref<VE::GameObject> playObject = NewGameObject("Play");
        mrt::Ref<VE::GameObject> locked = NewGameObject("Locked");
        // The value is 9; Restore must take away the 8 and keep the 1, so unrelated flags survive.
        locked->set_hideFlags(static_cast<VE::HideFlags>(8 | 1));
        mrt::Ref<VE::GameObject> host = NewGameObject("Switcher");
        host->SetActive(false);
        mrt::Ref<PlayModeObjectSwitcher> switcher = host->AddComponent<PlayModeObjectSwitcher>();
        switcher->editTime->Add(editObject);
        switcher->playTime->Add(playObject);
        switcher->editable->Add(locked);
        host->SetActive(true);
        EXPECT_TRUE(VE::Object::op_Implicit(host)) << "the editor keeps the switcher";
        EXPECT_EQ(PlayModeObjectSwitcher::Registry()->Count(), 1);
        EXPECT_TRUE(editObject->get_activeSelf()) << "edited, not playing";
        // The play object was created active, so it was the switcher's activation that hid it.
        EXPECT_FALSE(playObject->get_activeSelf());
        switcher->Restore();
        // A static flag: left on, it would make later switchers behave as in the editor.
        PlayModeObjectSwitcher::s_RunsInEditor = false;
        EXPECT_FALSE(editObject->get_activeSelf());
        EXPECT_TRUE(playObject->get_activeSelf());
        EXPECT_EQ(static_cast<int32_t>(locked->get_hideFlags()), 1);
        EXPECT_EQ(PlayModeObjectSwitcher::Registry()->Count(), 0);
    }
}
