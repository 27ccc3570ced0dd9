#pragma once

// The generic base of the application's root behaviour. One root lives in
// the first scene; at its wake-up it becomes GenericSingleton<T>::Instance
// (the instance is taken from the scene, never created on first use), applies
// the language and shows the panels left inactive under the UI root. The
// concrete root then registers its states and the element types each needs
// and calls Setup, which wires the scene's elements into the states by exact
// type and creates the state machine. The root also runs the delayed
// invocation helpers as its own coroutines.
//
// The part that does not depend on T lives in GenericSingletonCore. A root
// class registers through RegisterRootClass<T>, which registers the closed
// base first:
//     RegisterRootClass<AppRoot>(assembly, "Game", "AppRoot");

#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/engine/Application/SystemLanguage.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
    class LocalizedTextBase;

    using Condition = mrt::Delegate<bool()>;

    class GenericSingletonCore : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(GenericSingletonCore, VezozEngine::MonoBehaviour)
    public:
        using StateList = mrt::List<mrt::Ref<AppState>>;
        using TypeList = mrt::List<mrt::Ref<mrt::Type>>;

        GenericSingletonCore();

        // The five text settings of the build; the second names the UI root.
        mrt::Ref<mrt::String> uiCameraName;
        mrt::Ref<mrt::String> uiRootName;
        mrt::Ref<mrt::String> productName;
        mrt::Ref<mrt::String> buildLabel;
        mrt::Ref<mrt::String> serverName;
        bool screenshotEnabled = true;
        int32_t screenshotKey = 290;
        int32_t screenshotSuperSize = 1;
        mrt::Ref<mrt::String> screenshotFolder;
        mrt::Ref<mrt::String> defaultTransition;
        mrt::Ref<AppStateMachine> StateMachine;
        mrt::Ref<mrt::List<VezozEngine::SystemLanguage>> supportedLanguages;
        mrt::Ref<mrt::String> LanguageCode;
        mrt::Ref<mrt::String> editorLanguageCode;
        mrt::Ref<VezozEngine::Font> specialFont;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> specialFontLanguages;
        mrt::Ref<mrt::Dictionary<mrt::Ref<LocalizedTextBase>, mrt::Ref<mrt::String>>> registeredTexts;
        mrt::Ref<StateList> States;
        mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>> Elements;

        mrt::Ref<mrt::String> get_UICameraName() const { return uiCameraName; }
        mrt::Ref<mrt::String> get_ProductName() const { return productName; }
        mrt::Ref<mrt::String> get_BuildLabel() const { return buildLabel; }
        mrt::Ref<mrt::String> get_ServerName() const { return serverName; }
        mrt::Ref<AppStateMachine> get_StateMachine() const { return StateMachine; }
        void set_StateMachine(const mrt::Ref<AppStateMachine>& value) { StateMachine = value; }
        mrt::Ref<mrt::String> get_LanguageCode() const { return LanguageCode; }
        void set_LanguageCode(const mrt::Ref<mrt::String>& value) { LanguageCode = value; }
        mrt::Ref<StateList> get_States() const { return States; }
        void set_States(const mrt::Ref<StateList>& value) { States = value; }
        mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>> get_Elements() const { return Elements; }
        void set_Elements(const mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>>& value) { Elements = value; }

        // The name of the first state.
        virtual mrt::Ref<mrt::String> get_StartStateName() = 0;
        virtual bool get_KeepStateMachine() { return false; }

        virtual void Awake();
        virtual void Setup();
        virtual void Update();
        virtual void SetLanguage(const mrt::Ref<mrt::String>& code);
        void ApplyLanguage(VezozEngine::SystemLanguage language);
        bool get_UsesSpecialFont() const;
        void RegisterText(mrt::Ref<LocalizedTextBase> component, mrt::Ref<mrt::String> key, mrt::Ref<mrt::String> note);
        void UnregisterText(mrt::Ref<LocalizedTextBase> component);
        void RefreshTexts();

        void AddState(const mrt::Ref<AppState>& state, const mrt::Ref<TypeList>& elementTypes);
        void AddElementTypeToAllStates(const mrt::Ref<mrt::Type>& type);
        static void AddElementType(const mrt::Ref<AppState>& state, const mrt::Ref<mrt::Type>& type);
        // The first element whose run-time type is exactly T; null otherwise.
        template<class E>
        mrt::Ref<E> GetElement()
        {
            return mrt::As<E>(FindElementOfExactType(mrt::TypeOf<E>::Get()));
        }
        mrt::Ref<CommonUIElement> FindElementOfExactType(mrt::ClassInfo* type) const;
        void ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data);

        // The delayed invocation helpers, run on the root instance.
        void InvokeAfterFrames(const mrt::Ref<mrt::Action<>>& action, int32_t frames);
        void InvokeDelayed(const mrt::Ref<mrt::Action<>>& action, float seconds);
        void InvokeDelayedRealtime(const mrt::Ref<mrt::Action<>>& action, float seconds);
        void InvokeWhen(const mrt::Ref<mrt::Action<>>& action, const mrt::Ref<Condition>& condition, float pollInterval);

        static void Bind(mrt::ClassBuilder<GenericSingletonCore>& c);

        // The machine's object name and the default texts of the settings.
        static constexpr std::u16string_view kStateMachineName = u"AppStates";
        static constexpr std::u16string_view kDefaultLanguageCode = u"en";
        static constexpr std::u16string_view kDeviceLanguageCode = u"en";
        static constexpr VezozEngine::SystemLanguage kEnglish = VezozEngine::SystemLanguage::English;

    protected:
        // The root instance of the concrete class (GenericSingleton<T>::Instance).
        virtual mrt::Ref<VezozEngine::MonoBehaviour> RootInstance() const = 0;
        // The class's own channel, one per concrete root type.
        virtual Logger& ClassLogger() const = 0;
        virtual void MarkQuitting() = 0;

        void WireStateElements();
        void ActivateUIRootChildren();

    private:
        void OnApplicationQuit() { MarkQuitting(); }
        mrt::Ref<VezozEngine::MonoBehaviour> RequireRoot() const;
    };

    template<class T>
    class GenericSingleton : public GenericSingletonCore
    {
        MRT_CLASS(GenericSingleton, GenericSingletonCore)
    public:
        static mrt::Ref<T> get_Instance() { return s_Instance; }
        static bool get_IsQuitting() { return s_IsQuitting; }

        void Awake() override
        {
            s_Instance = mrt::Cast<T>(mrt::Ref<mrt::Object>(this));
            GenericSingletonCore::Awake();
        }

    protected:
        mrt::Ref<VezozEngine::MonoBehaviour> RootInstance() const override { return s_Instance; }
        Logger& ClassLogger() const override;
        void MarkQuitting() override { s_IsQuitting = true; }

    private:
        static inline mrt::Ref<T> s_Instance;
        static inline bool s_IsQuitting = false;
    };

    // The channel of a root type; made on first use.
    Logger& LoggerForType(mrt::ClassInfo* owner);

    template<class T>
    Logger& GenericSingleton<T>::ClassLogger() const
    {
        static Logger& s_Logger = LoggerForType(mrt::TypeOf<GenericSingleton<T>>::Get());
        return s_Logger;
    }

    void RegisterGenericSingletonClasses(mrt::Assembly& assembly);

    // Registers GenericSingleton<T> and then T under that namespace and name.
    template<class T>
    mrt::ClassBuilder<T> RegisterRootClass(mrt::Assembly& assembly, std::string_view ns, std::string_view name)
    {
        mrt::ClassBuilder<GenericSingleton<T>> base = assembly.Register<GenericSingleton<T>>("TallowinCommonCore", "GenericSingleton`1");
        mrt::ClassBuilder<T> root = assembly.Register<T>(ns, name);
        base.template GenericArguments<T>();
        return root;
    }
}
