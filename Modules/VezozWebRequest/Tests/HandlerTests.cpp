/*
 * Exercises the download and upload handlers directly, with no request or transport involved. The
 * tests feed bytes or headers in, then compare progress, lengths, contents and reference counts.
 * Most handlers are made without a managed wrapper; the lifetime test passes one in to watch its
 * handle. Handlers are reference counted, so each test gives back the reference it got from
 * Create, either through HandlerRef or by calling Release itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/HeaderHelper.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/String.h"

namespace
{
    // Owns the creation reference and drops it at scope end, so a failed ASSERT that leaves the
    // test early still releases the handler.
    struct HandlerRef
    {
        DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create(nullptr);
        ~HandlerRef() { handler->Release(); }
    };
}

TEST(DownloadHandlerBuffer, ProgressBeforeDataAndAfterCompletion)
{
    HandlerRef ref;
    EXPECT_EQ(0.0f, ref.handler->GetProgress());
    // Without an announced length there is nothing to divide by; 8 announced and 4 received give
    // the 0.5 expected below.
    ref.handler->ReserveForContentLength(8);
    ref.handler->ReceiveData("abcd", 4);
    EXPECT_FLOAT_EQ(0.5f, ref.handler->GetProgress());
    EXPECT_EQ(4u, ref.handler->GetReceivedBytes());
    ref.handler->CompleteContent();
    EXPECT_TRUE(ref.handler->IsDone());
    // Completion sets progress to 1 even though only half of the announced bytes came.
    EXPECT_EQ(1.0f, ref.handler->GetProgress());
}

// Leading blanks and a plus sign are skipped, and digits count up to the first other character, so
// " 42abc" gives 42. Negative or missing numbers give 0, and a value too large for 64 bits stops
// at the maximum instead of wrapping.
TEST(DownloadHandler, ContentLengthParse)
{
    const struct
    {
        const char* text;
        uint64_t expected;
    } cases[] = {
        {"-5", 0}, {" 42abc", 42}, {"\t\n 7", 7}, {"+12", 12}, {"", 0}, {"   ", 0},
        {"abc", 0}, {"-", 0}, {"0012", 12}, {"99999999999999999999999", UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, DownloadHandler::ParseContentLength(c.text, std::strlen(c.text))) << c.text;
}

TEST(DownloadHandler, HeadersGiveContentTypeAndLength)
{
    HeaderHelper response;
    response.Set("Content-Type", "text/plain", false);
    // The same name in another case adds to the first value, joined by a comma, because the last
    // argument is false.
    response.Set("content-type", "charset=utf-8", false);
    response.Set("CONTENT-LENGTH", " 42abc", false);
    HandlerRef ref;
    EXPECT_FALSE(ref.handler->IsContentLengthKnown());
    ref.handler->OnHeaders(response);
    EXPECT_STREQ("text/plain,charset=utf-8", ref.handler->GetContentType().c_str());
    EXPECT_TRUE(ref.handler->IsContentLengthKnown());
    EXPECT_EQ(42u, ref.handler->GetContentLength());
}

TEST(DownloadHandlerBuffer, AReservedBodyArrivesWithoutReallocation)
{
    HandlerRef ref;
    std::vector<uint8_t> body(100000);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (uint8_t)(i * 7);
    ref.handler->ReserveForContentLength(body.size());
    // Taken after the reservation; if a later piece moved the buffer, the comparison in the loop
    // would fail.
    const uint8_t* buffer = ref.handler->GetData();
    for (size_t at = 0; at < body.size(); at += 4096)
    {
        // 100000 bytes are 24 full pieces of 4096 and a last one of 1696, so a short final piece
        // is covered too.
        const uint32_t n = (uint32_t)std::min<size_t>(4096, body.size() - at);
        EXPECT_EQ(n, ref.handler->ReceiveData(body.data() + at, n));
        ASSERT_EQ(buffer, ref.handler->GetData());
    }
    EXPECT_EQ(body.size(), ref.handler->GetCapacity());
    EXPECT_EQ(0, std::memcmp(body.data(), ref.handler->GetData(), body.size()));
    // Reserving less never shrinks.
    ref.handler->ReserveForContentLength(10);
    EXPECT_EQ(body.size(), ref.handler->GetCapacity());
}

// Nothing is reserved, so the buffer has to grow as the pieces arrive. Ten pieces of 8 bytes and
// forty of 9 make 440 bytes in all.
TEST(DownloadHandlerBuffer, GrowthWithoutALengthKeepsEveryByte)
{
    HandlerRef ref;
    std::string expected;
    for (int i = 0; i < 50; ++i)
    {
        const std::string piece = std::to_string(i) + "-piece;";
        ref.handler->ReceiveData(piece.data(), (uint32_t)piece.size());
        expected += piece;
    }
    ASSERT_EQ(expected.size(), ref.handler->GetDataLength());
    EXPECT_GE(ref.handler->GetCapacity(), expected.size());
    mrt::Ref<mrt::Array<uint8_t>> copy = DownloadHandler::GetDataCopy(ref.handler);
    ASSERT_EQ((int64_t)expected.size(), copy->LongLength());
    EXPECT_EQ(0, std::memcmp(expected.data(), copy->Data(), expected.size()));
}

// One thread appends while the other copies. A copy may stop at any length, but the bytes it has
// must be the right ones from the start.
TEST(DownloadHandlerBuffer, ACopyWhileTheBodyGrowsSeesAWholePrefix)
{
    HandlerRef ref;
    std::thread transport([&] {
        uint8_t piece[97];
        for (int i = 0; i < 2000; ++i)
        {
            // Each byte depends only on its offset in the whole body: piece 3 starts at offset 291
            // and so with 291 - 251 = 40. A reader can therefore check a copy without knowing how
            // many pieces it holds.
            for (size_t b = 0; b < sizeof(piece); ++b)
                piece[b] = (uint8_t)((i * sizeof(piece) + b) % 251);
            ref.handler->ReceiveData(piece, sizeof(piece));
        }
    });
    for (int copies = 0; copies < 200; ++copies)
    {
        mrt::Ref<mrt::Array<uint8_t>> copy = DownloadHandler::GetDataCopy(ref.handler);
        const uint8_t* bytes = static_cast<const uint8_t*>(copy->Data());
        for (int64_t i = 0; i < copy->LongLength(); ++i)
            ASSERT_EQ((uint8_t)(i % 251), bytes[i]) << "copy " << copies << " byte " << i;
    }
    // The total is exact only after the writer has finished.
    transport.join();
    EXPECT_EQ(2000u * 97u, ref.handler->GetDataLength());
}

TEST(DownloadHandler, DataCopyOfEmptyAndDestroyedHandlers)
{
    HandlerRef ref;
    mrt::Ref<mrt::Array<uint8_t>> empty = DownloadHandler::GetDataCopy(ref.handler);
    // No data yet gives an array of length 0, not a null reference.
    ASSERT_TRUE(empty != nullptr);
    EXPECT_EQ(0, empty->LongLength());

    try
    {
        // The call is static, so a null handler is an ordinary argument that must raise, not a
        // call through a null pointer.
        DownloadHandler::GetDataCopy(nullptr);
        FAIL() << "no exception";
    }
    catch (const mrt::NullReferenceException::Throwable& thrown)
    {
        EXPECT_EQ("DownloadHandler has already been destroyed", thrown.Get()->GetMessage()->ToUtf8());
    }
}

TEST(DownloadHandler, AHolderKeepsTheHandlerAliveAfterTheManagedReleaseGoes)
{
    // Any managed object will do as the wrapper; a string is simply easy to make.
    mrt::Ref<mrt::Object> wrapper = mrt::String::FromUtf8("wrapper");
    // Counted relative to the start, since other handles may already exist in the process.
    const uint32_t handlesBefore = mrt::GCHandle::Count();
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create(wrapper.Get());
    EXPECT_EQ(handlesBefore + 1, mrt::GCHandle::Count());
    EXPECT_TRUE(mrt::GCHandle::IsWeak(handler->GetManagedHandle()));

    handler->AddRef(); // a request takes the handler
    handler->Release(); // the managed side lets go
    // Two references minus one leaves the request's, so the handler must still accept data.
    EXPECT_EQ(1, handler->GetRefCount());
    handler->ReceiveData("still here", 10);
    EXPECT_EQ(10u, handler->GetDataLength());
    handler->Release();
    // The last release must also free the handle to the wrapper, or the count would stay one
    // higher.
    EXPECT_EQ(handlesBefore, mrt::GCHandle::Count());
}

TEST(UploadHandlerRaw, AnEmptyHandler)
{
    UploadHandlerRaw* handler = UploadHandlerRaw::Create(nullptr, 0);
    uint8_t buffer[4];
    // With nothing to send the upload counts as complete, and no division by zero may show
    // through.
    EXPECT_EQ(1.0f, handler->GetProgress());
    EXPECT_EQ(0u, handler->GetRemainingBytes());
    EXPECT_EQ(nullptr, handler->GetData());
    // Reading from a handler without data is a failure, which differs from the 0 that a body read
    // to its end returns.
    EXPECT_EQ(UploadHandler::kReadFailed, handler->Read(buffer, 1, 4));
    // Peek takes the wanted size and overwrites it with what is available, here 0 instead of 16.
    uint32_t size = 16;
    EXPECT_EQ(nullptr, handler->Peek(size));
    EXPECT_EQ(0u, size);
    handler->Release();
}

TEST(UploadHandlerRaw, ReadPeekAdvanceAndRewind)
{
    const char body[] = "wxyz";
    UploadHandlerRaw* handler = UploadHandlerRaw::Create(body, 4);
    handler->SetContentType("application/json");
    EXPECT_STREQ("application/json", handler->GetContentType().c_str());

    char out[8] = {};
    // Two times three asks for 6 bytes, but only 4 exist; the result counts bytes, not items. The
    // zeroed buffer supplies the terminator for the string comparison.
    EXPECT_EQ(4u, handler->Read(out, 2, 3));
    EXPECT_STREQ("wxyz", out);
    EXPECT_EQ(0u, handler->Read(out, 1, 4));
    EXPECT_EQ(1.0f, handler->GetProgress());

    handler->Rewind();
    uint32_t size = 3;
    const uint8_t* peeked = handler->Peek(size);
    ASSERT_EQ(3u, size);
    EXPECT_EQ(0, std::memcmp(peeked, "wxy", 3));
    // Peek leaves the position alone; only Advance moves it.
    EXPECT_EQ(0u, handler->GetPosition());
    handler->Advance(3);
    size = 100;
    peeked = handler->Peek(size);
    ASSERT_EQ(1u, size);
    EXPECT_EQ('z', *peeked);

    // Goes from position 3 to 8 in a body of 4. The remaining count must stop at 0 instead of
    // wrapping, while progress may pass 1.
    handler->Advance(5);
    EXPECT_EQ(0u, handler->GetRemainingBytes());
    EXPECT_GT(handler->GetProgress(), 1.0f);
    handler->Rewind();
    EXPECT_EQ(4u, handler->GetRemainingBytes());
    handler->Release();
}
