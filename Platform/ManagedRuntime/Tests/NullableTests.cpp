/*
 * Checks mrt::Nullable both as a C++ value with an empty and a set state and as a registered value
 * type seen through reflection. The second test boxes a value and reads it back at the addresses
 * reflection gives, so the registered fields must match the real layout. Neither test registers
 * anything first: asking TypeOf for an instantiation is enough.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Nullable.h"

TEST(Nullable, EmptyAndSetValuesBehaveAsTheClassLibrarys)
{
    mrt::Nullable<double> none;
    EXPECT_FALSE(none.HasValue());
    EXPECT_EQ(none.GetValueOrDefault(), 0.0);
    EXPECT_EQ(none.GetValueOrDefault(2.5), 2.5);
    // Value() refuses an empty nullable, whereas the two GetValueOrDefault forms above answer 0.0
    // and 2.5.
    EXPECT_THROW(none.Value(), mrt::InvalidOperationException::Throwable);

    mrt::Nullable<double> zero = 0.0;
    EXPECT_TRUE(zero.HasValue()) << "zero with a value differs from no value";
    EXPECT_EQ(zero.Value(), 0.0);
    EXPECT_FALSE(zero == none);
    EXPECT_TRUE(none == mrt::Nullable<double>());
    EXPECT_TRUE(zero == 0.0);
    EXPECT_FALSE(none == 0.0);
    zero.Reset();
    EXPECT_TRUE(zero == none);
}

TEST(Nullable, RegistersAsOneGenericDefinitionWithItsTwoFields)
{
    mrt::ClassInfo* d = mrt::TypeOf<mrt::Nullable<double>>::Get();
    mrt::ClassInfo* i = mrt::TypeOf<mrt::Nullable<int32_t>>::Get();
    ASSERT_NE(d, i);
    EXPECT_TRUE(d->IsValueType());
    EXPECT_EQ(d, mrt::TypeOf<mrt::Nullable<double>>::Get());
    ASSERT_NE(d->GenericDefinition(), nullptr);
    // The double and int32_t forms are separate classes that share one definition, and
    // IsNullableClass must accept such an instance but not its argument type or null.
    EXPECT_EQ(d->GenericDefinition(), i->GenericDefinition());
    EXPECT_EQ(d->GenericDefinition()->Name(), "Nullable`1");
    ASSERT_EQ(d->GenericArguments().size(), 1u);
    EXPECT_EQ(d->GenericArguments()[0], mrt::TypeOf<double>::Get());
    EXPECT_TRUE(mrt::detail::IsNullableClass(d));
    EXPECT_FALSE(mrt::detail::IsNullableClass(mrt::TypeOf<double>::Get()));
    EXPECT_FALSE(mrt::detail::IsNullableClass(nullptr));

    // The fields lie where the struct keeps them, so field access by
    // reflection reads the same value.
    ASSERT_EQ(d->Fields().size(), 2u);
    EXPECT_EQ(d->Fields()[0]->Name(), "hasValue");
    EXPECT_EQ(d->Fields()[1]->Name(), "value");
    mrt::Ref<mrt::Object> box = mrt::BoxValue(mrt::Nullable<double>(4.25));
    EXPECT_TRUE(*static_cast<bool*>(d->Fields()[0]->AddressIn(box.Get())));
    EXPECT_EQ(*static_cast<double*>(d->Fields()[1]->AddressIn(box.Get())), 4.25);
}
