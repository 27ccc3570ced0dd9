/*
 * Resolves the social kit's classes once, serves the local player's state from the kit, and
 * carries results back to static methods of the managed GameCenterPlatform. Answers known at once
 * are invoked directly on the calling thread. Results from kit completions are queued with their
 * arguments and, where there is one, a hold on the managed callback; the player loop step then
 * runs one record per call and releases its hold. Focus changes asked for off the main thread wait
 * for the same step. The class table, the player image and the queue each have their own mutex.
 */
#include "Modules/GameCenter/GameCenterGlue.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    const char kGameCenterAssembly[] = "VezozEngine.GameCenterModule.dll";
    const char kGameCenterNamespace[] = "VezozEngine.SocialPlatforms.GameCenter";
    // Passed as the error text, with a result of 0, when Authenticate finds no local player class.
    const char kNotSupported[] = "GameCenter is not supported";

    // The kit's classes in the order they are resolved.
    enum GameKitClass
    {
        kGKScore,
        kGKAchievement,
        kGKAchievementDescription,
        kGKLeaderboard,
        kGKPlayer,
        kGKGameCenterViewController,
        kGKLocalPlayer,
        kGameKitClassCount
    };
    // Must stay in the order of GameKitClass: LoadGameKit uses one index for both the name and the
    // flag, so a swapped pair would report one class under another's name.
    const char* const kGameKitClassNames[kGameKitClassCount] = {"GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard",
                                                                "GKPlayer", "GKGameCenterViewController", "GKLocalPlayer"};

    struct GameKitTable
    {
        // Kept apart from kit because a null kit is also a finished result. Without this flag an
        // absent kit would be looked up again on each use.
        bool loaded = false;
        bool classes[kGameKitClassCount] = {};
        std::shared_ptr<socialkit::Kit> kit;
    };
    // Guards all of s_GameKit. It is not recursive, so no function may call LoadGameKit or GameKit
    // while holding it.
    std::mutex s_GameKitMutex;
    GameKitTable s_GameKit;

    // Answers a class already found from the table alone. Otherwise it makes sure the table is
    // loaded and reads the flag again, so a class the kit lacks costs a second lock on each query
    // but no second lookup.
    bool GameKitClassPresent(GameKitClass which)
    {
        {
            std::lock_guard<std::mutex> lock(s_GameKitMutex);
            if (s_GameKit.classes[which])
                return true;
        }
        // Called with the first lock already released, since LoadGameKit takes the same mutex and
        // would deadlock under it.
        LoadGameKit();
        std::lock_guard<std::mutex> lock(s_GameKitMutex);
        return s_GameKit.classes[which];
    }

    // The local player's photo, written by the kit's completions and read
    // on the main thread.
    std::mutex s_LocalPlayerMutex;
    ScriptingObjectPtr s_LocalPlayerImage;
    // True from the moment a screen is presented until the kit's handler reports without one. It
    // tells HandleAuthenticateResult whether there is focus to give back.
    std::atomic<bool> s_SignInScreenShown{false};
    GameCenterLocalPlayer* s_LocalPlayer = nullptr;
    mrt::Registry* s_ScriptingDomain = nullptr;

    struct GameCenterCallbackRecord
    {
        // Only the pointer is stored, so the name must outlive the queued record. String literals,
        // as used in this file, do.
        const char* methodName;
        GameCenterCallbackHandle callback;
        ScriptingInvocation arguments;
    };
    struct GameCenterCallbackQueue
    {
        // Recursive because RunOneGameCenterCallback holds it while managed code runs, and that
        // code may queue another callback on the same thread.
        std::recursive_mutex mutex;
        std::deque<GameCenterCallbackRecord> records;
        // records.size(), changed under the lock: the frame's step with
        // nothing queued takes no lock.
        std::atomic<size_t> count{0};
    };
    GameCenterCallbackQueue& CallbackQueue()
    {
        // Allocated once and not deleted, so no static destructor takes the queue away from a kit
        // thread that reports late.
        static GameCenterCallbackQueue* s_Queue = new GameCenterCallbackQueue();
        return *s_Queue;
    }

    // Rebuilds a ScriptingGCHandle from the fields HoldGameCenterCallback took out of one, then
    // frees it. Copies of a hold share one handle, so only one of them may come here.
    void ReleaseGameCenterCallback(const GameCenterCallbackHandle& held)
    {
        ScriptingGCHandle handle;
        handle.m_Handle = held.handle;
        handle.m_Weakness = held.weakness;
        handle.m_Object = held.object;
        handle.Release();
    }

    mrt::Object* CallbackObject(const GameCenterCallbackHandle& held)
    {
        if (held.handle == ScriptingGCHandle::kNoHandle)
            return nullptr;
        // A cached strong handle carries the object pointer itself; other kinds are looked up
        // through the handle.
        if (held.weakness == GCHANDLE_STRONG_CACHED)
            return held.object;
        return ScriptingGCHandle::GetTarget(held.handle).Get();
    }

    std::atomic<bool> s_StepRegistered{false};
    // -1 none, else the focus to apply on the main thread.
    std::atomic<int32_t> s_PendingFocus{-1};
    std::atomic<int32_t> s_LastFocusRequest{-1};

    void ApplyPendingFocus()
    {
        // Reads and clears in one step, so a request stored by another thread just afterwards
        // stays pending for the next frame instead of being wiped.
        const int32_t focus = s_PendingFocus.exchange(-1);
        if (focus >= 0)
            PlayerSetFocus(focus == 1, false);
    }

    void ExecuteGameCenterCallbacksCallback() { RunOneGameCenterCallback(); }

    ModuleComponentRequirements s_GameCenterDescriptor = {};
    void GameCenterRegistered() {}
    void GameCenterInitialize()
    {
        RegisterExecuteGameCenterCallbacks();
        RegisterGameCenterBindings();
    }
    void GameCenterCleanup() { UnregisterExecuteGameCenterCallbacks(); }
}

// ---- the class table ----

void LoadGameKit()
{
    // Held during the whole lookup, so two threads arriving together cannot both fill the table;
    // the second one finds loaded set.
    std::lock_guard<std::mutex> lock(s_GameKitMutex);
    if (s_GameKit.loaded)
        return;
    // The stand-in kit is the bundle: an installed kit registers the classes.
    s_GameKit.kit = socialkit::Kit::Installed();
    if (s_GameKit.kit)
        for (int i = 0; i < kGameKitClassCount; ++i)
            s_GameKit.classes[i] = socialkit::Kit::HasClass(kGameKitClassNames[i]);
    // Set even when no kit is installed. A kit installed later is not noticed until
    // ResetGameCenterForTests clears the table.
    s_GameKit.loaded = true;
}

bool GetGKScoreClass() { return GameKitClassPresent(kGKScore); }
bool GetGKAchievementClass() { return GameKitClassPresent(kGKAchievement); }
bool GetGKAchievementDescriptionClass() { return GameKitClassPresent(kGKAchievementDescription); }
bool GetGKLeaderboardClass() { return GameKitClassPresent(kGKLeaderboard); }
bool GetGKPlayerClass() { return GameKitClassPresent(kGKPlayer); }
bool GetGKGameCenterViewControllerClass() { return GameKitClassPresent(kGKGameCenterViewController); }
bool GetGKLocalPlayerClass() { return GameKitClassPresent(kGKLocalPlayer); }

// The pointer is borrowed: the table's shared_ptr owns the kit, so a caller must not delete it or
// keep it across a reset.
socialkit::Kit* GameKit()
{
    LoadGameKit();
    std::lock_guard<std::mutex> lock(s_GameKitMutex);
    return s_GameKit.kit.get();
}

// Takes each lock in a scope of its own, so no two of these mutexes are held together and no lock
// order arises.
void ResetGameCenterForTests()
{
    {
        std::lock_guard<std::recursive_mutex> lock(CallbackQueue().mutex);
        CallbackQueue().records.clear();
        CallbackQueue().count.store(0, std::memory_order_release);
    }
    {
        std::lock_guard<std::mutex> lock(s_GameKitMutex);
        s_GameKit = GameKitTable();
    }
    {
        std::lock_guard<std::mutex> lock(s_LocalPlayerMutex);
        s_LocalPlayerImage = nullptr;
    }
    s_SignInScreenShown = false;
    s_PendingFocus = -1;
    s_LastFocusRequest = -1;
    // The player fixed its m_Supported at construction. Deleting it makes the next
    // GetGameCenterLocalPlayer ask the new class table.
    delete s_LocalPlayer;
    s_LocalPlayer = nullptr;
    GameCenterShowDefaultAchievementBanner(false);
    ResetGameCenterAchievementsForTests();
}

// ---- the local player ----

GameCenterLocalPlayer::GameCenterLocalPlayer() : m_Supported(GetGKLocalPlayerClass()) {}

GameCenterLocalPlayer& GetGameCenterLocalPlayer()
{
    if (s_LocalPlayer == nullptr)
    {
        if (s_ScriptingDomain == nullptr)
            s_ScriptingDomain = ScriptingDomainGet();
        s_LocalPlayer = new GameCenterLocalPlayer();
    }
    return *s_LocalPlayer;
}

bool IsGameCenterSignInScreenShown() { return s_SignInScreenShown.load(); }

bool GameCenterLocalPlayer::IsAuthenticated() const
{
    socialkit::Kit* kit = GameKit();
    // Support was decided when the player was built, but the sign-in state is asked of the kit on
    // each call and can change between calls.
    return m_Supported && kit != nullptr && kit->IsAuthenticated();
}

std::string GameCenterLocalPlayer::GetUserName() const
{
    socialkit::Kit* kit = GameKit();
    return m_Supported && kit != nullptr ? kit->LocalPlayer().alias : std::string();
}

std::string GameCenterLocalPlayer::GetUserID() const
{
    socialkit::Kit* kit = GameKit();
    return m_Supported && kit != nullptr ? kit->LocalPlayer().playerID : std::string();
}

bool GameCenterLocalPlayer::IsUnderage() const
{
    socialkit::Kit* kit = GameKit();
    return m_Supported && kit != nullptr && kit->IsUnderage();
}

void GameCenterLocalPlayer::SetImage(const ScriptingObjectPtr& image)
{
    std::lock_guard<std::mutex> lock(s_LocalPlayerMutex);
    s_LocalPlayerImage = image;
}

// Gives the stored photo only while the player is authenticated and one is stored. In other cases
// it makes a new default image, which also replaces what was stored, so an earlier photo does not
// come back after a call made while signed out.
ScriptingObjectPtr GameCenterLocalPlayer::GetUserImage()
{
    if (IsAuthenticated())
    {
        std::lock_guard<std::mutex> lock(s_LocalPlayerMutex);
        if (s_LocalPlayerImage)
            return s_LocalPlayerImage;
    }
    // Made outside the lock, because SetImage takes s_LocalPlayerMutex itself and that mutex is
    // not recursive.
    ScriptingObjectPtr image = NewDefaultPlayerImage();
    SetImage(image);
    return image;
}

// Ends in one of three ways: unsupported reports 0 with a text, already signed in reports 1 with
// null, and both reach managed code before this method returns. Otherwise a handler is installed
// and the answer comes later through the queue.
void GameCenterLocalPlayer::Authenticate()
{
    if (!m_Supported)
    {
        ScriptingInvocation arguments = GameCenterArguments();
        arguments.AddInt(0);
        arguments.AddString(kNotSupported);
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    if (IsAuthenticated())
    {
        ScriptingInvocation arguments = GameCenterArguments();
        arguments.AddInt(1);
        // The cast picks the C string overload of AddString; a bare nullptr could also match the
        // managed string one.
        arguments.AddString(static_cast<const char*>(nullptr));
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    // The kit may call the handler again and again: each call is handled alike.
    GameKit()->SetAuthenticateHandler([](std::shared_ptr<socialkit::ViewController> screen, socialkit::MaybeError error) {
        HandleAuthenticateResult(screen, error);
    });
}

// Handles one report from the kit. A screen means sign-in is still under way, so nothing is told
// to managed code yet and a later report decides the result. Without a screen, the kit's own state
// decides between success and failure; the error only supplies the text.
void HandleAuthenticateResult(const std::shared_ptr<socialkit::ViewController>& screen, const socialkit::MaybeError& error)
{
    socialkit::Kit* kit = GameKit();
    if (kit == nullptr)
        return;
    if (screen)
    {
        kit->Present(screen);
        s_SignInScreenShown = true;
        GameCenterSetFocus(false);
        return;
    }
    // The exchange gives focus back once per shown screen. A report that comes with no screen
    // shown leaves the focus alone.
    if (s_SignInScreenShown.exchange(false))
        GameCenterSetFocus(true);
    if (kit->IsAuthenticated())
    {
        // Success is queued from the photo's completion, after SetImage, so a script that reads
        // the image in its callback finds the photo in place. A failed photo load still reports 1,
        // with the default image.
        kit->LoadPhoto(kit->LocalPlayer().playerID, [](std::optional<socialkit::Png> photo, socialkit::MaybeError photoError) {
            // The completion may run on a kit thread, which must be attached to the scripting
            // runtime before it creates textures or managed strings.
            ScriptingThreadAttachScope attach;
            GetGameCenterLocalPlayer().SetImage(PhotoResultToTexture(photo, photoError));
            ScriptingInvocation arguments = GameCenterArguments();
            arguments.AddInt(1);
            arguments.AddString(static_cast<const char*>(nullptr));
            QueueGameCenterCallback("AuthenticateCallbackWrapper", GameCenterCallbackHandle(), arguments);
        });
        return;
    }
    ScriptingThreadAttachScope attach;
    ScriptingInvocation arguments = GameCenterArguments();
    arguments.AddInt(0);
    // With no error given, managed code receives a null text beside the 0.
    arguments.AddString(error ? error->localizedDescription.c_str() : nullptr);
    QueueGameCenterCallback("AuthenticateCallbackWrapper", GameCenterCallbackHandle(), arguments);
}

// ---- calls into managed code ----

GameCenterCallbackHandle HoldGameCenterCallback(mrt::Object* callback)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(callback);
    // The last field, carries, is set even for a null callback. The queued call then still has its
    // first argument, as null, and the ones after it keep their positions.
    GameCenterCallbackHandle held{handle.m_Handle, handle.m_Weakness, handle.m_Object, true};
    // The hold now belongs to the completion; this record lets go of it
    // without freeing it.
    handle.m_Handle = ScriptingGCHandle::kNoHandle;
    return held;
}

ScriptingInvocation GameCenterArguments()
{
    // The cast selects the constructor that takes a method; the block serves only to carry
    // arguments until they are copied into a bound invocation.
    ScriptingInvocation arguments(static_cast<ScriptingMethodPtr>(nullptr));
    return arguments;
}

ScriptingClassPtr GetGameCenterPlatformClass() { return GetGameCenterDataClass("GameCenterPlatform"); }

ScriptingClassPtr GetGameCenterDataClass(const char* name) { return FindScriptingClass(kGameCenterAssembly, kGameCenterNamespace, name); }

ScriptingArrayPtr NewGameCenterRecordArray(int32_t length)
{
    return mrt::Invoke([length] { return ScriptingArrayPtr(mrt::Array<mrt::Ref<mrt::Object>>::New(length)); }, nullptr);
}

// Puts the box into the array before handing out the address of its data, so the array keeps the
// box reachable while the caller fills it in. Returns null when the array or the box is missing,
// so the caller has to test the result before writing; the index is not checked here.
void* NewGameCenterRecordElement(const ScriptingArrayPtr& array, int32_t index, const char* valueClassName)
{
    ScriptingObjectPtr box = ScriptingObjectNew(GetGameCenterDataClass(valueClassName));
    if (!array || !box)
        return nullptr;
    ScriptingArraySetReference(array.Get(), index, box.Get());
    return ScriptingObjectUnbox(box.Get());
}

ScriptingStringPtr GameCenterString(const std::string& text) { return ScriptingStringNewWithLength(text.data(), text.size()); }

// Binds the named method on the calling thread and runs it at once. A missing class or method
// drops the call without a word, and an exception stops here: it ends in a local variable and is
// not handed to the caller.
void InvokeGameCenterCallback(const char* methodName, const ScriptingInvocation& arguments)
{
    ScriptingThreadAttachScope attach;
    ScriptingClassPtr klass = GetGameCenterPlatformClass();
    if (klass == nullptr)
        return;
    ScriptingInvocation invocation(klass, methodName);
    if (invocation.method == nullptr)
        return;
    // The caller's block has no method, so its arguments move into the invocation that was looked
    // up by name.
    ScriptingInvocation::CopyArguments(invocation, arguments);
    invocation.logException = true;
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
}

void InvokeGameCenterInstanceIfFound(mrt::Object* target, const char* methodName, const ScriptingInvocation& arguments)
{
    if (target == nullptr)
        return;
    ScriptingThreadAttachScope attach;
    // Binds to the object rather than to a class, and leaves the case of a missing method to
    // InvokeIfFound.
    ScriptingInvocation invocation(ScriptingObjectPtr(target), methodName);
    ScriptingInvocation::CopyArguments(invocation, arguments);
    invocation.logException = true;
    ScriptingExceptionPtr exception;
    invocation.InvokeIfFound(&exception);
}

// Builds the full argument list now and stores it with the hold, which keeps the callback object
// alive until the step has run the record. May be called from any attached thread; the lock is
// taken only for the append.
void QueueGameCenterCallback(const char* methodName, const GameCenterCallbackHandle& callback, const ScriptingInvocation& arguments)
{
    GameCenterCallbackRecord record{methodName, callback, GameCenterArguments()};
    if (callback.carries)
        record.arguments.AddObject(ScriptingObjectPtr(CallbackObject(callback)));
    ScriptingInvocation merged = record.arguments;
    {
        // Append the caller's arguments after the callback object.
        ScriptingInvocation tail = arguments;
        // Taken before the loop because argumentCount grows with each Add. With a callback object
        // the offset is 1, so two more arguments land in slots 1 and 2; arguments that would pass
        // kMaxArguments are dropped.
        const int32_t offset = merged.argumentCount;
        for (int32_t i = 0; i < tail.argumentCount && offset + i < ScriptingInvocation::kMaxArguments; ++i)
        {
            // Integer and boolean slots point at their values and are read through the pointer,
            // while string, array and object slots hold the reference itself. The kind therefore
            // has to choose the cast.
            switch (tail.argumentKinds[i])
            {
            case ScriptingInvocation::kArgInt:
                merged.AddInt(*static_cast<int32_t*>(tail.arguments[i]));
                break;
            case ScriptingInvocation::kArgBoolean:
                merged.AddBoolean(*static_cast<bool*>(tail.arguments[i]));
                break;
            case ScriptingInvocation::kArgString:
                merged.AddString(ScriptingStringPtr(static_cast<mrt::String*>(tail.arguments[i])));
                break;
            case ScriptingInvocation::kArgArray:
                merged.AddArray(ScriptingArrayPtr(static_cast<mrt::ArrayBase*>(tail.arguments[i])));
                break;
            case ScriptingInvocation::kArgStruct:
                // Queued records carry values and references only, never a
                // pointer into a caller's frame.
                break;
            default:
                merged.AddObject(ScriptingObjectPtr(static_cast<mrt::Object*>(tail.arguments[i])));
                break;
            }
        }
    }
    record.arguments = merged;
    GameCenterCallbackQueue& queue = CallbackQueue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    queue.records.push_back(std::move(record));
    queue.count.store(queue.records.size(), std::memory_order_release);
}

int32_t GameCenterLastFocusRequest() { return s_LastFocusRequest.load(); }

void GameCenterSetFocus(bool focus)
{
    s_LastFocusRequest = focus ? 1 : 0;
    if (CurrentThread::IsMainThread())
    {
        // Cleared first, so an older request from a kit thread cannot override this newer one in
        // the next step. If a kit thread left 0 and the main thread now asks for true, the 0 is
        // forgotten.
        s_PendingFocus = -1;
        PlayerSetFocus(focus, false);
        return;
    }
    s_PendingFocus = focus ? 1 : 0;
}

// Runs at most one record per call, so three queued callbacks take three frames. Pending focus is
// applied before the queue is looked at, and so also on frames with nothing queued.
void RunOneGameCenterCallback()
{
    if (CurrentThread::IsMainThread())
        ApplyPendingFocus();
    GameCenterCallbackQueue& queue = CallbackQueue();
    // A callback queued on another thread meanwhile runs in the next frame,
    // as it would had this one taken the lock first.
    if (queue.count.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    // Tested again because the queue can be emptied between the count's read and the lock.
    if (queue.records.empty())
        return;
    const char* methodName = queue.records.front().methodName;
    const GameCenterCallbackHandle callback = queue.records.front().callback;
    ScriptingInvocation arguments = queue.records.front().arguments;
    // Runs with the queue locked, so other threads that want to queue wait until the managed
    // method returns. The record stays at the front meanwhile, and what the method queues goes
    // behind it.
    InvokeGameCenterCallback(methodName, arguments);
    // Only after the call, since the hold is what keeps the callback object alive while it runs.
    ReleaseGameCenterCallback(callback);
    queue.records.pop_front();
    queue.count.store(queue.records.size(), std::memory_order_release);
}

size_t GameCenterQueuedCallbackCount()
{
    GameCenterCallbackQueue& queue = CallbackQueue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    return queue.records.size();
}

// ---- images ----

namespace
{
    ScriptingObjectPtr NewPlayerTexture(int32_t width, int32_t height, const socialkit::Png* png)
    {
        Texture2D* texture = CreateTexture2DFromCode(4, kMemTexture);
        if (texture == nullptr)
            return nullptr;
        // The PNG is loaded only into a texture that was initialised and only when there are
        // bytes. In the other cases the texture is still wrapped and returned, without picture
        // data from here.
        if (texture->InitTexture(width, height, 5, 0, 1, -1, 0) && png != nullptr && !png->empty())
            LoadImage(*texture, png->data(), png->size(), 0, false);
        return ScriptingWrapperForObject(texture);
    }

    // The PNG's own size (its header), or 0 x 0 for bytes that are not one.
    void PngSize(const socialkit::Png& png, int32_t& width, int32_t& height)
    {
        width = height = 0;
        // A PNG has an 8-byte signature, then 4 bytes of chunk length and 4 of chunk type. The
        // width is thus at byte 16 and the height at 20, and 24 bytes are the least that hold
        // both.
        if (png.size() < 24)
            return;
        auto big = [&](size_t at) {
            // PNG numbers are big-endian: the bytes 0, 0, 1, 0 give 256. Widening to uint32_t
            // before the shift keeps a high first byte from overflowing a signed int.
            return static_cast<int32_t>((uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) | (uint32_t(png[at + 2]) << 8) | uint32_t(png[at + 3]));
        };
        width = big(16);
        height = big(20);
    }
}

ScriptingObjectPtr TextureFromGameKitImage(const socialkit::Png& png)
{
    int32_t width = 0, height = 0;
    PngSize(png, width, height);
    return NewPlayerTexture(width, height, &png);
}

ScriptingObjectPtr NewDefaultPlayerImage() { return NewPlayerTexture(76, 76, nullptr); }

ScriptingObjectPtr PhotoResultToTexture(const std::optional<socialkit::Png>& photo, const socialkit::MaybeError& error)
{
    if (!error)
        return photo ? TextureFromGameKitImage(*photo) : NewDefaultPlayerImage();
    // The error's domain and code change nothing: a photo that came anyway is used.
    return photo ? TextureFromGameKitImage(*photo) : NewDefaultPlayerImage();
}

// ---- the step and the module ----

void RegisterExecuteGameCenterCallbacks()
{
    // The exchange lets only the first caller install the callback, so the module's initialisation
    // and a separate call can both come here.
    if (s_StepRegistered.exchange(true))
        return;
    SetPlayerLoopSystemCallback("PostLateUpdate/ExecuteGameCenterCallbacks", &ExecuteGameCenterCallbacksCallback);
}

// Clears the flag alone, which lets a later registration set the callback again.
void UnregisterExecuteGameCenterCallbacks() { s_StepRegistered = false; }

void RegisterGameCenterModule()
{
    // The descriptor's address serves as the module's identity, so a second call finds it in the
    // table and adds nothing.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_GameCenterDescriptor)
            return;
    RegisterModuleLifecycle(&s_GameCenterDescriptor, &GameCenterRegistered, &GameCenterInitialize, &GameCenterCleanup);
}
