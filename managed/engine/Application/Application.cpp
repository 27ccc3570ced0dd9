#include "managed/engine/Application/Application.h"

#include <mutex>

#include "managed/engine/Scripting/SceneManager.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Application.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/DebugLogHandler.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    HandlerSlot<LowMemoryHandler> Application::lowMemoryHandler;
    HandlerSlot<LogMessageHandler> Application::mainThreadLogHandler;
    HandlerSlot<LogMessageHandler> Application::threadedLogHandler;
    HandlerSlot<Application::FocusHandler> Application::focusHandler;
    HandlerSlot<Application::QuitRequestHandler> Application::quitRequestHandlers;
    HandlerSlot<Application::QuittingHandler> Application::quittingHandler;

    namespace
    {
        const int32_t kLogTypeException = 4;

        // The default logger's exception logging without a context object.
        void LogException(const mrt::Ref<mrt::Exception>& exception)
        {
            mrt::Ref<mrt::String> text = exception->ToString();
            icall::DebugLogHandler::Internal_Log(kLogTypeException, text.Get(), nullptr);
        }
    }

    void Application::Quit(int32_t exitCode) { icall::Application::Quit(exitCode); }
    void Application::Quit() { Quit(0); }

    bool Application::CanStreamedLevelBeLoaded(mrt::Ref<mrt::String> levelName)
    {
        return icall::Application::CanStreamedLevelBeLoaded(levelName.Get());
    }

    bool Application::get_isPlaying() { return icall::Application::get_isPlaying(); }
    int32_t Application::get_platform() { return icall::Application::get_platform(); }
    mrt::Ref<mrt::String> Application::get_dataPath() { return icall::Application::get_dataPath(); }
    mrt::Ref<mrt::String> Application::get_persistentDataPath() { return icall::Application::get_persistentDataPath(); }
    mrt::Ref<mrt::String> Application::get_vezozVersion() { return icall::Application::get_vezozVersion(); }
    mrt::Ref<mrt::String> Application::get_version() { return icall::Application::get_version(); }
    void Application::OpenURL(mrt::Ref<mrt::String> url) { icall::Application::OpenURL(url.Get()); }
    int32_t Application::get_systemLanguage() { return icall::Application::get_systemLanguage(); }
    void Application::set_backgroundLoadingPriority(int32_t priority) { icall::Application::set_backgroundLoadingPriority(priority); }
    int32_t Application::get_internetReachability() { return icall::Application::get_internetReachability(); }
    int32_t Application::get_targetFrameRate() { return icall::Application::get_targetFrameRate(); }
    void Application::set_targetFrameRate(int32_t value) { icall::Application::set_targetFrameRate(value); }
    mrt::Ref<mrt::String> Application::get_cloudProjectId() { return icall::Application::get_cloudProjectId(); }

    mrt::Ref<mrt::String> Application::get_activeSceneName() { return SceneManagement::SceneManager::GetActiveScene().get_name(); }

    void Application::LoadSceneByName(mrt::Ref<mrt::String> name)
    {
        SceneManagement::SceneManager::LoadScene(name, SceneManagement::LoadSceneMode::Single);
    }

    void Application::CallLowMemory()
    {
        if (mrt::Ref<LowMemoryHandler> handler = lowMemoryHandler.Load())
            handler->Invoke();
    }

    void Application::CallLogCallback(mrt::Ref<mrt::String> logString, mrt::Ref<mrt::String> stackTrace, int32_t type,
                                      bool invokedOnMainThread)
    {
        if (invokedOnMainThread)
        {
            if (mrt::Ref<LogMessageHandler> handler = mainThreadLogHandler.Load())
                handler->Invoke(logString, stackTrace, type);
        }
        if (mrt::Ref<LogMessageHandler> handler = threadedLogHandler.Load())
            handler->Invoke(logString, stackTrace, type);
    }

    void Application::InvokeFocusChanged(bool focus)
    {
        if (mrt::Ref<FocusHandler> handler = focusHandler.Load())
            handler->Invoke(focus);
    }

    bool Application::Internal_ApplicationWantsToQuit()
    {
        mrt::Ref<QuitRequestHandler> handlers = quitRequestHandlers.Load();
        if (!handlers)
            return true;
        // Each member is asked on its own, so that one that throws does not
        // keep the later ones from answering. The slot's type fixes every
        // member's delegate type, so no member can be of another one.
        for (const QuitRequestHandler::Entry& member : handlers->InvocationList())
        {
            try
            {
                if (!member.call(member))
                    return false;
            }
            catch (const mrt::Exception::Throwable& thrown)
            {
                LogException(thrown.Get());
            }
        }
        return true;
    }

    void Application::Internal_ApplicationQuit()
    {
        if (mrt::Ref<QuittingHandler> handler = quittingHandler.Load())
            handler->Invoke();
    }

    void Application::InvokeOnBeforeRender() { BeforeRenderCallbacks::Invoke(); }

    void Application::Bind(mrt::ClassBuilder<Application>& c)
    {
        c.Method("Internal_ApplicationWantsToQuit", &Application::Internal_ApplicationWantsToQuit);
        c.Method("CallLogCallback", &Application::CallLogCallback);
        c.Method("CallLowMemory", &Application::CallLowMemory);
        c.Method("Internal_ApplicationQuit", &Application::Internal_ApplicationQuit);
        c.Method("InvokeFocusChanged", &Application::InvokeFocusChanged);
        c.Method("InvokeOnBeforeRender", &Application::InvokeOnBeforeRender);
    }

    std::recursive_mutex& BeforeRenderCallbacks::Lock()
    {
        static std::recursive_mutex s_Lock;
        return s_Lock;
    }

    std::vector<BeforeRenderCallbacks::OrderedCallback>& BeforeRenderCallbacks::OrderedCallbacks()
    {
        static std::vector<OrderedCallback> s_Callbacks;
        return s_Callbacks;
    }

    void BeforeRenderCallbacks::Invoke()
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        std::vector<OrderedCallback>& callbacks = OrderedCallbacks();
        // The count is read on every step: a callback may change the list.
        for (size_t i = 0; i < callbacks.size(); ++i)
        {
            mrt::Ref<Callback> callback = callbacks[i].callback;
            if (callback)
                callback->Invoke();
        }
    }

    void RegisterApplicationClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Application>("VezozEngine", "Application");
        coreModule.Register<BeforeRenderCallbacks>("VezozEngine", "BeforeRenderCallbacks");
    }
}
