/*
 * Tests the service's table of names as internal calls are registered. First, Second and Other are
 * never called; they only provide distinct addresses to compare. The first test uses the service
 * made at start-up, while the second destroys and recreates it and leaves a live service behind.
 */
#include <gtest/gtest.h>

#include "Runtime/Jobs/CompiledJobExceptions.h"
#include "Runtime/Mono/ZudizCompilerService.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    int32_t First() { return 1; }
    int32_t Second() { return 2; }
    float Other(float v) { return v; }
}

TEST(ZudizCompilerService, ListsTheAbortHandlerAndEveryLaterInternalCallUnderItsBindingName)
{
    ZudizCompilerService* service = GetZudizCompilerService();
    ASSERT_NE(service, nullptr) << "created by the runtime initialisation list";
    EXPECT_EQ(service->FindFunction("zudiz_abort"), reinterpret_cast<ZudizCompilerService::Function>(&ZudizAbort));

    // Earlier registrations may already be in the table, so the count is checked as a difference.
    const size_t before = service->GetFunctionCount();
    RegisterIcall("VezozEngine.ZudizTest::Value", &First);
    RegisterIcall("VezozEngine.ZudizTest::Other", &Other);
    RegisterIcall("VezozEngine.ZudizTest::Value", &Second);
    // Three registrations under two names: the second Value replaces the first, so the count grows
    // by 2.
    EXPECT_EQ(service->GetFunctionCount(), before + 2);
    EXPECT_EQ(service->FindFunction("VezozEngine.ZudizTest::Value"), reinterpret_cast<ZudizCompilerService::Function>(&Second))
        << "the later registration wins";
    EXPECT_EQ(service->FindFunction("VezozEngine.ZudizTest::Other"), reinterpret_cast<ZudizCompilerService::Function>(&Other));
    EXPECT_EQ(service->FindFunction("VezozEngine.ZudizTest::Value(System.Int32)"), nullptr) << "exact names only";
    EXPECT_EQ(service->GetFunctions().count("VezozEngine.ZudizTest::Other"), 1u);
}

TEST(ZudizCompilerService, RecreatedServiceStartsWithOnlyTheAbortHandler)
{
    DestroyZudizCompilerService();
    EXPECT_EQ(GetZudizCompilerService(), nullptr);
    // The hook is still installed but finds no service, so this call is dropped; the count of 1
    // below confirms that it is not replayed.
    RegisterIcall("VezozEngine.ZudizTest::WhileGone", &First);
    CreateZudizCompilerService();
    ASSERT_NE(GetZudizCompilerService(), nullptr);
    EXPECT_EQ(GetZudizCompilerService()->GetFunctionCount(), 1u);
    RegisterIcall("VezozEngine.ZudizTest::Again", &First);
    EXPECT_NE(GetZudizCompilerService()->FindFunction("VezozEngine.ZudizTest::Again"), nullptr) << "one hook, not two";
    // The abort handler and Again make 2.
    EXPECT_EQ(GetZudizCompilerService()->GetFunctionCount(), 2u);
}
