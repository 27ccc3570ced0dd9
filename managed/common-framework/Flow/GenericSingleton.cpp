/*
 * Runs the application root: language and text upkeep, the wiring of UI elements into states,
 * screenshots and delayed calls. Awake applies the language and then activates the UI root's
 * children. The concrete root fills States before Setup, which wires the elements and creates the
 * machine that ChangeState needs. Texts reach registeredTexts through two events subscribed in
 * ApplyLanguage, and a language change rewrites them from there.
 */
#include "managed/common-framework/Flow/GenericSingleton.h"

#include <map>

#include "Platform/ManagedRuntime/DateTime.h"

#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/DelayedInvocation.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/common-framework/Localization/LocalizedTextBase.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/ScreenCapture/ScreenCapture.h"
#include "managed/engine/Scripting/Resources.h"

namespace TallowinCommonCore
{
    namespace
    {
        // 100-nanosecond intervals from 0001-01-01 to 1601-01-01.
        constexpr int64_t kFileTimeEpochTicks = 504911232000000000;
    }

    // Keeps one logger per class for the life of the program. Callers may hold on to the
    // reference, as ClassLogger does in a static, because entries are never erased or replaced.
    Logger& LoggerForType(mrt::ClassInfo* owner)
    {
        static std::map<mrt::ClassInfo*, mrt::Ref<Logger>> s_Loggers;
        // Indexing inserts an empty reference for a new owner, which the next test detects and
        // fills.
        mrt::Ref<Logger>& logger = s_Loggers[owner];
        if (!logger)
            logger = mrt::New<Logger>(owner->GetTypeObject());
        return *logger;
    }

    // The lists and the dictionary exist from here on, but LanguageCode stays null until Awake and
    // StateMachine until Setup succeeds.
    GenericSingletonCore::GenericSingletonCore()
        : uiCameraName(mrt::Str(u"UICamera")), uiRootName(mrt::Str(u"UIRoot")), productName(mrt::Str(u"Tallowin")),
          buildLabel(mrt::Str(u"release")), serverName(mrt::Str(u"live")), screenshotFolder(mrt::String::Empty()),
          defaultTransition(mrt::Str(u"Fade")), supportedLanguages(mrt::New<mrt::List<VezozEngine::SystemLanguage>>()),
          editorLanguageCode(mrt::Str(kDefaultLanguageCode)), specialFontLanguages(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          registeredTexts(mrt::New<mrt::Dictionary<mrt::Ref<LocalizedTextBase>, mrt::Ref<mrt::String>>>()),
          States(mrt::New<StateList>()), Elements(mrt::New<mrt::List<mrt::Ref<CommonUIElement>>>())
    {
    }

    void GenericSingletonCore::Awake()
    {
        ClassLogger().LogCategory8(mrt::Str(u"Application root awake."));
        if (VezozEngine::Application::get_isEditor())
        {
            LanguageCode = editorLanguageCode;
            SetLanguage(LanguageCode);
        }
        else
        {
            LanguageCode = mrt::Str(kDeviceLanguageCode);
            // This branch bypasses the virtual SetLanguage, so a root's override of it takes no
            // part in the wake-up outside the editor.
            ApplyLanguage(kEnglish);
        }
        // Comes after the language, so a text that raises TextRegistered while being activated
        // finds the handler subscribed and the language chosen.
        ActivateUIRootChildren();
    }

    void GenericSingletonCore::ActivateUIRootChildren()
    {
        mrt::Ref<VezozEngine::GameObject> root = VezozEngine::GameObject::Find(uiRootName);
        if (VezozEngine::Object::op_Equality(root, nullptr))
            return;
        mrt::Ref<VezozEngine::Transform::Enumerator> children = root->get_transform()->GetEnumerator();
        while (children->MoveNext())
        {
            mrt::Ref<VezozEngine::GameObject> child = mrt::Cast<VezozEngine::Transform>(children->get_Current())->get_gameObject();
            if (child->get_activeInHierarchy())
                continue;
            ClassLogger().Log(mrt::Format(u"Activating '{0}' under the UI root.", child->get_name()));
            child->SetActive(true);
        }
    }

    // Call it once the states and their required types are added, since both are read here. Types
    // added later are not wired.
    void GenericSingletonCore::Setup()
    {
        WireStateElements();
        for (const mrt::Ref<AppState>& state : *States)
        {
            int32_t count = 0;
            // The count includes the state itself, so 1 means a unique name. Two states called
            // "Menu" each count 2 and log one error apiece; the error alone does not stop the
            // set-up.
            for (const mrt::Ref<AppState>& other : *States)
                count += mrt::String::Equals(other->get_Name(), state->get_Name()) ? 1 : 0;
            if (count >= 2)
                ClassLogger().Error(mrt::String::Concat(mrt::Str(u"Two or more states share the name "), state->get_Name()));
        }
        ClassLogger().LogCategory8(mrt::String::Concat(mrt::Str(u"Starting the state machine with "), get_StartStateName()));
        StateMachine = AppStateMachine::Create(mrt::Str(kStateMachineName), States, get_StartStateName(), get_KeepStateMachine());
        // Create has reported a refused list; there is no machine to set up.
        if (!StateMachine)
            return;
        StateMachine->set_DefaultTransition(defaultTransition);
    }

    // Elements is rebuilt on each call, whereas found elements are appended to the lists the
    // states already hold.
    void GenericSingletonCore::WireStateElements()
    {
        Elements = mrt::New<mrt::List<mrt::Ref<CommonUIElement>>>();
        // The loop's init part keeps the returned list alive. Dereferencing the temporary directly
        // in the range could release it before the first pass.
        for (const auto items = VezozEngine::Resources::FindObjectsOfTypeAll<CommonUIElement>(); const mrt::Ref<CommonUIElement>& element : *items)
            Elements->Add(element);
        for (const mrt::Ref<AppState>& state : *States)
            for (const auto types = state->get_RequiredElementTypes(); const mrt::Ref<mrt::Type>& type : *types)
            {
                mrt::Ref<CommonUIElement> found = FindElementOfExactType(type->GetClassInfo());
                if (VezozEngine::Object::op_Inequality(found, nullptr))
                    state->get_Elements()->Add(found);
                else
                    ClassLogger().Error(mrt::Format(u"No element of type {0} for state '{1}'.", type, state->get_Name()));
            }
    }

    mrt::Ref<CommonUIElement> GenericSingletonCore::FindElementOfExactType(mrt::ClassInfo* type) const
    {
        // Compares class identity, not inheritance: a request for a base panel type does not find
        // an element of a derived type. If several match, the first in the list wins.
        for (const mrt::Ref<CommonUIElement>& element : *Elements)
            if (element && element->GetClass() == type)
                return element;
        return nullptr;
    }

    void GenericSingletonCore::Update()
    {
        if (!screenshotEnabled || !VezozEngine::Input::GetKeyDown(static_cast<VezozEngine::KeyCode>(screenshotKey)))
            return;
        const mrt::Ref<mrt::String> folder =
            mrt::String::IsNullOrEmpty(screenshotFolder) ? VezozEngine::Application::get_persistentDataPath() : screenshotFolder;
        // Turns ticks counted from year 1 into ticks counted from 1601. A tick is 100 nanoseconds,
        // so two shots taken one second apart differ by 10,000,000 in their file names.
        const int64_t fileTime = mrt::DateTime::get_UtcNow().get_Ticks() - kFileTimeEpochTicks;
        VezozEngine::ScreenCapture::CaptureScreenshot(mrt::Format(u"{0}/Screenshot_{1}.png", folder, fileTime), screenshotSuperSize);
    }

    void GenericSingletonCore::SetLanguage(const mrt::Ref<mrt::String>& code)
    {
        ClassLogger().LogCategory8(mrt::String::Concat(mrt::Str(u"Setting the language "), code));
        // The lookup below takes the first two characters, so anything shorter, or null, falls
        // back to English.
        if (!code || code->Length() < 2)
        {
            ClassLogger().ErrorCategory8(mrt::String::Concat(mrt::Str(u"Unusable language code: "), code));
            LanguageCode = mrt::Str(kDefaultLanguageCode);
            ApplyLanguage(kEnglish);
            return;
        }
        // The full code is kept in lower case while only its first two letters choose the
        // language: "PT-br" is stored as "pt-br" and looked up as "pt".
        LanguageCode = code->ToLowerInvariant();
        ApplyLanguage(LanguageCodes::GetLanguage(LanguageCode->Substring(0, 2)));
    }

    // Does not touch LanguageCode; both callers set it beforehand, because RegisterText decides on
    // the special font by that code.
    void GenericSingletonCore::ApplyLanguage(VezozEngine::SystemLanguage language)
    {
        Localization::set_SupportedLanguages(supportedLanguages);
        Localization::SetLanguage(language);
        LocalizedTextBase::set_IsRightToLeft(LanguageCodes::IsRightToLeft(language));
        // Removed first, so that each stays subscribed exactly once.
        using Registered = decltype(LocalizedTextBase::TextRegistered)::Handler;
        using Released = decltype(LocalizedTextBase::TextReleased)::Handler;
        const mrt::Ref<GenericSingletonCore> self = mrt::RefTo(this);
        // Each Create builds a new delegate, so the removal relies on an equal target and method
        // rather than on the same delegate object.
        LocalizedTextBase::TextRegistered -= Registered::Create(self, &GenericSingletonCore::RegisterText);
        LocalizedTextBase::TextRegistered += Registered::Create(self, &GenericSingletonCore::RegisterText);
        LocalizedTextBase::TextReleased -= Released::Create(self, &GenericSingletonCore::UnregisterText);
        LocalizedTextBase::TextReleased += Released::Create(self, &GenericSingletonCore::UnregisterText);
        // Texts registered earlier raise no new event, so they are rewritten here, after the
        // language and direction are in place.
        RefreshTexts();
    }

    void GenericSingletonCore::RegisterText(mrt::Ref<LocalizedTextBase> component, mrt::Ref<mrt::String> key, mrt::Ref<mrt::String> note)
    {
        // Set lets a component register again with another key; the later key then serves every
        // refresh.
        registeredTexts->Set(component, key);
        if (get_UsesSpecialFont())
        {
            // A missing font only logs a warning, and the text is still set below.
            if (VezozEngine::Object::op_Inequality(specialFont, nullptr))
                component->SetFont(specialFont);
            else
                ClassLogger().Warning(mrt::Str(u"The language needs its special font, which is not set."));
        }
        // The present text and the note go along with the key here, while RefreshTexts looks up by
        // key alone.
        component->SetText(Localization::Get(key, component->GetText(), note));
    }

    void GenericSingletonCore::UnregisterText(mrt::Ref<LocalizedTextBase> component)
    {
        if (VezozEngine::Object::op_Inequality(component, nullptr))
            registeredTexts->Remove(component);
    }

    void GenericSingletonCore::RefreshTexts()
    {
        for (const mrt::Ref<LocalizedTextBase>& component : registeredTexts->Keys())
            component->SetText(Localization::Get(registeredTexts->Get(component)));
    }

    bool GenericSingletonCore::get_UsesSpecialFont() const
    {
        // Compares the whole stored code, so after SetLanguage an entry must be in lower case and
        // include any region: "zh" does not cover "zh-tw".
        return specialFontLanguages && specialFontLanguages->Contains(LanguageCode);
    }

    void GenericSingletonCore::AddState(const mrt::Ref<AppState>& state, const mrt::Ref<TypeList>& elementTypes)
    {
        // A null list is accepted and leaves the state's own required types as they are.
        if (elementTypes)
            for (const mrt::Ref<mrt::Type>& type : *elementTypes)
                state->get_RequiredElementTypes()->Add(type);
        States->Add(state);
    }

    // Reaches only the states already in the list. With A and B added before the call and C after
    // it, C does not get the type.
    void GenericSingletonCore::AddElementTypeToAllStates(const mrt::Ref<mrt::Type>& type)
    {
        for (const mrt::Ref<AppState>& state : *States)
            state->get_RequiredElementTypes()->Add(type);
    }

    void GenericSingletonCore::AddElementType(const mrt::Ref<AppState>& state, const mrt::Ref<mrt::Type>& type)
    {
        state->get_RequiredElementTypes()->Add(type);
    }

    // Throws a null reference error until Setup has created a machine, which includes the case of
    // a refused state list.
    void GenericSingletonCore::ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data)
    {
        if (!StateMachine)
            mrt::ThrowNullReference();
        StateMachine->ChangeState(name, data);
    }

    // Coroutines run on the registered root rather than on this object. There is no root until a
    // concrete root's Awake has stored it, and a waiting call made earlier throws.
    mrt::Ref<VezozEngine::MonoBehaviour> GenericSingletonCore::RequireRoot() const
    {
        mrt::Ref<VezozEngine::MonoBehaviour> root = RootInstance();
        if (!root)
            mrt::ThrowNullReference();
        return root;
    }

    void GenericSingletonCore::InvokeAfterFrames(const mrt::Ref<mrt::Action<>>& action, int32_t frames)
    {
        // Zero runs the action inside this call and needs no root. Any other count, negative ones
        // included, goes through the iterator.
        if (frames == 0)
        {
            CommonUtils::SafeInvoke(action);
            return;
        }
        RequireRoot()->StartCoroutine(mrt::Ref<mrt::IEnumerator>(mrt::New<FramesIterator>(frames, action)));
    }

    void GenericSingletonCore::InvokeDelayed(const mrt::Ref<mrt::Action<>>& action, float seconds)
    {
        // Zero, negative and NaN all fail this test, so the action then runs before the method
        // returns.
        if (seconds > 0.0f)
            RequireRoot()->StartCoroutine(mrt::Ref<mrt::IEnumerator>(mrt::New<ScaledDelayIterator>(seconds, action)));
        else
            CommonUtils::SafeInvoke(action);
    }

    void GenericSingletonCore::InvokeDelayedRealtime(const mrt::Ref<mrt::Action<>>& action, float seconds)
    {
        if (seconds > 0.0f)
            RequireRoot()->StartCoroutine(mrt::Ref<mrt::IEnumerator>(mrt::New<RealDelayIterator>(seconds, action)));
        else
            CommonUtils::SafeInvoke(action);
    }

    // Always starts a coroutine, so it needs the root even when the condition already holds. The
    // interval is in real seconds.
    void GenericSingletonCore::InvokeWhen(const mrt::Ref<mrt::Action<>>& action, const mrt::Ref<Condition>& condition, float pollInterval)
    {
        RequireRoot()->StartCoroutine(mrt::Ref<mrt::IEnumerator>(mrt::New<ConditionIterator>(pollInterval, condition, action)));
    }

    void GenericSingletonCore::Bind(mrt::ClassBuilder<GenericSingletonCore>& c)
    {
        c.Field("uiCameraName", &GenericSingletonCore::uiCameraName);
        c.Field("uiRootName", &GenericSingletonCore::uiRootName);
        c.Field("productName", &GenericSingletonCore::productName);
        c.Field("buildLabel", &GenericSingletonCore::buildLabel);
        c.Field("serverName", &GenericSingletonCore::serverName);
        c.Field("screenshotEnabled", &GenericSingletonCore::screenshotEnabled);
        c.Field("screenshotKey", &GenericSingletonCore::screenshotKey);
        c.Field("screenshotSuperSize", &GenericSingletonCore::screenshotSuperSize);
        c.Field("screenshotFolder", &GenericSingletonCore::screenshotFolder);
        c.Field("defaultTransition", &GenericSingletonCore::defaultTransition);
        c.Field("editorLanguageCode", &GenericSingletonCore::editorLanguageCode);
        // Awake and Update are virtual, so a call through these pointers reaches the most derived
        // override. That is how GenericSingleton's Awake stores the instance before the shared
        // part runs.
        c.Method("Awake", &GenericSingletonCore::Awake);
        c.Method("Update", &GenericSingletonCore::Update);
        c.Method("OnApplicationQuit", &GenericSingletonCore::OnApplicationQuit);
    }
}
