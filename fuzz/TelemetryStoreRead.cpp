// Feeds arbitrary text to what the telemetry client reads back: the stored
// session record, the stored event queue, the upload server's answer and the
// privacy service's reply (the first byte picks which; the rest is the text). A session that does
// not read is absent, a queue that is not a list is empty, and an answer
// that is not an object with its success and result is reported by
// FormatException; nothing else may escape.

#include <cstdlib>

#include "fuzz/FrameworkFuzzText.h"
#include "managed/common-framework/Telemetry/Telemetry.h"
#include "managed/engine/DataPrivacy/PrivacyPageRequest.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "managed/engine/PlayerPrefs.h"

namespace
{
    namespace TC = TallowinCommonCore;

    void ReadSession(const mrt::Ref<mrt::String>& text)
    {
        const mrt::Ref<TC::TelemetrySession> session = TC::TelemetrySession::FromJson(text);
        if (session && (!session->Valid || !session->AppId || !session->PlayerId))
            std::abort();
    }

    void ReadQueue(const mrt::Ref<mrt::String>& text)
    {
        const mrt::Ref<mrt::String> key = mrt::Str("FuzzTelemetryQueue");
        VezozEngine::PlayerPrefs::SetString(key, text);
        const auto queue = mrt::New<TC::EventQueue>(4096, key);
        const int32_t count = queue->Count();
        if (queue->TakeBatch()->Count() != 0 || count < 0)
            std::abort();
        queue->RemoveNewest(1, true);
        VezozEngine::PlayerPrefs::DeleteKey(key);
    }

    void ReadAnswer(const mrt::Ref<mrt::String>& text)
    {
        auto batch = mrt::New<TC::TelemetryList>();
        for (int i = 0; i < 3; ++i)
            batch->Add(mrt::Str("item"));
        mrt::Ref<TC::TelemetryList> retry;
        try
        {
            TC::ReadTelemetryAnswer(text, batch, retry);
            if (!retry || retry->Count() > batch->Count())
                std::abort();
        }
        catch (const mrt::FormatException::Throwable&)
        {
        }
    }

    void ReadPrivacyReply(const mrt::Ref<mrt::String>& text)
    {
        try
        {
            VezozEngine::JsonUtility::FromJson<Vezoz::Analytics::PrivacyReply>(text);
        }
        catch (const mrt::Exception::Throwable&)
        {
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameworkFuzz::StartEngineWithFramework();
    if (size == 0)
        return 0;
    const mrt::Ref<mrt::String> text = FrameworkFuzz::AsUtf8(data + 1, size - 1);
    switch (data[0] % 4)
    {
        case 0: ReadSession(text); break;
        case 1: ReadQueue(text); break;
        case 2: ReadAnswer(text); break;
        default: ReadPrivacyReply(text); break;
    }
    return 0;
}
