/*
 * Implements the script math calls for powers of two, rotations, matrices, rectangle offsets and
 * gradients. The rotation and matrix calls keep no state: they copy their arguments in from raw
 * addresses, compute, and copy the result out. Offsets and gradients are native objects instead,
 * created here, held by address in a managed object and released by the matching destroy call.
 * Their memory labels must agree between creation and release.
 */
#include "Runtime/Export/Math/MathBindings.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
    // Copying bytes avoids alignment and aliasing trouble with addresses that come from managed
    // code. T must be trivially copyable and laid out like its managed counterpart.
    template<class T>
    T Read(const void* p)
    {
        T value;
        std::memcpy(&value, p, sizeof(T));
        return value;
    }

    template<class T>
    void Write(void* p, const T& value)
    {
        std::memcpy(p, &value, sizeof(T));
    }

    // These sizes fix how many bytes Read and Write move; a padded type would run past the managed
    // value.
    static_assert(sizeof(Quaternionf) == 16 && sizeof(Vector3f) == 12 && sizeof(Matrix4x4f) == 64);

    RectOffsetRecord& OffsetSelf(mrt::Object* self) { return *ScriptingBindingHandleSelf<RectOffsetRecord>(self); }
}

int32_t MathfBindings::NextPowerOfTwo(int32_t value)
{
    // Subtracting 1 first lets an exact power map to itself: 8 becomes 7 and returns to 8. For 5,
    // v is 4 (binary 100), the shifts fill it to 7, and adding 1 gives 8. An input of 0 wraps to
    // all ones and comes back as 0. Above 1073741824 the answer is 2147483648, which reads as the
    // lowest negative int32_t.
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return static_cast<int32_t>(v + 1u);
}

void QuaternionBindings::Inverse_Injected(void* rotation, void* result)
{
    const Quaternionf q = Read<Quaternionf>(rotation);
    // This is the conjugate, which equals the inverse only for a quaternion of length 1; nothing
    // here normalizes it. The input was copied first, so both addresses may be the same.
    Write(result, Quaternionf(-q.x, -q.y, -q.z, q.w));
}

void QuaternionBindings::Internal_ToEulerRad_Injected(void* rotation, void* euler)
{
    Quaternionf q = Read<Quaternionf>(rotation);
    const float length = Magnitude(q);
    // The conversion gets a unit quaternion: (0, 0, 0, 2) is scaled to (0, 0, 0, 1). A length
    // under 0.00001 would make the division meaningless, so it counts as no rotation.
    q = length < 1e-5f ? Quaternionf::identity() : q / length;
    Write(euler, QuaternionToEuler(q, kOrderZXY));
}

void QuaternionBindings::Internal_FromEulerRad_Injected(void* euler, void* rotation)
{
    // The axis order must stay the same as in Internal_ToEulerRad_Injected, or angles would not
    // survive a round trip.
    Write(rotation, EulerToQuaternion(Read<Vector3f>(euler), kOrderZXY));
}

void QuaternionBindings::FromToRotation_Injected(void* from, void* to, void* rotation)
{
    Write(rotation, FromToRotation(Read<Vector3f>(from), Read<Vector3f>(to)));
}

void QuaternionBindings::LookRotation_Injected(void* forward, void* upwards, void* rotation)
{
    const Vector3f f = Read<Vector3f>(forward);
    Quaternionf q = Quaternionf::identity();
    // When no rotation can be built from both vectors, the up vector is given up and the shortest
    // usable answer is a turn of the z axis onto the forward direction.
    if (!LookRotationToQuaternion(f, Read<Vector3f>(upwards), &q))
    {
        const float length = Magnitude(f);
        // The forward vector is divided by its length because the unit variant is called: (0, 5,
        // 0) becomes (0, 1, 0). A near-zero vector has no direction, so it is logged and answered
        // with identity.
        if (length > 1e-5f)
            q = FromToRotationUnit(Vector3f(0.0f, 0.0f, 1.0f), f / length);
        else
        {
            LogString("Look rotation viewing vector is zero");
            q = Quaternionf::identity();
        }
    }
    Write(rotation, q);
}

void Matrix4x4Bindings::TRS_Injected(void* position, void* rotation, void* scale, void* matrix)
{
    Matrix4x4f m;
    m.SetTRS(Read<Vector3f>(position), Read<Quaternionf>(rotation), Read<Vector3f>(scale));
    Write(matrix, m);
}

void* RectOffsetBindings::InternalCreate()
{
    void* memory = AllocateWithLabel(sizeof(RectOffsetRecord), kMemDefault, alignof(RectOffsetRecord));
    if (memory == nullptr)
        return nullptr;
    return new (memory) RectOffsetRecord{0, 0, 0, 0};
}

void RectOffsetBindings::InternalDestroy(void* record)
{
    // The record holds plain integers, so its memory is returned without a destructor call.
    if (record != nullptr)
        FreeWithLabel(record, kMemDefault);
}

int32_t RectOffsetBindings::get_left(mrt::Object* self) { return OffsetSelf(self).left; }
int32_t RectOffsetBindings::get_right(mrt::Object* self) { return OffsetSelf(self).right; }
int32_t RectOffsetBindings::get_top(mrt::Object* self) { return OffsetSelf(self).top; }
int32_t RectOffsetBindings::get_bottom(mrt::Object* self) { return OffsetSelf(self).bottom; }
void RectOffsetBindings::set_left(mrt::Object* self, int32_t value) { OffsetSelf(self).left = value; }
void RectOffsetBindings::set_right(mrt::Object* self, int32_t value) { OffsetSelf(self).right = value; }
void RectOffsetBindings::set_top(mrt::Object* self, int32_t value) { OffsetSelf(self).top = value; }
void RectOffsetBindings::set_bottom(mrt::Object* self, int32_t value) { OffsetSelf(self).bottom = value; }
// Sides come from stored data too: their sums wrap as the scripts' integer
// additions do, instead of overflowing.
static int32_t WrappingSum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t RectOffsetBindings::get_horizontal(mrt::Object* self)
{
    const RectOffsetRecord& r = OffsetSelf(self);
    // A left of 2147483647 and a right of 1 give -2147483648.
    return WrappingSum(r.left, r.right);
}
int32_t RectOffsetBindings::get_vertical(mrt::Object* self)
{
    const RectOffsetRecord& r = OffsetSelf(self);
    return WrappingSum(r.top, r.bottom);
}

void RectOffsetBindings::Remove_Injected(mrt::Object* self, void* rect, void* result)
{
    const RectOffsetRecord& o = OffsetSelf(self);
    const Rectf r = Read<Rectf>(rect);
    const float x = r.x + static_cast<float>(o.left);
    const float y = r.y + static_cast<float>(o.top);
    // Width and height are the moved far edge minus the moved near edge. With x 10, width 100,
    // left 3 and right 5, the new x is 13 and the width is (110 - 5) - 13 = 92. Offsets larger
    // than the rectangle give a negative size, which is not clamped.
    Write(result, Rectf(x, y, (r.x + r.width - static_cast<float>(o.right)) - x, (r.y + r.height - static_cast<float>(o.bottom)) - y));
}

void* GradientBindings::Init()
{
    void* memory = AllocateWithLabel(sizeof(Gradient), kMemNewDelete, alignof(Gradient) > 16 ? alignof(Gradient) : 16);
    if (memory == nullptr)
        return nullptr;
    return new (memory) Gradient();
}

namespace
{
    // The receiver must be a managed gradient; its native gradient may be gone.
    Gradient* GradientOf(mrt::Object* self)
    {
        if (self == nullptr)
            RaiseScriptingException(CreateArgumentNullException("_vezoz_self"));
        return static_cast<Gradient*>(ScriptingObjectGetCachedPtr(self));
    }
}

void GradientBindings::Cleanup(mrt::Object* self)
{
    // A null receiver raises, while a receiver whose native gradient is already gone is quietly
    // accepted.
    Gradient* gradient = GradientOf(self);
    if (gradient == nullptr)
        return;
    gradient->~Gradient();
    FreeWithLabel(gradient, kMemNewDelete);
}

bool GradientBindings::Internal_Equals(mrt::Object* self, void* other)
{
    const Gradient* a = GradientOf(self);
    const Gradient* b = static_cast<const Gradient*>(other);
    // A receiver without a native gradient equals a null other, because the pointers are compared
    // before the null check. Past that check both gradients exist and are compared by value.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}

