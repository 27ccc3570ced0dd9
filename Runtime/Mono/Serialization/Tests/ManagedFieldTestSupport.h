/*
 * Declares the classes that the transfer tests work on. C++ members mean nothing to the managed
 * runtime by themselves: a Bind function tells it the fields, their order, their attributes and
 * the methods, and the command lists follow that order. Some classes are two layouts of the same
 * data, so that a stream or tree of one can be read into the other: Older for Everything,
 * BeforeRename for Renamed. MFScriptHost is the native side, an object that keeps a managed
 * instance through MFScriptRef. Callbacks of Item and CallbackOnly are logged in the static
 * Item::s_Calls, which the fixture clears before a test.
 */
#pragma once

// Managed classes for the managed-field transfer tests: the core module's
// engine classes, value types and composite wrappers as the transfer looks
// them up, engine objects with managed wrappers, and a game assembly of
// script and serializable classes with every field kind.

#include <string>
#include <vector>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/Serialization/SerializableManagedRef.h"
#include "testing/TestCoreModule.h"

// A forward declaration is enough for the pointer that CreateTestMonoManager returns.
class MonoManager;

// Engine objects that managed fields refer to.
class MFTexture : public NamedObject
{
    // Needs the matching RUNTIME_TYPE_RECORD in the .cpp, which defines s_TypeRecord.
    DECLARE_RUNTIME_TYPE(MFTexture, NamedObject)
public:
    explicit MFTexture(MemLabelId label) : NamedObject(label) {}
};
class MFMaterial : public NamedObject
{
    DECLARE_RUNTIME_TYPE(MFMaterial, NamedObject)
public:
    explicit MFMaterial(MemLabelId label) : NamedObject(label) {}
};

// A script host: its managed instance kept by its reference.
class MFScriptRef final : public ObjectStoredSerializableManagedRef
{
public:
    // The host passed in is ignored, here and in the next three methods: the instance lives in
    // this reference, so one MFScriptRef serves one host.
    bool IsInstanceNull(Object&) const override { return m_Instance == nullptr; }
    bool HasInstance(Object&) const override { return m_Instance != nullptr; }
    ScriptingObjectPtr GetInstance(Object&) const override { return m_Instance; }
    void SetInstance(Object&, const ScriptingObjectPtr& instance) override { m_Instance = instance; }
    core::string GetScriptErrorMessage() const override { return "The script of this host is not supported"; }
    ScriptingObjectPtr m_Instance;
};

class MFScriptHost : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(MFScriptHost, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MFScriptHost(MemLabelId label) : EditorExtension(label) {}
    bool HasScriptOwnedManagedPeer() const override { return true; }
    // Runs while the host is still whole. ReleaseInstance gets the host itself, so leaving this to
    // the destructors would be too late.
    void CleanupBeforeDestroy() override { m_Ref.ReleaseInstance(*this); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the calls is the layout of the stream: base class, m_Enabled, padding,
        // first part of m_Ref, m_Name, second part of m_Ref. Reading and writing share this
        // template, so a changed order no longer fits data written before.
        Super::Transfer(transfer);
        transfer.Transfer(m_Enabled, "m_Enabled");
        // m_Enabled takes one byte; this pads the stream so that what follows starts on a boundary
        // again.
        transfer.Align();
        // m_Ref is transferred in two passes, told apart by the last argument: true before m_Name
        // and false after it.
        m_Ref.Transfer(*this, transfer, true);
        transfer.Transfer(m_Name, "m_Name");
        m_Ref.Transfer(*this, transfer, false);
    }

    uint8_t m_Enabled = 1;
    core::string m_Name;
    MFScriptRef m_Ref;
};

namespace MFTest
{
    using TestCoreModule::EngineObject;
    using TestCoreModule::MonoBehaviour;
    class ScriptableObject : public EngineObject
    {
        MRT_CLASS(ScriptableObject, EngineObject)
    };
    // The EngineObject base makes a field of this class a reference to an engine object: it gets a
    // single command, and the class is not entered as nested data.
    class Texture : public EngineObject
    {
        MRT_CLASS(Texture, EngineObject)
    };
    class Material : public EngineObject
    {
        MRT_CLASS(Material, EngineObject)
    };
    // On a private field this attribute lets it be serialized; Everything::secret is the example.
    class SerializeField final : public mrt::Attribute
    {
        MRT_CLASS(SerializeField, mrt::Attribute)
    };
    // Does the same for a whole class: PrivateScript::inner is private and has no attribute of its
    // own.
    class SerializePrivateVariables final : public mrt::Attribute
    {
        MRT_CLASS(SerializePrivateVariables, mrt::Attribute)
    };
    // The engine's former-name attribute as the transfer sees it: a class of
    // that name holding the old name in "m_oldName".
    class FormerName final : public mrt::Attribute
    {
        MRT_CLASS(FormerName, mrt::Attribute)
    public:
        explicit FormerName(const char* oldName = "") : m_oldName(mrt::String::FromUtf8(oldName)) {}
        mrt::Ref<mrt::String> m_oldName;
        // Binding the field lets the old name be read through the runtime's field lookup, private
        // or not.
        static void Bind(mrt::ClassBuilder<FormerName>& c) { c.Field("m_oldName", &FormerName::m_oldName).Private(); }
    };
    // Not a managed object itself. A class derives from it in C++ and also has to say Implements
    // in its Bind, because the runtime does not see C++ bases.
    struct ISerializationCallbackReceiver
    {
        virtual ~ISerializationCallbackReceiver() = default;
        virtual void OnBeforeSerialize() = 0;
        virtual void OnAfterDeserialize() = 0;
        static void Bind(mrt::ClassBuilder<ISerializationCallbackReceiver>& c)
        {
            // The engine's core class table holds these methods as found under these names, so the
            // strings must stay as they are.
            c.Method("OnBeforeSerialize", &ISerializationCallbackReceiver::OnBeforeSerialize);
            c.Method("OnAfterDeserialize", &ISerializationCallbackReceiver::OnAfterDeserialize);
        }
    };

    using TestCoreModule::Vector3;
    struct Vector2Int { int32_t x, y; };
    struct Color { float r, g, b, a; };
    struct Matrix4x4 { float m[16]; };
    struct Color32 { uint8_t r, g, b, a; };
    struct LayerMask { uint32_t mask; };
    struct PropertyName { int32_t id; };

    // Wrappers of composite values: the native value's address first.
    template<class Native>
    class Wrapper : public mrt::Object
    {
    public:
        // The wrapper owns the native value, which is made with it and deleted with it. Change the
        // value through the pointer; do not replace or delete the pointer. It has to stay the
        // first member.
        Native* m_Ptr = new Native();
        ~Wrapper() override { delete m_Ptr; }
    };
    // With the leading colons the name means the native class; inside MFTest the bare name means
    // this wrapper.
    class AnimationCurve final : public Wrapper<::AnimationCurve>
    {
        // The managed base is given as mrt::Object, because Wrapper is a C++ helper that is not
        // registered with the runtime.
        MRT_CLASS(AnimationCurve, mrt::Object)
    };
    class Gradient final : public Wrapper<::Gradient>
    {
        MRT_CLASS(Gradient, mrt::Object)
    };
    class RectOffset final : public Wrapper<::RectOffset>
    {
        MRT_CLASS(RectOffset, mrt::Object)
    };
    // The GUI module's style; counts its after-read calls.
    class GUIStyle final : public Wrapper<::GUIStyle>
    {
        MRT_CLASS(GUIStyle, mrt::Object)
    public:
        // Static and not cleared by the fixture, so a test must reset it or compare the
        // difference.
        static inline int s_AfterDeserialize = 0;
        void InternalOnAfterDeserialize() { ++s_AfterDeserialize; }
        static void Bind(mrt::ClassBuilder<GUIStyle>& c) { c.Method("InternalOnAfterDeserialize", &GUIStyle::InternalOnAfterDeserialize); }
    };
    // A style class without the after-read method.
    class BareStyle final : public Wrapper<::GUIStyle>
    {
        // Wraps the same native type as GUIStyle, so the two differ in their class name and in the
        // missing method.
        MRT_CLASS(BareStyle, mrt::Object)
    };

    // ----- game assembly ---------------------------------------------------

    enum class Mode : int32_t { Off = 0, On = 7 };
    // The 64-bit underlying type is the point: a field of this enum logs an unsupported type
    // message and gets no command, while Mode, an int32_t enum, is handled as a plain Int32.
    enum class Huge : uint64_t { Small = 0 };

    // A value type: a field holds it in place, its command has isValueType set, and an array of it
    // holds the values themselves and not references.
    struct Stats
    {
        int32_t level;
        float speed;
        static void Bind(mrt::ClassBuilder<Stats>& c)
        {
            // Nested data types carry this mark. Script classes such as Everything go without it,
            // as they derive from MonoBehaviour.
            c.Serializable();
            c.Field("level", &Stats::level);
            c.Field("speed", &Stats::speed);
        }
    };
    struct Buffers
    {
        int32_t ints[4];
        int16_t shorts[4];
        static void Bind(mrt::ClassBuilder<Buffers>& c)
        {
            c.Serializable();
            // FixedBuffer is used in place of Field for C arrays inside a struct; the field's
            // command then carries kFieldMetaFixedBuffer. The data is stored in place, 16 bytes
            // for ints and 8 for shorts.
            c.FixedBuffer("ints", &Buffers::ints);
            c.FixedBuffer("shorts", &Buffers::shorts);
        }
    };

    class Item : public mrt::Object, public ISerializationCallbackReceiver
    {
        MRT_CLASS(Item, mrt::Object)
    public:
        int32_t count = 0;
        mrt::Ref<mrt::String> label;
        mrt::Ref<Texture> icon;
        // Counts constructor runs, whoever makes the Item, so a test can tell whether a read made
        // a new object or filled an old one. It runs on from test to test.
        static inline int s_Constructed = 0;
        // One log for the callbacks of Item and CallbackOnly, in call order. An entry holds the
        // count at the time of the call: an item with count 6 logs "before:6" on writing, and
        // "after:6" on reading shows that count was filled in before the callback ran.
        static inline std::vector<std::string> s_Calls;
        Item() { ++s_Constructed; }
        void OnBeforeSerialize() override { s_Calls.push_back("before:" + std::to_string(count)); }
        void OnAfterDeserialize() override { s_Calls.push_back("after:" + std::to_string(count)); }
        static void Bind(mrt::ClassBuilder<Item>& c)
        {
            // Implements is needed besides the C++ base class; without it the runtime would not
            // know that Item has the two callbacks bound below.
            c.Serializable().Implements<ISerializationCallbackReceiver>();
            c.Field("count", &Item::count);
            c.Field("label", &Item::label);
            c.Field("icon", &Item::icon);
            c.Method("OnBeforeSerialize", &Item::OnBeforeSerialize);
            c.Method("OnAfterDeserialize", &Item::OnAfterDeserialize);
        }
    };

    // Numbers and text only.
    class Plain final : public mrt::Object
    {
        MRT_CLASS(Plain, mrt::Object)
    public:
        int32_t value = 0;
        mrt::Ref<mrt::String> name;
        // A field of its own class, which is no engine object. It is left out of the command list,
        // so the list ends after value and name and does not nest.
        mrt::Ref<Plain> next;
        static void Bind(mrt::ClassBuilder<Plain>& c)
        {
            c.Serializable();
            c.Field("value", &Plain::value);
            c.Field("name", &Plain::name);
            c.Field("next", &Plain::next);
        }
    };

    class BaseScript : public MonoBehaviour
    {
        MRT_CLASS(BaseScript, MonoBehaviour)
    public:
        int32_t baseValue = 0;
        // Bound here and not repeated in Everything, whose list still starts with baseValue, as
        // base class fields come first.
        static void Bind(mrt::ClassBuilder<BaseScript>& c) { c.Field("baseValue", &BaseScript::baseValue); }
    };

    // The broad sample class. The expected list in the command list test spells out its fields in
    // Bind order, so adding or moving a c.Field line means updating that list.
    class Everything final : public BaseScript
    {
        MRT_CLASS(Everything, BaseScript)
    public:
        bool flag = false;
        int32_t number = 0;
        int64_t wide = 0;
        uint8_t octet = 0;
        char16_t letter = 0;
        double precise = 0;
        float ratio = 0;
        Mode mode = Mode::Off;
        // Bound like the other fields, but its 64-bit enum type gets it refused with a message.
        Huge huge = Huge::Small;
        mrt::Ref<mrt::String> title;
        Vector3 position{};
        Color tint{};
        Matrix4x4 matrix{};
        Color32 packed{};
        LayerMask layers{};
        PropertyName property{};
        Vector2Int cell{};
        mrt::Ref<mrt::Array<int32_t>> numbers;
        mrt::Ref<mrt::List<float>> ratios;
        mrt::Ref<mrt::Array<uint8_t>> bytes;
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> words;
        Stats stats{};
        mrt::Ref<mrt::Array<Stats>> statsArray;
        Buffers buffers{};
        mrt::Ref<Item> item;
        mrt::Ref<mrt::List<mrt::Ref<Item>>> items;
        mrt::Ref<Texture> texture;
        mrt::Ref<mrt::List<mrt::Ref<Texture>>> textures;
        mrt::Ref<AnimationCurve> curve;
        mrt::Ref<Gradient> gradient;
        mrt::Ref<RectOffset> padding;
        // An array of wrappers, against the single wrapper in padding.
        mrt::Ref<mrt::Array<mrt::Ref<RectOffset>>> paddings;
        // Left out.
        int32_t hidden = 0;
        // Private, yet serialized, because Bind gives it SerializeField.
        int32_t secret = 0;
        int32_t fixedValue = 0;
        int32_t skipped = 0;
        mrt::Ref<mrt::Action<>> changed;
        mrt::Ref<mrt::Dictionary<int32_t, int32_t>> table;
        // Serialized as well: its class is an engine object, so the field is a reference to
        // another script and does not nest Everything in itself. Plain::next is the opposite case.
        mrt::Ref<Everything> self;
        static inline int32_t s_Shared = 0;

        static void Bind(mrt::ClassBuilder<Everything>& c)
        {
            c.Field("flag", &Everything::flag);
            c.Field("number", &Everything::number);
            c.Field("wide", &Everything::wide);
            c.Field("octet", &Everything::octet);
            c.Field("letter", &Everything::letter);
            c.Field("precise", &Everything::precise);
            c.Field("ratio", &Everything::ratio);
            c.Field("mode", &Everything::mode);
            c.Field("huge", &Everything::huge);
            c.Field("title", &Everything::title);
            c.Field("position", &Everything::position);
            c.Field("tint", &Everything::tint);
            c.Field("matrix", &Everything::matrix);
            c.Field("packed", &Everything::packed);
            c.Field("layers", &Everything::layers);
            c.Field("property", &Everything::property);
            c.Field("cell", &Everything::cell);
            c.Field("numbers", &Everything::numbers);
            c.Field("ratios", &Everything::ratios);
            c.Field("bytes", &Everything::bytes);
            c.Field("words", &Everything::words);
            c.Field("stats", &Everything::stats);
            c.Field("statsArray", &Everything::statsArray);
            c.Field("buffers", &Everything::buffers);
            c.Field("item", &Everything::item);
            c.Field("items", &Everything::items);
            c.Field("texture", &Everything::texture);
            c.Field("textures", &Everything::textures);
            c.Field("curve", &Everything::curve);
            c.Field("gradient", &Everything::gradient);
            c.Field("padding", &Everything::padding);
            c.Field("paddings", &Everything::paddings);
            // Private without an attribute, which keeps it out of the list; the next line differs
            // from it by the attribute alone.
            c.Field("hidden", &Everything::hidden).Private();
            c.Field("secret", &Everything::secret).Private().Attr<SerializeField>();
            // From here to table the fields are refused one by one for their mark or their type:
            // read-only, not serialized, a delegate, a dictionary.
            c.Field("fixedValue", &Everything::fixedValue).ReadOnly();
            c.Field("skipped", &Everything::skipped).NonSerialized();
            c.Field("changed", &Everything::changed);
            c.Field("table", &Everything::table);
            c.Field("self", &Everything::self);
            // Takes the address of the variable itself, since a static field has no instance to
            // count an offset from.
            c.StaticField("shared", &s_Shared);
        }
    };

    // A class reaching itself through serializable class fields.
    class CycleB;
    class CycleA final : public mrt::Object
    {
        MRT_CLASS(CycleA, mrt::Object)
    public:
        mrt::Ref<CycleB> b;
        // Just declared here, because CycleB is still an incomplete type at this point; the body
        // stands in the .cpp.
        static void Bind(mrt::ClassBuilder<CycleA>& c);
    };
    class CycleB final : public mrt::Object
    {
        MRT_CLASS(CycleB, mrt::Object)
    public:
        mrt::Ref<CycleA> a;
        static void Bind(mrt::ClassBuilder<CycleB>& c)
        {
            c.Serializable();
            c.Field("a", &CycleB::a);
        }
    };
    class CycleScript final : public MonoBehaviour
    {
        MRT_CLASS(CycleScript, MonoBehaviour)
    public:
        // The way into the cycle, at depth 0. It goes on through b and a in turn, until the limit
        // leaves eight commands.
        mrt::Ref<CycleA> start;
        static void Bind(mrt::ClassBuilder<CycleScript>& c) { c.Field("start", &CycleScript::start); }
    };

    // Private fields serialize through the class attribute.
    class PrivateScript final : public MonoBehaviour
    {
        MRT_CLASS(PrivateScript, MonoBehaviour)
    public:
        int32_t inner = 0;
        static void Bind(mrt::ClassBuilder<PrivateScript>& c)
        {
            c.Attr<SerializePrivateVariables>();
            c.Field("inner", &PrivateScript::inner).Private();
        }
    };

    class AbstractScript : public MonoBehaviour
    {
        MRT_CLASS(AbstractScript, MonoBehaviour)
    public:
        // Pure virtual, so no instance can be made of this class itself. It binds nothing of its
        // own either.
        virtual void Run() = 0;
    };

    // Callbacks and no fields.
    class CallbackOnly final : public MonoBehaviour, public ISerializationCallbackReceiver
    {
        MRT_CLASS(CallbackOnly, MonoBehaviour)
    public:
        // Logs into Item's list, so that one list shows the order of calls over both classes; the
        // "only:" prefix tells them apart.
        void OnBeforeSerialize() override { Item::s_Calls.push_back("only:before"); }
        void OnAfterDeserialize() override { Item::s_Calls.push_back("only:after"); }
        static void Bind(mrt::ClassBuilder<CallbackOnly>& c)
        {
            c.Implements<ISerializationCallbackReceiver>();
            c.Method("OnBeforeSerialize", &CallbackOnly::OnBeforeSerialize);
            c.Method("OnAfterDeserialize", &CallbackOnly::OnAfterDeserialize);
        }
    };

    // References and plain data side by side, for the remap program.
    class Linked final : public MonoBehaviour
    {
        MRT_CLASS(Linked, MonoBehaviour)
    public:
        // count and plain drop out of the remap list, as neither leads to an engine object. item
        // stays for its icon and its callbacks, though its own count and label are left out.
        int32_t count = 0;
        mrt::Ref<Plain> plain;
        mrt::Ref<Item> item;
        mrt::Ref<Texture> texture;
        mrt::Ref<mrt::List<mrt::Ref<Texture>>> textures;
        // An array here, where Everything has a List of Item; the commands nested below it are
        // built in the same way.
        mrt::Ref<mrt::Array<mrt::Ref<Item>>> items;
        static void Bind(mrt::ClassBuilder<Linked>& c)
        {
            c.Field("count", &Linked::count);
            c.Field("plain", &Linked::plain);
            c.Field("item", &Linked::item);
            c.Field("texture", &Linked::texture);
            c.Field("textures", &Linked::textures);
            c.Field("items", &Linked::items);
        }
    };

    // GUI styles as script fields.
    class Skinned final : public MonoBehaviour
    {
        MRT_CLASS(Skinned, MonoBehaviour)
    public:
        // The managed wrapper class from above, registered in the IMGUI assembly, not the native
        // ::GUIStyle that it owns.
        mrt::Ref<GUIStyle> style;
        mrt::Ref<mrt::Array<mrt::Ref<GUIStyle>>> styles;
        static void Bind(mrt::ClassBuilder<Skinned>& c)
        {
            c.Field("style", &Skinned::style);
            c.Field("styles", &Skinned::styles);
        }
    };
    class BareSkinned final : public MonoBehaviour
    {
        MRT_CLASS(BareSkinned, MonoBehaviour)
    public:
        // The same field as in Skinned, but with a style class that has no
        // InternalOnAfterDeserialize, so a transfer has to do without that call.
        mrt::Ref<BareStyle> style;
        static void Bind(mrt::ClassBuilder<BareSkinned>& c) { c.Field("style", &BareSkinned::style); }
    };

    // An older layout of Everything's numbers, for stored trees.
    class Older final : public MonoBehaviour
    {
        MRT_CLASS(Older, MonoBehaviour)
    public:
        // The fields have the same names as in Everything but partly other types: ratio is an int
        // here and a float there, number the reverse, and title an int where a string is expected.
        // numbers matches. The order differs too, so a read by tree has to go by name and not by
        // position.
        int32_t ratio = 0;
        float number = 0;
        mrt::Ref<mrt::Array<int32_t>> numbers;
        int32_t title = 0;
        static void Bind(mrt::ClassBuilder<Older>& c)
        {
            c.Field("ratio", &Older::ratio);
            c.Field("number", &Older::number);
            c.Field("numbers", &Older::numbers);
            c.Field("title", &Older::title);
        }
    };

    // A layout whose fields were renamed, the nested record's field too, and
    // the layout it had before.
    class RenamedStats final : public mrt::Object
    {
        MRT_CLASS(RenamedStats, mrt::Object)
    public:
        float speed = 0;
        static void Bind(mrt::ClassBuilder<RenamedStats>& c)
        {
            c.Serializable();
            // The stored name of this field in OldStats. The lookup by former name therefore has
            // to work inside a nested record and not just at the top level.
            c.Field("speed", &RenamedStats::speed).Attr<FormerName>("m_Speed");
        }
    };
    class Renamed final : public MonoBehaviour
    {
        MRT_CLASS(Renamed, MonoBehaviour)
    public:
        int32_t count = 0;
        int32_t level = 0;
        mrt::Ref<RenamedStats> stats;
        static void Bind(mrt::ClassBuilder<Renamed>& c)
        {
            // Two former names on one field. BeforeRename stores it as "total", the second one, so
            // a lookup that stopped at the first would miss it.
            c.Field("count", &Renamed::count).Attr<FormerName>("m_Count").Attr<FormerName>("total");
            // Has no former name. BeforeRename stores m_Level, which matches nothing here, so this
            // field shows what happens to a rename without the attribute.
            c.Field("level", &Renamed::level);
            // Field name and class both change: the stored m_Stats is an OldStats and is read into
            // a RenamedStats.
            c.Field("stats", &Renamed::stats).Attr<FormerName>("m_Stats");
        }
    };
    class OldStats final : public mrt::Object
    {
        MRT_CLASS(OldStats, mrt::Object)
    public:
        float m_Speed = 0;
        static void Bind(mrt::ClassBuilder<OldStats>& c)
        {
            c.Serializable();
            c.Field("m_Speed", &OldStats::m_Speed);
        }
    };
    class BeforeRename final : public MonoBehaviour
    {
        MRT_CLASS(BeforeRename, MonoBehaviour)
    public:
        // Matches one of the two former names on Renamed::count; "m_Count" does not occur in this
        // layout.
        int32_t total = 0;
        int32_t m_Level = 0;
        mrt::Ref<OldStats> m_Stats;
        static void Bind(mrt::ClassBuilder<BeforeRename>& c)
        {
            c.Field("total", &BeforeRename::total);
            c.Field("m_Level", &BeforeRename::m_Level);
            c.Field("m_Stats", &BeforeRename::m_Stats);
        }
    };

    struct CapturedLog
    {
        std::string message;
        // The log entry's mode as a whole, so a test can compare it with a constant such as
        // kLogModeScriptingWarning.
        uint32_t mode;
        int32_t instanceID;
    };
    // Collects log entries from its construction to its destruction. Make it before the code whose
    // messages are tested and keep it in scope until the checks are done.
    class LogCapture
    {
    public:
        LogCapture();
        ~LogCapture();
        int Count(const std::string& fragment) const;
        // In order of arrival. A pointer to an entry can go stale when a further message is
        // logged, since the vector may grow and move its contents.
        std::vector<CapturedLog> entries;
    };

    // A loaded MonoManager over the test assemblies with the handler tables made.
    MonoManager* CreateTestMonoManager();
}
