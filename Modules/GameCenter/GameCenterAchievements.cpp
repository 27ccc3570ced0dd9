// Achievements for managed code: descriptions with their images, the
// player's states, progress through a cache so that only real progress is
// sent, resetting, the completion banner and the achievements screen.

#include <atomic>
#include <map>
#include <mutex>

#include "Modules/GameCenter/GameCenterGlue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The cache and the banner switch are written by the kit's completions
    // and by the internal calls: one mutex guards the cache, the switch is
    // an atomic.
    std::mutex s_AchievementCacheMutex;
    // An empty optional means no list has been loaded yet, which differs from a loaded list with
    // no entries. A load fills it whole: GameCenterLoadAchievements replaces what is there, while
    // GameCenterReportProgress fills it only when it is still missing.
    std::optional<std::map<std::string, socialkit::Achievement>> s_AchievementCache;
    // Copied into an achievement when its progress is about to be sent, so a change reaches an
    // entry already in the cache only with its next real progress.
    std::atomic<bool> s_AchievementBanner{false};

    // The achievements screen's owner: one while a screen is shown.
    struct AchievementWrapper
    {
        // Shares ownership of the controller, so the view lives at least until the owner is reset
        // or a newer screen takes its place.
        std::shared_ptr<socialkit::ViewController> m_AchievementsView;
    };
    std::mutex s_AchievementScreenMutex;
    // Guarded by s_AchievementScreenMutex, which is separate from the cache's lock; no function
    // here holds both at once.
    std::unique_ptr<AchievementWrapper> s_AchievementScreenOwner;

    using DoneWithSuccess = std::function<void(bool)>;

    // The completion is called on every path: without a kit or the achievement class it gets an
    // error at once, on the caller's thread, and otherwise it is handed to the kit.
    void ReportSingleAchievement(const socialkit::Achievement& achievement, std::function<void(socialkit::MaybeError)> completion)
    {
        socialkit::Kit* kit = GameKit();
        if (kit == nullptr || !GetGKAchievementClass())
            return completion(socialkit::Error{"SocialKitErrorDomain", 1, "no social kit"});
        kit->ReportAchievements({achievement}, std::move(completion));
    }

    // Needs a cache that already exists, because the optional is dereferenced unchecked;
    // GameCenterReportProgress calls it only after seeing or filling one. Takes the cache's mutex
    // itself, so a caller must not hold it.
    void ReportProgressWithCache(double progress, const std::string& identifier, const DoneWithSuccess& done)
    {
        // A copy made under the lock, so that the kit can be called after the lock is released
        // without touching the map.
        socialkit::Achievement toReport;
        bool nothingToReport = false;
        {
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            auto& cache = *s_AchievementCache;
            const auto found = cache.find(identifier);
            if (found != cache.end())
            {
                socialkit::Achievement& cached = found->second;
                // Progress never goes down here: with 40 cached, 60 is sent, but 40 or 25 is not.
                // The test against 100 matters for values above it: with 100 cached, 120 is not
                // sent either.
                if (cached.percentComplete >= 100.0 || cached.percentComplete >= progress)
                {
                    nothingToReport = true;
                }
                else
                {
                    cached.showsCompletionBanner = s_AchievementBanner.load();
                    // The cache takes the new value before the kit has answered, so a second call
                    // with the same progress arriving meanwhile finds nothing left to report.
                    cached.percentComplete = progress;
                    toReport = cached;
                }
            }
            else
            {
                // An identifier the cache does not know is sent whatever its progress, even 0, and
                // is remembered from then on.
                socialkit::Achievement created;
                created.identifier = identifier;
                created.percentComplete = progress;
                created.showsCompletionBanner = s_AchievementBanner.load();
                cache[created.identifier] = created;
                toReport = created;
            }
        }
        // Answered outside the cache's lock: the answer takes the queue's.
        if (nothingToReport)
            return done(false);
        // The kit reports an optional error, the callback wants success, hence the negation. The
        // lambda holds its own copy of done because the answer can come after this function has
        // returned.
        ReportSingleAchievement(toReport, [done](socialkit::MaybeError error) { done(!error); });
    }

    void GameCenterDismissAchievements(const std::shared_ptr<socialkit::ViewController>& controller)
    {
        // The kit may be gone by the time the screen finishes; focus and ownership are still given
        // back then.
        if (socialkit::Kit* kit = GameKit())
            kit->Dismiss(controller);
        GameCenterSetFocus(true);
        std::lock_guard<std::mutex> lock(s_AchievementScreenMutex);
        s_AchievementScreenOwner.reset();
    }
}

// The two locks are taken one after the other, the first being released at the end of its block.
// The banner switch keeps its value.
void ResetGameCenterAchievementsForTests()
{
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        s_AchievementCache.reset();
    }
    std::lock_guard<std::mutex> lock(s_AchievementScreenMutex);
    s_AchievementScreenOwner.reset();
}

// Answers -1 both when no cache exists and when the identifier is not in it, so a known
// achievement without progress, at 0, can be told apart.
double GameCenterCachedProgress(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
    if (!s_AchievementCache)
        return -1.0;
    const auto found = s_AchievementCache->find(identifier);
    return found == s_AchievementCache->end() ? -1.0 : found->second.percentComplete;
}

// True for a loaded but empty cache as well. The answer is taken under the lock, which is released
// on return.
bool GameCenterAchievementCacheExists()
{
    std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
    return s_AchievementCache.has_value();
}

void GameCenterShowDefaultAchievementBanner(bool show) { s_AchievementBanner = show; }
bool GameCenterAchievementBanner() { return s_AchievementBanner.load(); }

void GameCenterLoadAchievementDescriptions(mrt::Object* callback)
{
    // Captured by value in the completions below, so the handle lasts until the last of them is
    // done with it.
    const GameCenterCallbackHandle held = HoldGameCenterCallback(callback);
    socialkit::Kit* kit = GameKit();
    if (kit == nullptr || !GetGKAchievementDescriptionClass())
        return;
    kit->LoadAchievementDescriptions([held](std::optional<std::vector<socialkit::AchievementDescription>> descriptions, socialkit::MaybeError error) {
        ScriptingThreadAttachScope attach;
        if (error)
        {
            LogString(FormatString("Failed to load achievement descriptions %s\n", error->localizedDescription.c_str()));
            ScriptingInvocation clear = GameCenterArguments();
            clear.AddInt(0);
            // The empty handle goes with a call that has no managed callback of its own; the clear
            // is queued ahead of the trigger.
            QueueGameCenterCallback("ClearAchievementDescriptions", GameCenterCallbackHandle(), clear);
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", held, GameCenterArguments());
            return;
        }
        // A missing list without an error is treated as an empty one.
        const std::vector<socialkit::AchievementDescription> list = descriptions ? *descriptions : std::vector<socialkit::AchievementDescription>();
        const int32_t n = static_cast<int32_t>(list.size());
        ScriptingInvocation clear = GameCenterArguments();
        clear.AddInt(n);
        // Passes the count before any description is set, so the indices that follow run from 0 to
        // n - 1.
        InvokeGameCenterCallback("ClearAchievementDescriptions", clear);
        if (n == 0)
        {
            // With no descriptions there is no image completion to send the final trigger, so it
            // is sent here.
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", held, GameCenterArguments());
            return;
        }
        // Shared by the image completions, which can outlive this lambda and its local list; for
        // the same reason they capture i and n by value.
        auto counter = std::make_shared<std::atomic<int32_t>>(0);
        for (int32_t i = 0; i < n; ++i)
        {
            const socialkit::AchievementDescription& d = list[static_cast<size_t>(i)];
            GcAchievementDescriptionDataNative data;
            data.identifier = GameCenterString(d.identifier);
            data.title = GameCenterString(d.title);
            data.achievedDescription = GameCenterString(d.achievedDescription);
            data.unachievedDescription = GameCenterString(d.unachievedDescription);
            data.hidden = d.hidden ? 1 : 0;
            data.points = d.maximumPoints;
            ScriptingInvocation set = GameCenterArguments();
            set.AddStruct(&data);
            set.AddInt(i);
            // The description goes over without its image, which follows under the same index once
            // it has loaded.
            InvokeGameCenterCallback("SetAchievementDescription", set);
            socialkit::Kit* current = GameKit();
            if (current == nullptr)
                continue;
            current->LoadDescriptionImage(d.identifier, [i, n, counter, held](std::optional<socialkit::Png> image, socialkit::MaybeError imageError) {
                ScriptingThreadAttachScope imageAttach;
                if (!imageError && image)
                {
                    ScriptingInvocation setImage = GameCenterArguments();
                    setImage.AddObject(TextureFromGameKitImage(*image));
                    setImage.AddInt(i);
                    InvokeGameCenterCallback("SetAchievementDescriptionImage", setImage);
                }
                // A failed image still counts.
                if (counter->fetch_add(1) + 1 == n)
                {
                    counter->store(0);
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback", held, GameCenterArguments());
                }
            });
        }
    });
}

void GameCenterLoadAchievements(mrt::Object* callback)
{
    const GameCenterCallbackHandle held = HoldGameCenterCallback(callback);
    socialkit::Kit* kit = GameKit();
    if (kit == nullptr || !GetGKAchievementClass())
        return;
    kit->LoadAchievements([held](std::optional<std::vector<socialkit::Achievement>> achievements, socialkit::MaybeError error) {
        ScriptingThreadAttachScope attach;
        ScriptingArrayPtr array;
        // A failure still answers the callback, with an array of no elements, and leaves the
        // existing cache untouched.
        if (error || !achievements)
        {
            LogString(FormatString("Failed to load achievements %s\n", error ? error->localizedDescription.c_str() : ""));
            array = NewGameCenterRecordArray(0);
        }
        else
        {
            const int32_t n = static_cast<int32_t>(achievements->size());
            array = NewGameCenterRecordArray(n);
            // Built aside without the lock, then moved in at once, so other threads see either the
            // old cache or the complete new one.
            std::map<std::string, socialkit::Achievement> cache;
            for (int32_t i = 0; i < n; ++i)
            {
                const socialkit::Achievement& a = (*achievements)[static_cast<size_t>(i)];
                LogString(FormatString("Nr %d: %s - %d - %lld\n", i, a.identifier.c_str(), a.IsCompleted() ? 1 : 0, static_cast<long long>(a.lastReportedDate)));
                // Done before the managed element is fetched, so the cache gets the entry even if
                // that element comes back null. A repeated identifier keeps the last one.
                cache[a.identifier] = a;
                if (auto* element = static_cast<GcAchievementDataNative*>(NewGameCenterRecordElement(array, i, "GcAchievementData")))
                {
                    element->identifier = GameCenterString(a.identifier);
                    element->percentCompleted = a.percentComplete;
                    element->completed = a.IsCompleted() ? 1 : 0;
                    element->hidden = a.hidden ? 1 : 0;
                    element->lastReportedDate = static_cast<int32_t>(a.lastReportedDate);
                }
            }
            // Held only to the end of this block, so it is free again before the callback is
            // queued.
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache = std::move(cache);
        }
        ScriptingInvocation arguments = GameCenterArguments();
        arguments.AddArray(array);
        QueueGameCenterCallback("AchievementCallbackWrapper", held, arguments);
    });
}

// With a cache the progress is compared straight away. Without one, the player's achievements are
// loaded first, so that the new value is measured against what the kit already has.
void GameCenterReportProgress(const std::string& identifier, double progress, mrt::Object* callback)
{
    const GameCenterCallbackHandle held = HoldGameCenterCallback(callback);
    // Shared by all the outcomes below, so each one answers the managed callback in the same form,
    // 1 for success and 0 otherwise.
    const DoneWithSuccess done = [held](bool success) {
        ScriptingThreadAttachScope attach;
        ScriptingInvocation arguments = GameCenterArguments();
        arguments.AddInt(success ? 1 : 0);
        QueueGameCenterCallback("ProgressCallbackWrapper", held, arguments);
    };
    if (GameCenterAchievementCacheExists())
        return ReportProgressWithCache(progress, identifier, done);
    socialkit::Kit* kit = GameKit();
    if (kit == nullptr || !GetGKAchievementClass())
        return done(false);
    kit->LoadAchievements([progress, identifier, done](std::optional<std::vector<socialkit::Achievement>> achievements, socialkit::MaybeError error) {
        // The cache stays missing after a failed load, so the next report tries to load again.
        if (error || !achievements)
            return done(false);
        {
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            // Checked again under the lock because another load may have filled the cache while
            // this one was under way. That cache may already hold newer progress, so it is kept
            // and this list is dropped.
            if (!s_AchievementCache)
            {
                std::map<std::string, socialkit::Achievement> cache;
                for (const socialkit::Achievement& a : *achievements)
                    cache[a.identifier] = a;
                s_AchievementCache = std::move(cache);
            }
        }
        // Called after the block above has released the mutex; it locks the same non-recursive one
        // and would otherwise deadlock.
        ReportProgressWithCache(progress, identifier, done);
    });
}

void GameCenterResetAllAchievements()
{
    socialkit::Kit* kit = GameKit();
    if (kit == nullptr || !GetGKAchievementClass())
        return;
    // The cache is left as it is.
    kit->ResetAchievements([](socialkit::MaybeError error) {
        ScriptingThreadAttachScope attach;
        ScriptingInvocation arguments = GameCenterArguments();
        // Turns the optional error into a success flag: 0 with an error, 1 without.
        arguments.AddInt(error ? 0 : 1);
        QueueGameCenterCallback("TriggerResetAchievementCallback", GameCenterCallbackHandle(), arguments);
    });
}

void GameCenterShowAchievementsUI()
{
    socialkit::Kit* kit = GameKit();
    if (kit == nullptr || !GetGKGameCenterViewControllerClass())
        return;
    auto controller = std::make_shared<socialkit::ViewController>();
    controller->kind = "achievements";
    controller->viewState = 1;
    // The controller comes in as an argument instead of being captured: a shared pointer to it
    // stored in its own onFinish would form a cycle and keep it alive.
    controller->onFinish = [](const std::shared_ptr<socialkit::ViewController>& finished) { GameCenterDismissAchievements(finished); };
    {
        std::lock_guard<std::mutex> lock(s_AchievementScreenMutex);
        // An owner left from a screen still shown is reused, and only its view is replaced.
        if (!s_AchievementScreenOwner)
            s_AchievementScreenOwner = std::make_unique<AchievementWrapper>();
        // Stored before Present, so the owner is already in place whenever the finish handler
        // comes to release it.
        s_AchievementScreenOwner->m_AchievementsView = controller;
    }
    kit->Present(controller);
    GameCenterSetFocus(false);
}

// True from the moment a screen is about to be presented until its dismissal resets the owner.
bool GameCenterAchievementScreenOwned()
{
    std::lock_guard<std::mutex> lock(s_AchievementScreenMutex);
    return s_AchievementScreenOwner != nullptr;
}
