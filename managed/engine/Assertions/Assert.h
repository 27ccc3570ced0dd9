#pragma once

// VezozEngine.Assertions: equality checks of managed engine code. A failed
// check is logged as an assertion and the caller goes on, unless raiseErrors
// is set, in which case AssertionError is raised.

#include <type_traits>

#include "managed/engine/Object.h"

namespace VezozEngine::Assertions
{
    class AssertionError final : public mrt::Exception
    {
        MRT_EXCEPTION_BODY(AssertionError, mrt::Exception)
    public:
        AssertionError(mrt::Ref<mrt::String> message, mrt::Ref<mrt::String> userMessage)
            : mrt::Exception(std::move(message)), userMessage(std::move(userMessage))
        {
        }
        // The base message, then a line feed and the user's message when given.
        mrt::Ref<mrt::String> GetMessage() const override;

        mrt::Ref<mrt::String> userMessage;
        static void Bind(mrt::ClassBuilder<AssertionError>& c);
    };

    class AssertionMessages final : public mrt::Object
    {
        MRT_CLASS(AssertionMessages, mrt::Object)
    public:
        AssertionMessages() = delete;
        static mrt::Ref<mrt::String> GetMessage(const mrt::Ref<mrt::String>& failureMessage);
        static mrt::Ref<mrt::String> GetMessage(const mrt::Ref<mrt::String>& failureMessage, const mrt::Ref<mrt::String>& expected);
        static mrt::Ref<mrt::String> GetEqualityMessage(const mrt::Ref<mrt::Object>& actual, const mrt::Ref<mrt::Object>& expected,
                                                        bool expectEqual);
    };

    class Assert final : public mrt::Object
    {
        MRT_CLASS(Assert, mrt::Object)
    public:
        Assert() = delete;

        static inline bool raiseErrors = false;

        static void Fail(const mrt::Ref<mrt::String>& message, const mrt::Ref<mrt::String>& userMessage);

        // A destroyed engine object counts as null.
        static void AreEqual(const mrt::Ref<VezozEngine::Object>& expected, const mrt::Ref<VezozEngine::Object>& actual,
                             const mrt::Ref<mrt::String>& message);
        static void AreEqual(int32_t expected, int32_t actual);

        // The comparer is asked with actual first; engine-object types take the
        // engine-object form whatever the comparer. A null comparer raises
        // NullReferenceException.
        template<class T, class Comparer>
        static void AreEqual(const T& expected, const T& actual, const mrt::Ref<mrt::String>& message, const Comparer* comparer)
        {
            if constexpr (IsEngineObject<T>::value)
            {
                AreEqual(mrt::Ref<VezozEngine::Object>(expected), mrt::Ref<VezozEngine::Object>(actual), message);
            }
            else
            {
                if (comparer == nullptr)
                    mrt::Throw<mrt::NullReferenceException>();
                if (!(*comparer)(actual, expected))
                    Fail(AssertionMessages::GetEqualityMessage(AsObject(actual), AsObject(expected), true), message);
            }
        }
        // With the runtime's default equality of T.
        template<class T>
        static void AreEqual(const T& expected, const T& actual, const mrt::Ref<mrt::String>& message)
        {
            const DefaultEquality<T> comparer;
            AreEqual(expected, actual, message, &comparer);
        }

        // This runtime has no debugger to attach.
        static bool IsDebuggerAttached() { return false; }

        static void Bind(mrt::ClassBuilder<Assert>& c);

    private:
        template<class T> struct IsEngineObject : std::false_type {};
        template<class U> struct IsEngineObject<mrt::Ref<U>> : std::is_base_of<VezozEngine::Object, U> {};
        template<class T> struct DefaultEquality
        {
            bool operator()(const T& a, const T& b) const { return mrt::DefaultComparer<T>::Equal(a, b); }
        };
        template<class T>
        static mrt::Ref<mrt::Object> AsObject(const T& value)
        {
            if constexpr (mrt::detail::IsRef<T>::value)
                return mrt::Ref<mrt::Object>(value);
            else
                return mrt::BoxValue(value);
        }
    };

    void RegisterAssertionClasses(mrt::Assembly& coreModule);
}
