#pragma once

// What the rating prompt needs of the platform: the system's version, the
// store's review prompt and page, and the persistent "may ask" value. The
// defaults work on every platform: the review prompt is asked of the native
// review plug-in, whose stand-in counts the requests.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/SaveManager.h"

namespace Game
{

    class RatingPrompt : public mrt::Object
    {
        MRT_CLASS(RatingPrompt, mrt::Object)
    public:
        static constexpr const char* kReviewRequestMessage = "RateAppService: asking for a review";
        static constexpr const char* kStorePageMessage = "RateAppService: opening the store page";
        static constexpr const char* kStoreUrlPrefix = "https://apps.vezoz.example/app/id";
        static constexpr const char* kStoreUrlSuffix = "?action=write-review";

        // The store's id of the game.
        mrt::Ref<mrt::String> AppId = mrt::Str("1000000001");
        // Where the persistent value is stored (none: it is not kept).
        mrt::Ref<Game::PersistentSettings> Persistent;

        // The major version of the running system; the native-services
        // stand-in answers 0 where it cannot tell.
        virtual int32_t GetMajorVersion() { return 0; }
        // The system version as a number (the root's reading of it).
        virtual double GetSystemVersion();
        virtual void LogReviewRequest();
        // The system's in-app review prompt, through the native review plug-in.
        virtual void RequestReview();
        virtual void OpenStorePage();
        virtual void SetMayAskForRating(int32_t value);

        static void Bind(mrt::ClassBuilder<RatingPrompt>&) {}
    };
}
