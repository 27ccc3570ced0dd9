/*
 * Builds a small assembly of its own and checks what the registry and reflection report about it.
 * Each type describes its members in a static Bind, and RegisterAssembly names the types; the
 * tests then look them up by name or through TypeOf and compare the two. Real instances serve as
 * the yardstick: field addresses found by reflection must equal the addresses C++ gives. The
 * registry is shared by the whole process, so the assembly is filled once, before the first test.
 * The last test covers a lookup cache that sits on top of the method search.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodCache.h"

// This file's own names: its test program compiles as one unit.
namespace ReflectionTestsFile
{

using namespace mrt;

namespace ReflTest {

// A bare marker: the tests ask only whether a field carries it.
class SerializeField final : public Attribute
{
    MRT_CLASS(SerializeField, Attribute)
};
// An attribute with data. The text given to Attr in a Bind goes through the constructor and is
// read back from OldName.
class FormerlySerializedAs final : public Attribute
{
    MRT_CLASS(FormerlySerializedAs, Attribute)
    explicit FormerlySerializedAs(std::string_view old) : OldName(Str(old)) {}
    FormerlySerializedAs() = default;
    Ref<String> OldName;
};

// An interface is an ordinary abstract C++ class without Object as its base. A class that has it
// must both inherit it and name it with Implements in Bind.
class IShape
{
public:
    virtual ~IShape() = default;
    virtual double Area() const = 0;
};
class INamed
{
public:
    virtual ~INamed() = default;
    virtual Ref<String> GetName() const = 0;
};

// A value type has no Object base and no class macro; the header its offsets count exists only in
// a box.
struct Point
{
    float x = 0, y = 0;
    static void Bind(ClassBuilder<Point>& c)
    {
        c.Field("x", &Point::x);
        c.Field("y", &Point::y);
    }
};

// An inline array is bound with FixedBuffer instead of Field, which gives the field a generated
// struct as its type.
struct Buffer
{
    int32_t count = 0;
    int32_t values[4] = {};
    static void Bind(ClassBuilder<Buffer>& c)
    {
        c.Field("count", &Buffer::count);
        c.FixedBuffer("values", &Buffer::values);
    }
};

// Angry is 2 and not 1, so a value's name can't be found by using its position in the list.
enum class Mood : int32_t { Calm = 0, Angry = 2 };

// A value with a reference in it.
struct Labelled
{
    int32_t order = 0;
    Ref<String> label;
    static void Bind(ClassBuilder<Labelled>& c)
    {
        c.Field("order", &Labelled::order);
        c.Field("label", &Labelled::label);
    }
};

// Abstract, since Area from IShape and Corners have no body here. Its members serve to test what a
// subclass finds through its parent.
class Shape : public Object, public IShape
{
    MRT_CLASS(Shape, Object)
    Ref<String> m_Label;
    int32_t m_Hidden = 0;
    virtual int32_t Corners() const = 0;
    int32_t Scale(int32_t by) { return by * 2; }
    int32_t Scale(int32_t by, int32_t more) { return by * more; }
    static void Bind(ClassBuilder<Shape>& c)
    {
        c.Implements<IShape>();
        c.Field("m_Label", &Shape::m_Label).Attr<FormerlySerializedAs>("label");
        // Private concerns the reflected flags alone; the C++ member stays public, so tests can
        // take its address.
        c.Field("m_Hidden", &Shape::m_Hidden).Private().Attr<SerializeField>();
        c.Method("Corners", &Shape::Corners).Virtual();
        // The cast picks one of the two overloads, because the bare name Scale would be ambiguous.
        // The list gives the parameter names in order.
        c.Method("Scale", static_cast<int32_t (Shape::*)(int32_t)>(&Shape::Scale), {"by"});
        c.Method("Scale", static_cast<int32_t (Shape::*)(int32_t, int32_t)>(&Shape::Scale), {"by", "more"});
    }
};

// The concrete class most tests look at, with one field for each kind of type: number, struct,
// enum, list, array and dictionary. Bind lists only what Square itself adds; IShape, the labels
// and Scale come from Shape.
class Square final : public Shape, public INamed
{
    MRT_CLASS(Square, Shape)
    double m_Side = 1;
    Point m_Origin;
    Mood m_Mood = Mood::Calm;
    Ref<List<int32_t>> m_Items;
    Ref<Array<float>> m_Weights;
    Ref<Dictionary<Ref<String>, int32_t>> m_Lookup;
    double Area() const override { return m_Side * m_Side; }
    int32_t Corners() const override { return 4; }
    Ref<String> GetName() const override { return Str("square"); }
    static int32_t Count() { return 7; }
    static void Bind(ClassBuilder<Square>& c)
    {
        c.Implements<INamed>();
        c.Field("m_Side", &Square::m_Side);
        c.Field("m_Origin", &Square::m_Origin);
        c.Field("m_Mood", &Square::m_Mood);
        c.Field("m_Items", &Square::m_Items);
        c.Field("m_Weights", &Square::m_Weights);
        c.Field("m_Lookup", &Square::m_Lookup);
        // Bound again although Shape has it, so that a search starting at Square finds Square's
        // own override first.
        c.Method("Corners", &Square::Corners);
        c.Method("Count", &Square::Count);
    }

    class Corner final : public Object
    {
        MRT_CLASS(Corner, Object)
        class Tip final : public Object
        {
            MRT_CLASS(Tip, Object)
        };
    };
};

// Has a single field, which makes its offset the size of the object header.
class Plain : public Object
{
    MRT_CLASS(Plain, Object)
    void* m_CachedPtr = nullptr;
    static void Bind(ClassBuilder<Plain>& c) { c.Field("m_CachedPtr", &Plain::m_CachedPtr); }
};

// Registered for int32_t alone, under the definition name with `1 for its one type parameter.
template <class T> class Pool final : public Object
{
    MRT_CLASS(Pool, Object)
    T m_Last{};
};

void RegisterAssembly()
{
    static bool done = false;
    // Adding a class name twice throws, so a repeated suite set-up must leave here.
    if (done)
        return;
    done = true;
    Assembly& a = Registry::Get().AddAssembly("ReflTest.dll");
    a.Register<SerializeField>("ReflTest", "SerializeField");
    a.Register<FormerlySerializedAs>("ReflTest", "FormerlySerializedAs");
    a.Register<IShape>("ReflTest", "IShape");
    a.Register<INamed>("ReflTest", "INamed");
    a.Register<Point>("ReflTest", "Point").Serializable();
    a.Register<Buffer>("ReflTest", "Buffer").Serializable();
    a.Register<Labelled>("ReflTest", "Labelled").Serializable();
    a.Register<Mood>("ReflTest", "Mood").Value("Calm", Mood::Calm).Value("Angry", Mood::Angry);
    a.Register<Shape>("ReflTest", "Shape");
    a.Register<Square>("ReflTest", "Square").Serializable();
    // A nested class is named by its path with slashes. The outer class has to be registered
    // before it, or the call is refused, so Square, Corner and Tip stay in this order.
    a.Register<Square::Corner>("ReflTest", "Square/Corner");
    a.Register<Square::Corner::Tip>("ReflTest", "Square/Corner/Tip");
    a.Register<Plain>("ReflTest", "Plain");
    a.Register<Pool<int32_t>>("ReflTest", "Pool`1").GenericArguments<int32_t>();
}

} // namespace ReflTest

using namespace ReflTest;

class ReflectionTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterAssembly(); }
};

TEST_F(ReflectionTests, ClassesAreFoundByAssemblyNamespaceAndName)
{
    Registry& r = Registry::Get();
    ClassInfo* square = r.FindClass("ReflTest.dll", "ReflTest", "Square");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square, TypeOf<Square>::Get());
    EXPECT_EQ(r.FindClass("ReflTest", "ReflTest", "Square"), square) << "the name without .dll finds it too";
    EXPECT_EQ(square->FullName(), "ReflTest.Square");
    EXPECT_EQ(square->GetAssembly()->Name(), "ReflTest.dll");

    // Nested classes are found by their full path. "Corner" alone is not found, though a class of
    // that name exists inside Square.
    struct Case
    {
        const char* name;
        ClassInfo* expected;
    } cases[] = {
        {"Square/Corner", TypeOf<Square::Corner>::Get()},
        {"Square/Corner/Tip", TypeOf<Square::Corner::Tip>::Get()},
        {"Square/Nothing", nullptr},
        {"Nothing", nullptr},
        {"Corner", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.FindClass("ReflTest.dll", "ReflTest", c.name), c.expected) << c.name;
    ClassInfo* corner = TypeOf<Square::Corner>::Get();
    EXPECT_EQ(corner->DeclaringType(), square);
    EXPECT_EQ(corner->FullName(), "ReflTest.Square/Corner");
    // A nested class reports no namespace of its own, yet its full name still starts with that of
    // the outer class.
    EXPECT_EQ(corner->Namespace(), "");
    EXPECT_EQ(r.FindClass("Other.dll", "ReflTest", "Square"), nullptr);
    EXPECT_EQ(r.FindClass("ReflTest.dll", "Other", "Square"), nullptr);
}

TEST_F(ReflectionTests, AnInstanceIsOfItsClassItsParentsAndEveryInterfaceTheyImplement)
{
    const Ref<Square> square = New<Square>();
    struct Case
    {
        ClassInfo* type;
        bool expected;
    };
    const Case cases[] = {
        {TypeOf<Square>::Get(), true}, {TypeOf<Shape>::Get(), true},  {TypeOf<Object>::Get(), true},
        {TypeOf<INamed>::Get(), true}, {TypeOf<IShape>::Get(), true}, {TypeOf<String>::Get(), false},
    };
    // IShape is implemented by the parent and INamed by Square itself, so the check has to look at
    // the interfaces of each class on the way up.
    for (const Case& c : cases)
        EXPECT_EQ(c.type->IsInstance(square.Get()), c.expected) << c.type->FullName();
    EXPECT_FALSE(TypeOf<Square>::Get()->IsInstance(nullptr));
    EXPECT_FALSE(TypeOf<Square>::Get()->IsInstance(Str("text").Get())) << "a class that is no parent";
}

TEST_F(ReflectionTests, FlagsParentsAndInterfaces)
{
    ClassInfo* shape = TypeOf<Shape>::Get();
    ClassInfo* square = TypeOf<Square>::Get();
    ClassInfo* ishape = TypeOf<IShape>::Get();
    ClassInfo* inamed = TypeOf<INamed>::Get();
    // A class with pure virtual functions is marked abstract without any call in its Bind or
    // registration.
    EXPECT_TRUE(shape->IsAbstract());
    EXPECT_FALSE(shape->CanCreateInstance());
    EXPECT_TRUE(square->IsSealed());
    EXPECT_TRUE(square->IsSerializable());
    EXPECT_EQ(square->Parent(), shape);
    EXPECT_EQ(shape->Parent(), TypeOf<Object>::Get());
    EXPECT_TRUE(ishape->IsInterface());
    EXPECT_TRUE(square->IsSubclassOf(ishape)) << "through the parent's interfaces";
    EXPECT_TRUE(square->IsSubclassOf(inamed));
    // The second argument set to false leaves interfaces out, so the same question that was true
    // above is now false.
    EXPECT_FALSE(square->IsSubclassOf(ishape, false));
    EXPECT_TRUE(square->HasParent(shape));
    EXPECT_FALSE(shape->IsSubclassOf(square));

    ClassInfo* point = TypeOf<Point>::Get();
    EXPECT_TRUE(point->IsValueType());
    EXPECT_EQ(point->TypeCode(), TypeCode::ValueType);
    EXPECT_EQ(point->Parent()->Name(), "ValueType");
    ClassInfo* mood = TypeOf<Mood>::Get();
    EXPECT_TRUE(mood->IsEnum());
    EXPECT_EQ(mood->UnderlyingType(), TypeOf<int32_t>::Get());
    // The boxed value 2 prints as the name registered for it.
    EXPECT_EQ(ToUtf8(BoxValue(Mood::Angry)->ToString()), "Angry");

    // One Register call for Pool<int32_t> yields two classes: the open definition, found here by
    // name, and the instance, which points back to it and lists int32_t as its argument.
    ClassInfo* def = Registry::Get().FindClass("ReflTest.dll", "ReflTest", "Pool`1");
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->IsGeneric());
    ClassInfo* pool = TypeOf<Pool<int32_t>>::Get();
    EXPECT_TRUE(pool->IsGenericInstance());
    EXPECT_EQ(pool->GenericDefinition(), def);
    EXPECT_EQ(pool->GenericArguments(), std::vector<ClassInfo*>{TypeOf<int32_t>::Get()});

    ClassInfo* list = TypeOf<List<int32_t>>::Get();
    EXPECT_EQ(list->Name(), "List`1");
    // The instantiated list is tied to the definition the class library's own assembly holds under
    // that name.
    EXPECT_EQ(list->GenericDefinition(), Registry::Get().FindClass("mscorlib.dll", "System.Collections.Generic", "List`1"));
    using Lookup = Dictionary<Ref<String>, int32_t>;
    EXPECT_EQ(TypeOf<Lookup>::Get()->GenericDefinition()->Name(), "Dictionary`2");
    EXPECT_EQ(TypeOf<Array<float>>::Get()->ElementClass(), TypeOf<float>::Get());
    EXPECT_EQ(TypeOf<Array<float>>::Get()->FullName(), "System.Single[]");
}

TEST_F(ReflectionTests, FieldsCarryTypeFlagsOffsetAndAttributes)
{
    ClassInfo* square = TypeOf<Square>::Get();
    Ref<Square> sq = New<Square>();
    // The expected addresses come from a live Square, so the rows hold for any padding the C++
    // layout has.
    struct Case
    {
        const char* name;
        ClassInfo* type;
        int32_t typeCode;
        const void* address;
    } cases[] = {
        {"m_Label", TypeOf<String>::Get(), TypeCode::String, &sq->m_Label},
        {"m_Hidden", TypeOf<int32_t>::Get(), TypeCode::I4, &sq->m_Hidden},
        {"m_Side", TypeOf<double>::Get(), TypeCode::R8, &sq->m_Side},
        {"m_Origin", TypeOf<Point>::Get(), TypeCode::ValueType, &sq->m_Origin},
        {"m_Mood", TypeOf<Mood>::Get(), TypeCode::ValueType, &sq->m_Mood},
        {"m_Items", TypeOf<List<int32_t>>::Get(), TypeCode::GenericInst, &sq->m_Items},
        {"m_Weights", TypeOf<Array<float>>::Get(), TypeCode::SzArray, &sq->m_Weights},
    };
    for (const Case& c : cases)
    {
        FieldInfo* f = square->FindField(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->GetType(), c.type) << c.name;
        // The code describes the kind of type, so it's coarser than the type itself: the struct
        // Point and the enum Mood both give ValueType.
        EXPECT_EQ(f->TypeCode(), c.typeCode) << c.name;
        EXPECT_EQ(f->AddressIn(sq.Get()), c.address) << c.name << ": offset counts from the object start";
    }
    EXPECT_EQ(TypeOf<Plain>::Get()->FindField("m_CachedPtr")->Offset(), 16) << "the first field follows the 16-byte header";
    // The search goes on into the parent, and the field still names the class that declared it.
    EXPECT_EQ(square->FindField("m_Label")->DeclaringType(), TypeOf<Shape>::Get()) << "found in the parent";
    EXPECT_EQ(square->FindField("nothing"), nullptr);

    FieldInfo* hidden = square->FindField("m_Hidden");
    EXPECT_FALSE(hidden->IsPublic());
    // The access level is one value inside a group of bits, so the other flags must be masked off
    // before comparing.
    EXPECT_EQ(hidden->Flags() & FieldAttributes::AccessMask, FieldAttributes::Private);
    EXPECT_TRUE(hidden->HasAttribute<SerializeField>());
    FieldInfo* label = square->FindField("m_Label");
    EXPECT_TRUE(label->IsPublic());
    EXPECT_FALSE(label->HasAttribute<SerializeField>());
    ASSERT_TRUE(label->GetAttribute<FormerlySerializedAs>());
    EXPECT_EQ(ToUtf8(label->GetAttribute<FormerlySerializedAs>()->OldName), "label");

    // Value-type fields count a 16-byte header too, so unboxing is +16.
    ClassInfo* point = TypeOf<Point>::Get();
    EXPECT_EQ(point->FindField("x")->Offset(), 16);
    // x is a 4-byte float at 16, so y follows at 20. In the bare struct they lie at 0 and 4.
    EXPECT_EQ(point->FindField("y")->Offset(), 20);
    Ref<Object> boxed = BoxValue(Point{1.5f, 2.5f});
    EXPECT_EQ(*static_cast<float*>(point->FindField("y")->AddressIn(boxed.Get())), 2.5f);

    // The generic list keeps its item array at +16 and its count at +24.
    ClassInfo* list = TypeOf<List<int32_t>>::Get();
    EXPECT_EQ(list->FindField("_items")->Offset(), 16);
    EXPECT_EQ(list->FindField("_size")->Offset(), 24);
}

// Its box holds its own copy, counted; untyped arrays of it are refused,
// since they would copy and free it by bytes.
TEST_F(ReflectionTests, AValueTypeWithReferencesIsCopiedByItsOwnOperations)
{
    ClassInfo* labelled = TypeOf<Labelled>::Get();
    EXPECT_TRUE(labelled->IsValueType());
    EXPECT_TRUE(labelled->HoldsReferences());
    EXPECT_FALSE(TypeOf<Point>::Get()->HoldsReferences());

    Ref<String> text = Str("kept");
    // Watches the text without holding it, so the checks below can tell when the last strong
    // reference goes.
    WeakRef<String> watch(text);
    {
        Labelled value;
        value.order = 3;
        value.label = text;
        Ref<Object> box = BoxValue(value);
        // Once this and value.label are cleared, the box's copy is the one strong reference left.
        // Had the box copied plain bytes without counting, the text would be freed here.
        text = nullptr;
        value.label = nullptr;
        EXPECT_TRUE(watch.Lock()) << "the box keeps the label alive";
        Labelled copy = Unbox<Labelled>(box);
        EXPECT_EQ(copy.order, 3);
        EXPECT_EQ(ToUtf8(copy.label), "kept");
        FieldInfo* label = labelled->FindField("label");
        ASSERT_NE(label, nullptr);
        // The field's address lies inside the box, and the label there is the same one the unboxed
        // copy refers to.
        EXPECT_EQ(*static_cast<Ref<String>*>(label->AddressIn(box.Get())), copy.label);
    }
    EXPECT_FALSE(watch.Lock()) << "freeing the box and the copies frees the label";
    EXPECT_THROW(ArrayBase::New(labelled, 2), NotSupportedException::Throwable);
    // Point has no references, so copying it by bytes is enough and the untyped array is allowed.
    EXPECT_NO_THROW(ArrayBase::New(TypeOf<Point>::Get(), 2));
}

TEST_F(ReflectionTests, FixedBufferFieldIsTypedByItsGeneratedStruct)
{
    FieldInfo* f = TypeOf<Buffer>::Get()->FindField("values");
    ASSERT_NE(f, nullptr);
    // The header takes 16 bytes and count another 4.
    EXPECT_EQ(f->Offset(), 16 + 4);
    ClassInfo* gen = f->GetType();
    EXPECT_EQ(gen->Name(), "<values>e__FixedBuffer");
    EXPECT_TRUE(gen->IsValueType());
    // Four elements of 4 bytes. The generated struct spans the whole buffer, though the one field
    // looked up in it has the type of a single element.
    EXPECT_EQ(gen->ValueSize(), 16);
    ASSERT_NE(gen->FindField("FixedElementField"), nullptr);
    EXPECT_EQ(gen->FindField("FixedElementField")->GetType(), TypeOf<int32_t>::Get());
    // The element type and count can be read here without parsing the generated struct's name.
    Ref<FixedBufferAttribute> a = f->GetAttribute<FixedBufferAttribute>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ElementType, TypeOf<int32_t>::Get());
    EXPECT_EQ(a->Length, 4);
}

TEST_F(ReflectionTests, MethodsByNameCountAndFilter)
{
    ClassInfo* square = TypeOf<Square>::Get();
    ClassInfo* shape = TypeOf<Shape>::Get();
    struct Case
    {
        const char* name;
        // The number of parameters, where -1 accepts any. With 1 or 2 it picks one of the two
        // Scale overloads; 3 matches none.
        int32_t count;
        uint32_t filter;
        // The search starts at Square, so Scale is reported with Shape as its declarer, and
        // DeclaredOnly makes it vanish. Corners is found on Square, which comes before its parent.
        ClassInfo* declaredBy; // null: not found
    } cases[] = {
        {"Scale", -1, 0, shape},
        {"Scale", 1, 0, shape},
        {"Scale", 2, 0, shape},
        {"Scale", 3, 0, nullptr},
        {"Scale", -1, MethodFilter::DeclaredOnly, nullptr},
        {"Corners", 0, 0, square},
        {"Count", 0, MethodFilter::NoStatic, nullptr},
        {"Count", 0, MethodFilter::NoInstance, square},
        {"Corners", -1, MethodFilter::NoInstance, nullptr},
        {"Missing", -1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        MethodInfo* m = square->FindMethod(c.name, c.count, c.filter);
        EXPECT_EQ(m ? m->DeclaringType() : nullptr, c.declaredBy) << c.name << " " << c.count << " " << c.filter;
    }
    MethodInfo* scale2 = square->FindMethod("Scale", 2);
    EXPECT_EQ(scale2->Parameter(1).name, "more");
    EXPECT_EQ(scale2->ReturnType(), TypeOf<int32_t>::Get());
    // The signature lists registered type names without parameter names or return type, which
    // keeps the two overloads apart.
    EXPECT_EQ(scale2->Signature(), "Scale(System.Int32,System.Int32)");
    EXPECT_TRUE(square->FindMethod("Count")->IsStatic());
    // Starts from the parent's method and arrives at the version a Square would run.
    EXPECT_EQ(square->FindOverride(shape->FindMethod("Corners"))->DeclaringType(), square);
    EXPECT_EQ(TypeOf<IEnumerator>::Get()->FindMethod("MoveNext", 0)->ReturnType(), TypeOf<bool>::Get());
}

TEST_F(ReflectionTests, CreateInstanceAndTypeObjects)
{
    Ref<Object> o = TypeOf<Square>::Get()->CreateInstance();
    ASSERT_TRUE(Is<Square>(o));
    EXPECT_EQ(o->GetClass(), TypeOf<Square>::Get());
    Ref<Object> p = TypeOf<Point>::Get()->CreateInstance();
    EXPECT_EQ(p->GetClass(), TypeOf<Point>::Get()) << "a value type gives a zeroed box";
    // An abstract class has nothing to construct, and this is reported as a missing method.
    EXPECT_THROW(TypeOf<Shape>::Get()->CreateInstance(), MissingMethodException::Throwable);
    Ref<Type> t = TypeOf<Square>::Get()->GetTypeObject();
    // References are compared by the object they point to, so this holds only if the type object
    // is kept and handed out again.
    EXPECT_EQ(t, TypeOf<Square>::Get()->GetTypeObject()) << "one type object per class";
    EXPECT_EQ(ClassInfo::FromTypeObject(t), TypeOf<Square>::Get());
    EXPECT_EQ(ToUtf8(t->ToString()), "ReflTest.Square");
}

TEST_F(ReflectionTests, RegisteringTwiceOrWithoutParentIsRefused)
{
    Assembly& a = Registry::Get().AddAssembly("ReflTest.dll");
    // Square was registered by the fixture, and a second class of that name would make lookups
    // ambiguous.
    EXPECT_THROW(a.AddClass("ReflTest", "Square", ClassKind::Class), InvalidOperationException::Throwable);
    // The outer class "Missing" doesn't exist, so the inner one has nothing to be nested in.
    EXPECT_THROW(a.AddClass("ReflTest", "Missing/Inner", ClassKind::Class), InvalidOperationException::Throwable);
}

TEST_F(ReflectionTests, MethodCacheKeysByClassAndFullName)
{
    // Every name hashes alike here: the cache must still tell them apart.
    struct SameHash
    {
        // A constant hash sends every key to the same bucket, which leaves key equality as the
        // only thing that can tell entries apart.
        size_t operator()(const MethodCacheKey&) const noexcept { return 42; }
    };
    BasicMethodCache<SameHash> cache;
    ClassInfo* square = TypeOf<Square>::Get();
    MethodInfo* corners = cache.FindInstanceMethod(square, "Corners");
    MethodInfo* scale = cache.FindInstanceMethod(square, "Scale");
    ASSERT_NE(corners, nullptr);
    ASSERT_NE(scale, nullptr);
    EXPECT_NE(corners, scale);
    // Asked again after both entries are in, so each answer has to come from the right one of two
    // colliding keys.
    EXPECT_EQ(cache.FindInstanceMethod(square, "Corners"), corners);
    EXPECT_EQ(cache.FindInstanceMethod(square, "Scale"), scale);
    EXPECT_EQ(cache.FindInstanceMethod(square, "Count"), nullptr) << "static methods are not messages";
    // The same method name on another class is a separate key; a cache keyed by name alone would
    // return Square's override here.
    EXPECT_EQ(cache.FindInstanceMethod(TypeOf<Shape>::Get(), "Corners")->DeclaringType(), TypeOf<Shape>::Get());
    // The entries are Corners, Scale and Count on Square, and Corners on Shape. The failed search
    // for Count is kept as well, and the repeated lookups added nothing.
    EXPECT_EQ(cache.Size(), 4u);
}

}  // namespace ReflectionTestsFile
