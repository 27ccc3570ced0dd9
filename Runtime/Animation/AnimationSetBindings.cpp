/*
 * Merges the curve bindings of a list of clips into one set with a single slot for each distinct
 * binding, and gives each clip maps from those slots to its own value offsets.
 * CreateAnimationSetBindings first gathers the distinct bindings and finds which hold one constant
 * value, then sorts and numbers them, writes the binding lists, and finally builds the clip maps
 * and the value constant. The sorted order ties these steps together, because the numbers and the
 * lists are both made from it. All the memory of the result comes from the allocator passed in,
 * and DestroyAnimationSetBindings must be given that same one.
 */
#include "Runtime/Animation/AnimationSetBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/kernels/BlendTreeWeights.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"
#include "Runtime/Utilities/CRC32.h"

namespace animation_set_bindings
{
// Attribute numbers of Transform bindings. They also set the sort order of the channels:
// positions, rotations, scales. kEuler takes no place of its own there because SetAttribute turns
// it into kRotation.
inline constexpr uint32_t kPosition = 1;
inline constexpr uint32_t kRotation = 2;
inline constexpr uint32_t kScale = 3;
inline constexpr uint32_t kEuler = 4;

// A binding only moves up this list. Once it is kVarying, no later clip can make it constant
// again.
enum ConstantState : uint8_t
{
    kUnseen = 0,
    kConstant = 2,
    kVarying = 3
};

bool IsTransform(const GenericBinding& b) { return b.typeID == kTransformPersistentTypeID; }
bool IsRotation(uint32_t attribute) { return attribute == kRotation || attribute == kEuler; }
// Euler and quaternion curves drive one rotation.
uint32_t SetAttribute(const GenericBinding& b) { return IsTransform(b) && b.attribute == kEuler ? kRotation : b.attribute; }
// Such a curve stays among the distinct bindings but gets no index and is put in no list, unless
// it is an object or int curve, which are tested for first.
bool DrivesAnimator(const GenericBinding& b)
{
    return b.typeID == kAnimatorPersistentTypeID && b.customType == kAnimatorCurveCustomType;
}

struct Key
{
    GenericBinding binding;
};
struct KeyHash
{
    size_t operator()(const Key& k) const
    {
        // Bindings that KeyEqual calls equal must hash alike, so both rotation forms give 0x20002,
        // which is also 2 * 65537. The script is left out because two different script assets can
        // be equal; the other omitted fields can only cause collisions.
        const uint32_t attribute = IsTransform(k.binding) && IsRotation(k.binding.attribute) ? 0x20002u
                                                                                              : k.binding.attribute * 65537u;
        return (size_t)(k.binding.path ^ attribute);
    }
};
struct KeyEqual
{
    bool operator()(const Key& a, const Key& b) const
    {
        const GenericBinding& x = a.binding;
        const GenericBinding& y = b.binding;
        // For rotations the custom type is ignored, since an Euler binding keeps its rotation
        // order there. Euler curves of any order thus share a slot with a quaternion curve on the
        // same path.
        const bool rotations = IsTransform(x) && IsRotation(x.attribute) && IsRotation(y.attribute);
        return x.path == y.path && SetAttribute(x) == SetAttribute(y) && x.typeID == y.typeID &&
               (rotations || x.customType == y.customType) && x.isPPtrCurve == y.isPPtrCurve && SameScript(x, y);
    }
    // One script, or two script assets of one class.
    static bool SameScript(const GenericBinding& x, const GenericBinding& y)
    {
        if (x.script.GetInstanceID() == y.script.GetInstanceID())
            return true;
        // A binding without a script equals only another without one.
        if (x.script.GetInstanceID() == 0 || y.script.GetInstanceID() == 0)
            return false;
        const mrt::ClassInfo* klass = ScriptClassOf(x.script);
        return klass != nullptr && klass == ScriptClassOf(y.script);
    }
};

// One distinct binding, as the first clip that has it wrote it. The index counts within its value
// type, with -1 for no slot, and the constants are used only while the state is kConstant.
struct Entry
{
    GenericBinding binding;
    uint32_t valueType = kValueUnset;
    int32_t index = -1;
    uint8_t state = kUnseen;
    float constants[4] = {};
};

// Varying before constant; transforms first, by channel and path; the rest
// by type, object-curve flag, custom type, path, script and attribute.
bool SortsBefore(const Entry* l, const Entry* r)
{
    // With the varying entries in front, the varying transforms form a prefix of the transform
    // list, so a single count can describe them.
    if (l->state != r->state)
        return l->state == kVarying;
    const GenericBinding& a = l->binding;
    const GenericBinding& b = r->binding;
    if (IsTransform(a) != IsTransform(b))
        return IsTransform(a);
    if (IsTransform(a))
    {
        if (SetAttribute(a) != SetAttribute(b))
            return SetAttribute(a) < SetAttribute(b);
        return a.path < b.path;
    }
    if (a.typeID != b.typeID)
        return a.typeID < b.typeID;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    // Entries merged by script class keep the script ID of the binding seen first, and that ID
    // decides their place.
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return SetAttribute(a) < SetAttribute(b);
}

// The compiled stores' sizes: streamed values first, then dense, then the
// constant ones.
struct ClipStores
{
    uint32_t varyingValues = 0;
    const float* constants = nullptr;
    uint32_t constantCount = 0;
};

const ClipMuscleConstant* MuscleOf(const AnimationClip* clip)
{
    return clip != nullptr ? clip->GetMuscleClip() : nullptr;
}

ClipStores StoresOf(const ClipMuscleConstant& muscle)
{
    ClipStores stores;
    const Clip* clip = muscle.m_Clip.Get();
    // Without a compiled clip the sizes stay 0, and each constant read from it counts as 0.
    if (clip == nullptr)
        return stores;
    stores.varyingValues = clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount;
    stores.constants = clip->m_ConstantClip.data.data();
    stores.constantCount = clip->m_ConstantClip.data.size();
    return stores;
}

template<class T>
T* AllocateArray(RuntimeBaseAllocator& allocator, size_t count, size_t alignment = alignof(T))
{
    // An empty array is null, which Free accepts. Elements start value-initialised, so numbers and
    // flags are 0, but Free runs no destructors.
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignment));
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

int16_t* IndexMap(RuntimeBaseAllocator& allocator, uint32_t count)
{
    int16_t* map = AllocateArray<int16_t>(allocator, count);
    // -1 means the clip has no curve for the slot; 0 can't be used for that because it is a valid
    // offset.
    if (map != nullptr)
        std::fill(map, map + count, int16_t(-1));
    return map;
}

void Free(RuntimeBaseAllocator& allocator, void* block)
{
    if (block != nullptr)
        allocator.Deallocate(block);
}

uint32_t Crc(const char* text) { return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text))); }
} // namespace animation_set_bindings

ClipBindingSet* CreateAnimationSetBindings(const AnimationClipVector& clips, RuntimeBaseAllocator& allocator)
{
    using namespace animation_set_bindings;
    ClipBindingSet* result = AllocateArray<ClipBindingSet>(allocator, 1, 8);
    AnimationSet* set = AllocateArray<AnimationSet>(allocator, 1, 8);
    result->animationSet = set;
    set->clipCount = (uint32_t)clips.size();
    set->clips = AllocateArray<AnimationSetClip>(allocator, clips.size(), 8);

    // The distinct bindings, and whether each holds one value in every clip.
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> entries;
    // Pointers into the map are kept here and in the later lists. They stay valid while it grows,
    // because an unordered_map doesn't move its elements when it rehashes.
    std::vector<Entry*> order;
    for (size_t c = 0; c < clips.size(); ++c)
    {
        Object* object = clips[c].Resolve();
        // A reference that doesn't resolve to a clip keeps its record with a null clip, so record
        // c still belongs to clips[c].
        AnimationClip* clip = object != nullptr && object->Is<AnimationClip>() ? static_cast<AnimationClip*>(object) : nullptr;
        // Has to come before MuscleOf, which only reads the muscle clip.
        if (clip != nullptr)
            clip->EnsureMuscleClip();
        set->clips[c].clip = clip;
        const ClipMuscleConstant* muscle = MuscleOf(clip);
        if (muscle == nullptr)
            continue;
        for (int i = 0; i < 8; ++i)
            if (muscle->m_IndexArray[i] != -1)
                set->hasRootMotionCurves = true;
        const ClipStores stores = StoresOf(*muscle);
        // Bindings lie end to end in the clip's values, so a binding's offset is the sum of the
        // widths before it. The final loop over the clips must add up the same widths to get the
        // same offsets.
        uint32_t offset = 0;
        for (const GenericBinding& binding : clip->GetBindingConstant().genericBindings)
        {
            const uint32_t width = GetBindingValueCount(binding);
            // An equal binding from a later clip finds the existing entry and leaves its stored
            // binding alone.
            auto inserted = entries.try_emplace(Key{binding});
            Entry& entry = inserted.first->second;
            if (inserted.second)
            {
                entry.binding = binding;
                order.push_back(&entry);
            }
            // Only transforms can be constant. Any other binding counts as varying, even when its
            // value lies in the constant store.
            if (offset < stores.varyingValues || !IsTransform(binding))
                entry.state = kVarying;
            else
            {
                // Constant values follow the streamed and dense ones: with 10 varying values,
                // offset 12 is constant 2.
                const uint32_t first = offset - stores.varyingValues;
                float values[4] = {};
                for (uint32_t k = 0; k < width && k < 4; ++k)
                    values[k] = first + k < stores.constantCount ? stores.constants[first + k] : 0.0f;
                if (entry.state == kUnseen)
                {
                    std::memcpy(entry.constants, values, sizeof(values));
                    entry.state = kConstant;
                }
                else if (entry.state == kConstant)
                {
                    // Values are compared with those of the first clip, which are never updated,
                    // so small differences can't add up from clip to clip. A clip without the
                    // binding has no say.
                    for (uint32_t k = 0; k < width && k < 4; ++k)
                        if (std::fabs(values[k] - entry.constants[k]) > 1e-6f)
                            entry.state = kVarying;
                }
            }
            offset += width;
        }
    }

    std::vector<Entry*> sorted(order);
    // Being stable, the sort leaves entries that compare equal in the order in which the clips
    // brought them.
    std::stable_sort(sorted.begin(), sorted.end(), &SortsBefore);

    // Numbers by value type, in sorted order.
    uint32_t ints = 0;
    // Object curves share the int numbering but are held back until all int curves have their
    // numbers.
    std::vector<Entry*> objectCurves;
    for (Entry* entry : sorted)
    {
        const GenericBinding& b = entry->binding;
        if (IsTransform(b))
        {
            const uint32_t attribute = SetAttribute(b);
            // A transform attribute outside the known channels has no value type and index -1, yet
            // it still appears in the transform list.
            entry->valueType = attribute == kPosition ? kValuePosition : attribute == kScale ? kValueScale
                               : attribute == kRotation ? kValueQuaternion : kValueUnset;
            uint32_t* count = attribute == kPosition ? &set->positionCount : attribute == kScale ? &set->scaleCount
                              : attribute == kRotation ? &set->rotationCount : nullptr;
            // Positions, rotations and scales are counted separately, so each channel's indices
            // start at 0.
            entry->index = count != nullptr ? (int32_t)(*count)++ : -1;
        }
        else if (b.isPPtrCurve)
            objectCurves.push_back(entry);
        else if (b.isIntCurve)
            entry->valueType = kValueInt, entry->index = (int32_t)ints++;
        else if (DrivesAnimator(b))
            entry->valueType = kValueUnset, entry->index = -1;
        else
            entry->valueType = kValueFloat, entry->index = (int32_t)set->floatCount++;
    }
    // With 3 int curves and 2 object curves, the object curves get 3 and 4 and discreteCount
    // becomes 5.
    for (Entry* entry : objectCurves)
        entry->valueType = kValueInt, entry->index = (int32_t)ints++;
    set->discreteCount = ints;

    // The lists, in sorted order.
    std::vector<const Entry*> floats, intList, objects, transforms;
    // The tests come in the same order as in the numbering above. Keep the two alike, or a list
    // position would no longer match its index.
    for (const Entry* entry : sorted)
    {
        const GenericBinding& b = entry->binding;
        if (IsTransform(b))
            transforms.push_back(entry);
        else if (b.isPPtrCurve)
            objects.push_back(entry);
        else if (b.isIntCurve)
            intList.push_back(entry);
        else if (!DrivesAnimator(b))
            floats.push_back(entry);
    }
    auto copyBindings = [&](const std::vector<const Entry*>& from, uint32_t& count, GenericBinding*& to) {
        count = (uint32_t)from.size();
        to = AllocateArray<GenericBinding>(allocator, from.size(), 8);
        for (size_t i = 0; i < from.size(); ++i)
            to[i] = from[i]->binding;
    };
    copyBindings(floats, result->floatBindingCount, result->floatBindings);
    copyBindings(intList, result->intBindingCount, result->intBindings);
    copyBindings(objects, result->objectBindingCount, result->objectBindings);
    result->transformBindingCount = (uint32_t)transforms.size();
    result->transformBindings = AllocateArray<TransformSetBinding>(allocator, transforms.size());
    std::vector<float> constants;
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        const Entry& entry = *transforms[i];
        // The first clip's curve gives the kind: its constant has that many values.
        result->transformBindings[i] = TransformSetBinding{entry.binding.path, entry.binding.attribute};
        // The last varying entry leaves its position plus one: with three varying and two constant
        // transforms the count is 3. The constants of the other two are packed one after another
        // in list order, without padding.
        if (entry.state == kVarying)
            result->varyingTransformCount = (uint32_t)i + 1;
        else
            constants.insert(constants.end(), entry.constants, entry.constants + GetBindingValueCount(entry.binding));
    }
    result->constantValueCount = (uint32_t)constants.size();
    result->constantValues = AllocateArray<float>(allocator, constants.size());
    if (!constants.empty())
        std::memcpy(result->constantValues, constants.data(), constants.size() * sizeof(float));

    // Each clip's maps from the set's values to its own.
    for (size_t c = 0; c < clips.size(); ++c)
    {
        AnimationSetClip& record = set->clips[c];
        const ClipMuscleConstant* muscle = MuscleOf(record.clip);
        if (muscle == nullptr)
            continue;
        record.positions = IndexMap(allocator, set->positionCount);
        record.rotations = IndexMap(allocator, set->rotationCount);
        // A rotation slot has two maps, and a clip fills the one for the form its own curve has.
        // The other keeps -1.
        record.eulers = IndexMap(allocator, set->rotationCount);
        record.scales = IndexMap(allocator, set->scaleCount);
        record.floats = IndexMap(allocator, set->floatCount);
        record.discretes = IndexMap(allocator, set->discreteCount);
        // Starts as zeros, so an order has meaning only where eulers holds an offset for the same
        // slot.
        record.rotationOrders = AllocateArray<uint8_t>(allocator, set->rotationCount);
        record.objectCurveFlags = AllocateArray<uint8_t>(allocator, set->discreteCount);
        const ClipStores stores = StoresOf(*muscle);
        uint32_t offset = 0;
        uint32_t sampled = 0;
        for (const GenericBinding& binding : record.clip->GetBindingConstant().genericBindings)
        {
            // The lookup can't fail: the first loop entered each binding of each clip that has a
            // muscle clip, and this loop skips the same clips.
            const Entry& entry = entries.find(Key{binding})->second;
            // The maps hold 16-bit signed numbers, so the offset is capped at 32767. A plain cast
            // of 40000 would come out negative.
            const int16_t at = (int16_t)std::min<uint32_t>(offset, 0x7FFF);
            if (entry.index >= 0)
            {
                const size_t i = (size_t)entry.index;
                switch (entry.valueType)
                {
                    case kValuePosition: record.positions[i] = at; break;
                    case kValueScale: record.scales[i] = at; break;
                    case kValueQuaternion:
                        if (binding.attribute == kEuler)
                        {
                            // The compiled Euler binding carries its curve's rotation order.
                            record.eulers[i] = at;
                            record.rotationOrders[i] = binding.customType;
                        }
                        else
                            record.rotations[i] = at;
                        break;
                    case kValueFloat: record.floats[i] = at; break;
                    case kValueInt:
                        record.discretes[i] = at;
                        // Int and object curves share the discretes map, and this flag tells a
                        // reader which of them a slot holds.
                        if (binding.isPPtrCurve)
                            record.objectCurveFlags[i] = 1;
                        break;
                    default: break;
                }
            }
            offset += GetBindingValueCount(binding);
            // Stops growing at the end of the last binding that lies wholly in the varying stores:
            // with widths 3, 4 and 1 and 7 varying values, the offsets reach 3, 7 and 8, and
            // sampled stays at 7.
            if (offset <= stores.varyingValues)
                sampled = offset;
        }
        // A value named by the index array must be covered too, even in the constant store: index
        // 9 raises the count to at least 10.
        for (int32_t index : muscle->m_IndexArray)
            if (index >= 0)
                sampled = std::max(sampled, (uint32_t)index + 1);
        record.sampledValueCount = sampled;
    }

    // The value constant: floats, ints, object curves, transforms.
    const size_t valueCount = floats.size() + intList.size() + objects.size() + transforms.size();
    set->values = CreateUniformValueConstant(kValueUnset, (uint32_t)valueCount, allocator);
    size_t v = 0;
    // The position v runs on from call to call, so the order of the four calls below is the layout
    // of the value array.
    auto fill = [&](const std::vector<const Entry*>& list, bool transform) {
        for (const Entry* entry : list)
        {
            ValueConstant& value = set->values->m_ValueArray[(uint32_t)v++];
            // A transform is identified by its path and any other value by its attribute, so the
            // channels of one transform share an ID and differ by type.
            value.m_ID = transform ? entry->binding.path : entry->binding.attribute;
            value.m_Type = entry->valueType;
            // An entry without a slot has index -1, which is stored here as 0xFFFFFFFF.
            value.m_Index = (uint32_t)entry->index;
        }
    };
    fill(floats, false);
    fill(intList, false);
    fill(objects, false);
    fill(transforms, true);
    // Searches by ID, so it must come after the array has been filled.
    set->gravityWeightIndex = FindValueIndex(set->values, Crc("GravityWeight"));
    return result;
}

void DestroyAnimationSetBindings(ClipBindingSet* bindings, RuntimeBaseAllocator& allocator)
{
    using namespace animation_set_bindings;
    if (bindings == nullptr)
        return;
    if (AnimationSet* set = bindings->animationSet)
    {
        // The maps are freed before the clips array that holds their pointers. Records without a
        // muscle clip have only null maps, which Free skips. The clips themselves are not owned by
        // the set and are left alone.
        for (uint32_t c = 0; c < set->clipCount; ++c)
        {
            AnimationSetClip& record = set->clips[c];
            for (void* block : {(void*)record.positions, (void*)record.rotations, (void*)record.eulers,
                                (void*)record.scales, (void*)record.floats, (void*)record.discretes,
                                (void*)record.rotationOrders, (void*)record.objectCurveFlags})
                Free(allocator, block);
        }
        Free(allocator, set->clips);
        DestroyValueConstant(set->values, allocator);
        Free(allocator, set);
    }
    for (void* block : {(void*)bindings->floatBindings, (void*)bindings->intBindings, (void*)bindings->objectBindings,
                        (void*)bindings->transformBindings, (void*)bindings->constantValues})
        Free(allocator, block);
    Free(allocator, bindings);
}

ClipBindingSet* BuildClipBindingSet(const AnimationClipVector& clips, rivorid::memory::ChainedAllocator& allocator)
{
    // The result is released with DestroyAnimationSetBindings and this same allocator.
    return CreateAnimationSetBindings(clips, allocator);
}
