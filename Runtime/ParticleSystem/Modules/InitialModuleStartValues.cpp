// The start values of new particles. Every step marked as a draw takes one
// step of all four random streams per group of four particles, whether or
// not the property's mode uses it, so the sequence of values depends only on
// the settings, the storage's optional channels and the seed.

#include <algorithm>
#include <bit>
#include <cmath>

#include "Runtime/ParticleSystem/EmitParams.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

namespace
{

// One step of the four streams; particle k takes stream k's new w.
struct StartValueDraw
{
    // Four raw 32-bit outputs, one per stream. GenerateSeedAndPlace stores them whole as particle
    // seeds, while Random01 reads only their low bits.
    std::uint32_t w[4];
    // Keeps the low 23 bits, which a float holds exactly, and scales them by a factor one float
    // step above 2^-23. The largest, 8388607, therefore rounds to 1.0, so the result covers 0 to 1
    // with both ends included.
    float Random01(int k) const { return float(w[k] & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u); }
};

// Advances the caller's random state in place, so each call is exactly one step. Adding, dropping
// or reordering calls changes the values of everything drawn afterwards from the same state.
StartValueDraw DrawStartValues(SimdRandomState& random)
{
    StartValueDraw draw;
    StepSimdRandom(random, draw.w);
    return draw;
}

// The value of each of four particles at t with its own draw.
void EvaluateDrawn(const MinMaxCurve& curve, float t, const StartValueDraw& draw, float out[4])
{
    // The four particles share one time and differ only in their random number, each from its own
    // stream.
    const float r[4] = {draw.Random01(0), draw.Random01(1), draw.Random01(2), draw.Random01(3)};
    curve.EvaluateAtOneTime(t, r, out);
}

// What EvaluateDrawn gives the first lanes of a group.
void EvaluateDrawnLanes(const MinMaxCurve& curve, float t, const StartValueDraw& draw, int lanes, float out[4])
{
    // A full group takes the four-wide evaluation; a smaller one evaluates only the lanes asked
    // for. The draw was already taken by the caller, so the choice here does not move the streams.
    if (lanes == 4)
    {
        EvaluateDrawn(curve, t, draw, out);
        return;
    }
    // (A constant is the curve's value at any time and draw.)
    const bool constant = curve.GetMode() == MinMaxCurveMode::Constant;
    // Entries of out from lanes onwards stay unwritten, so callers may read only the first lanes
    // values.
    for (int l = 0; l < lanes; ++l)
        out[l] = constant ? curve.GetScalar() : curve.Evaluate(t, draw.Random01(l));
}

// a b / 255 to the nearest integer.
std::uint8_t TintChannel(std::uint32_t a, std::uint32_t b)
{
    // Divides by 255 without a division. For a = 200 and b = 128, v is 25728, v >> 8 is 100, and
    // 25828 >> 8 gives 100, the rounding of 100.39. For 255 and 255 the result is 255, so full
    // channels stay full.
    const std::uint32_t v = a * b + 128u;
    return std::uint8_t((v + (v >> 8)) >> 8);
}

// A start colour tinted by an inherited colour, channel by channel.
std::uint32_t TintedColor(ColorRGBA32 c, ColorRGBA32 tint)
{
    return ColorRGBA32(TintChannel(c.r, tint.r), TintChannel(c.g, tint.g), TintChannel(c.b, tint.b), TintChannel(c.a, tint.a))
        .GetUInt32();
}

// The unit vector along an axis, or zero when the axis has practically no length, as with an
// emitter scaled to nothing.
Vector3f EmitterDirection(const Vector3f& z)
{
    const float lengthSq = z.x * z.x + z.y * z.y + z.z * z.z;
    // The limit applies to the squared length, so it stands for a length of about 1e-15. It keeps
    // the divisions below from producing infinities or NaN.
    if (lengthSq <= 1e-30f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const float length = std::sqrt(lengthSq);
    return Vector3f(z.x / length, z.y / length, z.z / length);
}

// The group's four slots from one pointer: a length the compiler sees as 4
// becomes one store.
template<class T>
void FillGroupOfFour(T* group, T value)
{
    // Writes all four slots whatever the number of live particles, so the caller must make sure
    // the array reaches to the end of the group.
    for (int k = 0; k < 4; ++k)
        group[k] = value;
}

// Sets one float channel to the same value for the four particles from i on. The channel must be
// present, so optional ones are tested with Has before the call.
void FillStartGroup(ParticleStorage& storage, ParticleStorage::FloatChannel channel, size_t i, float value)
{
    FillGroupOfFour(storage.Get(channel) + i, value);
}

// What the storage operations write alike: seed, sign, place, sizes and
// rotations of one group at i.
struct GroupScales
{
    // The defaults change nothing: sizes are multiplied by 1 and rotations offset by 0.
    // GenerateStartValuesForPendingEmission relies on them, while GenerateStartValues overwrites
    // them with the inherited values.
    float size[3] = {1.0f, 1.0f, 1.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
};
}

// Steps 4 to 9 of a group: sizes, rotations and the cleared angular velocity.
static void GenerateSizesAndRotations(InitialModule& m, ParticleStorage& storage, size_t i, float t, const GroupScales& scales,
                                      const float sign[4])
{
    float v[4];
    // This draw is taken for every group. The Y and Z draws further down follow only when the
    // storage has the 3D channels and the module has size3D on.
    EvaluateDrawn(m.startSize, t, DrawStartValues(m.random), v);
    float s[4];
    for (int k = 0; k < 4; ++k)
    {
        // A curve may give a negative size, which becomes 0 before the scale is applied. The
        // clamped value is kept in s because the uniform case reuses it for Y and Z.
        s[k] = std::max(0.0f, v[k]);
        storage.Get(ParticleStorage::kStartSizeX)[i + k] = scales.size[0] * s[k];
    }
    const bool size3DChannels = storage.Has(ParticleStorage::kHas3DSize);
    if (size3DChannels)
    {
        if (m.size3D)
        {
            EvaluateDrawn(m.startSizeY, t, DrawStartValues(m.random), v);
            for (int k = 0; k < 4; ++k)
                storage.Get(ParticleStorage::kStartSizeY)[i + k] = scales.size[1] * std::max(0.0f, v[k]);
            EvaluateDrawn(m.startSizeZ, t, DrawStartValues(m.random), v);
            for (int k = 0; k < 4; ++k)
                storage.Get(ParticleStorage::kStartSizeZ)[i + k] = scales.size[2] * std::max(0.0f, v[k]);
        }
        else
            for (int k = 0; k < 4; ++k)
            {
                // Without separate axes all three start from the same drawn size, but each keeps
                // its own scale. A size of 2 with scales 1, 2 and 3 gives 2, 4 and 6.
                storage.Get(ParticleStorage::kStartSizeY)[i + k] = scales.size[1] * s[k];
                storage.Get(ParticleStorage::kStartSizeZ)[i + k] = scales.size[2] * s[k];
            }
    }
    // The current sizes begin as copies of the start sizes, so this must come after all the start
    // size channels are written.
    if (storage.Has(ParticleStorage::kHasSize))
        for (int k = 0; k < 4; ++k)
        {
            storage.Get(ParticleStorage::kSizeX)[i + k] = storage.Get(ParticleStorage::kStartSizeX)[i + k];
            if (size3DChannels)
            {
                storage.Get(ParticleStorage::kSizeY)[i + k] = storage.Get(ParticleStorage::kStartSizeY)[i + k];
                storage.Get(ParticleStorage::kSizeZ)[i + k] = storage.Get(ParticleStorage::kStartSizeZ)[i + k];
            }
        }
    // Z is drawn before X and Y. GenerateStartGroupAt keeps the same order, which is what lets
    // both paths give equal values from equal random states.
    EvaluateDrawn(m.startRotation, t, DrawStartValues(m.random), v);
    // The sign applies to the inherited offset and the drawn value together: an offset of 0.5 and
    // a value of 0.25 with sign -1 give -0.75.
    for (int k = 0; k < 4; ++k)
        storage.Get(ParticleStorage::kRotationZ)[i + k] = sign[k] * (scales.rotation[2] + v[k]);
    const bool rotation3DChannels = storage.Has(ParticleStorage::kHas3DRotation);
    if (rotation3DChannels)
    {
        if (m.rotation3D)
        {
            EvaluateDrawn(m.startRotationX, t, DrawStartValues(m.random), v);
            for (int k = 0; k < 4; ++k)
                storage.Get(ParticleStorage::kRotationX)[i + k] = sign[k] * (scales.rotation[0] + v[k]);
            EvaluateDrawn(m.startRotationY, t, DrawStartValues(m.random), v);
            for (int k = 0; k < 4; ++k)
                storage.Get(ParticleStorage::kRotationY)[i + k] = sign[k] * (scales.rotation[1] + v[k]);
        }
        else
        {
            // With the channels present but separate axes off, X and Y still have to be written,
            // since a reused slot would otherwise keep an earlier particle's rotation. No draw is
            // taken for them.
            FillStartGroup(storage, ParticleStorage::kRotationX, i, 0.0f);
            FillStartGroup(storage, ParticleStorage::kRotationY, i, 0.0f);
        }
    }
    // Clearing takes no draw. The X and Y angular channels are touched only when the storage has
    // 3D rotation as well.
    if (storage.Has(ParticleStorage::kHasAngularVelocity))
    {
        FillStartGroup(storage, ParticleStorage::kAngularVelocityZ, i, 0.0f);
        if (rotation3DChannels)
        {
            FillStartGroup(storage, ParticleStorage::kAngularVelocityX, i, 0.0f);
            FillStartGroup(storage, ParticleStorage::kAngularVelocityY, i, 0.0f);
        }
    }
}

// One draw: the start colours of a group, all at t.
static void DrawStartColors(InitialModule& m, float t, ColorRGBA32 out[4])
{
    // The draw is taken even if the gradient mode ignores its random numbers, so changing the
    // colour mode does not shift the values of later groups.
    const StartValueDraw draw = DrawStartValues(m.random);
    // Evaluate4 takes a time for each lane, so the one time is repeated.
    const float times[4] = {t, t, t, t};
    const float randoms[4] = {draw.Random01(0), draw.Random01(1), draw.Random01(2), draw.Random01(3)};
    m.startColor.Evaluate4(times, randoms, out);
}

// Steps 1 and 2: seed, rotation sign, place and direction.
static void GenerateSeedAndPlace(InitialModule& m, ParticleStorage& storage, size_t i, const Vector3f& position, const Vector3f& dir,
                                 float sign[4])
{
    // The first draw of a group in GenerateStartValues. In the pending path the lifetime draw
    // comes before it.
    const StartValueDraw seeds = DrawStartValues(m.random);
    for (int k = 0; k < 4; ++k)
    {
        storage.Get(ParticleStorage::kRandomSeed)[i + k] = seeds.w[k];
        // The sign comes from the stored seed plus a salt, not from another draw, so it costs no
        // step of the streams. With randomizeRotationDirection at 0.25, a value of 0.6 gives +1
        // and 0.1 gives -1.
        sign[k] = GenerateRandom01(seeds.w[k] + kRotationDirectionSalt) > m.randomizeRotationDirection ? 1.0f : -1.0f;
    }
    // Position, direction and three zeros go to nine consecutive channels from kPositionX on. The
    // order of the FloatChannel values must match this array.
    const float values[9] = {position.x, position.y, position.z, dir.x, dir.y, dir.z, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 9; ++c)
        FillStartGroup(storage, ParticleStorage::FloatChannel(ParticleStorage::kPositionX + c), i, values[c]);
}

// Gives the optional motion channels their first values. Ordinary emission passes a zero inherited
// velocity; pending emission passes the one its caller supplies. No draws are taken.
static void ClearOptionalMotion(ParticleStorage& storage, size_t i, const Vector3f& inheritedVelocity)
{
    // Each optional channel is tested first because the storage may not hold it, in which case
    // there is nothing to write to.
    if (storage.Has(ParticleStorage::kHasInheritedVelocity))
    {
        FillStartGroup(storage, ParticleStorage::kInheritedVelocityX, i, inheritedVelocity.x);
        FillStartGroup(storage, ParticleStorage::kInheritedVelocityY, i, inheritedVelocity.y);
        FillStartGroup(storage, ParticleStorage::kInheritedVelocityZ, i, inheritedVelocity.z);
    }
    // Each noise triple is present as a whole.
    for (int a = 0; a < 3; ++a)
    {
        if (storage.Has(ParticleStorage::kHasNoiseA))
            FillStartGroup(storage, ParticleStorage::FloatChannel(ParticleStorage::kNoiseAX + a), i, 0.0f);
        if (storage.Has(ParticleStorage::kHasNoiseB))
            FillStartGroup(storage, ParticleStorage::FloatChannel(ParticleStorage::kNoiseBX + a), i, 0.0f);
    }
    // This channel starts at 1, unlike the cleared channels above.
    if (storage.Has(ParticleStorage::kHasSpeedModifier))
        FillStartGroup(storage, ParticleStorage::kSpeedModifier, i, 1.0f);
}

// Resets what a reused slot could carry over from its previous particle: emission accumulators,
// the light bit and custom data. Both group paths call it once for each group they write.
static void ClearAccumulatorsBitsAndCustomData(ParticleStorage& storage, size_t i)
{
    for (int k = 0; k < storage.GetEmitAccumulatorCount(); ++k)
        FillStartGroup(storage, ParticleStorage::FloatChannel(ParticleStorage::kEmitAccumulator0 + k), i, 0.0f);
    // A group can extend past the last bit, so every slot is checked. With bitCount 6 and a group
    // at 4, slots 4 and 5 are cleared and 6 and 7 skipped.
    for (size_t l = i; l < i + 4; ++l)
    {
        if (storage.Has(ParticleStorage::kHasLightBits) && l < storage.lightBits.bitCount)
            storage.lightBits.Set(l, false);
    }
    for (int stream = 0; stream < 2; ++stream)
        if (storage.Has(stream == 0 ? ParticleStorage::kHasCustomData0 : ParticleStorage::kHasCustomData1))
            for (int c = 0; c < 4; ++c)
                FillGroupOfFour(storage.GetCustomData(stream, c) + i, 0.0f);
}

// Fills from first to the storage's current count, so the new particles must already be counted
// when this is called.
void InitialModule::GenerateStartValues(ParticleStorage& storage, const Matrix4x4f& emitterTransform, size_t first, const float* time4)
{
    GenerateStartValues(storage, emitterTransform, first, storage.GetCount(), time4);
}

// Works in whole groups from first, so up to three slots past end are written as well: first 4 and
// end 9 write slots 4 to 11. The channels need room for that. An empty range takes no draws. A
// group takes five draws, plus two for separate size axes and two for separate rotation axes.
void InitialModule::GenerateStartValues(ParticleStorage& storage, const Matrix4x4f& emitterTransform, size_t first, size_t end,
                                        const float* time4)
{
    // Positive infinity means that no time is inherited. Only then is time4 read, and only its
    // first entry, so all groups of the call share one time.
    const float t = std::isinf(inherited.timeOverride) && inherited.timeOverride > 0.0f ? time4[0] : inherited.timeOverride;
    const Vector3f position = emitterTransform.GetPosition();
    const Vector3f dir = EmitterDirection(emitterTransform.GetAxisZ());
    // The inherited scales and offsets are the same for every group, so they are copied once
    // before the loop.
    GroupScales scales;
    std::copy(inherited.sizeScale, inherited.sizeScale + 3, scales.size);
    std::copy(inherited.rotationOffset, inherited.rotationOffset + 3, scales.rotation);
    const ColorRGBA32 tint(inherited.color);
    for (size_t i = first; i < end; i += 4)
    {
        float sign[4];
        GenerateSeedAndPlace(*this, storage, i, position, dir, sign);
        // A new particle starts at age 0; GenerateStartValuesForPendingEmission writes a computed
        // age instead.
        FillStartGroup(storage, ParticleStorage::kAgePercent, i, 0.0f);
        float v[4];
        // Lifetime is the second draw, between the seed and the sizes.
        EvaluateDrawn(startLifetime, t, DrawStartValues(random), v);
        // The inverse is stored, and the floor keeps it finite when the scaled lifetime is zero or
        // negative. A scale of 2 and a value of 0.25 give 1 / 0.5 = 2, while a lifetime of 0 gives
        // about 100000.
        for (int k = 0; k < 4; ++k)
            storage.Get(ParticleStorage::kInvStartLifetime)[i + k] = 1.0f / std::max(1e-5f, inherited.lifetimeScale * v[k]);
        GenerateSizesAndRotations(*this, storage, i, t, scales, sign);
        ClearOptionalMotion(storage, i, Vector3f(0.0f, 0.0f, 0.0f));

        ColorRGBA32 c[4];
        // The last draw of the group, so it has to stay after the sizes and rotations.
        DrawStartColors(*this, t, c);
        for (int k = 0; k < 4; ++k)
            storage.Get(ParticleStorage::kColor)[i + k] = TintedColor(c[k], tint);
        if (storage.Has(ParticleStorage::kHasAxis))
            for (int a = 0; a < 3; ++a)
                FillStartGroup(storage, ParticleStorage::FloatChannel(ParticleStorage::kAxisX + a), i, inherited.axis[a]);
        ClearAccumulatorsBitsAndCustomData(storage, i);
        // Trigger bits and trail history have capacities of their own, which may end inside the
        // group, so each slot is checked before it is reset.
        for (size_t l = i; l < i + 4; ++l)
        {
            if (storage.Has(ParticleStorage::kHasTriggerBits) && l < storage.triggerBits.bitCount)
                storage.triggerBits.Set(l, false);
            if (storage.Has(ParticleStorage::kHasTrailHistory) && l < storage.trailHistory.particleCapacity)
                storage.trailHistory.ResetParticle(l);
        }
        if (storage.Has(ParticleStorage::kHasRibbonId))
            FillGroupOfFour(storage.Get(ParticleStorage::kRibbonId) + i, inherited.ribbonId);
    }
}

// GenerateStartValuesAt for kLanes lanes (0: lanes of the call), so
// that the common spawn of one particle runs loops of a known length.
template<int kLanes>
static void GenerateStartGroupAt(InitialModule& m, ParticleStorage& storage, const Vector3f& position, const Vector3f& dir,
                                 const InheritedProperties& from, float time, const size_t slots[4], int lanesOfCall,
                                 const ColorRGBA32* oneColor)
{
    // In the one-lane instance this is a constant and the lane loops have a fixed length. The
    // other instance takes the number from the call.
    const int lanes = kLanes > 0 ? kLanes : lanesOfCall;
    // GenerateStartValues's steps for one group, each store to the lane's
    // slot only; the draws step all four streams alike.
    typedef ParticleStorage S;
    const float t = std::isinf(from.timeOverride) && from.timeOverride > 0.0f ? time : from.timeOverride;
    const bool size3DChannels = storage.Has(S::kHas3DSize);
    const bool rotation3DChannels = storage.Has(S::kHas3DRotation);
    // The slots need not be neighbours, so values are scattered one by one. Nothing outside the
    // first lanes slots is touched, so this path has no padding to overwrite.
    const auto store = [&](S::FloatChannel channel, const float* values) {
        float* to = storage.Get(channel);
        for (int l = 0; l < lanes; ++l)
            to[slots[l]] = values[l];
    };
    const auto storeAll = [&](S::FloatChannel channel, float value) {
        const float values[4] = {value, value, value, value};
        store(channel, values);
    };

    // The draws below follow the order of GenerateStartValues: seed, lifetime, sizes, rotation Z,
    // rotation X and Y, colour. Changing the order in one path alone would make them differ.
    const StartValueDraw seeds = DrawStartValues(m.random);
    float sign[4];
    for (int l = 0; l < lanes; ++l)
    {
        storage.Get(S::kRandomSeed)[slots[l]] = seeds.w[l];
        sign[l] = GenerateRandom01(seeds.w[l] + kRotationDirectionSalt) > m.randomizeRotationDirection ? 1.0f : -1.0f;
    }
    const float place[9] = {position.x, position.y, position.z, dir.x, dir.y, dir.z, 0.0f, 0.0f, 0.0f};
    // Relies on the same run of nine consecutive channels as GenerateSeedAndPlace.
    for (int c = 0; c < 9; ++c)
        storeAll(S::FloatChannel(S::kPositionX + c), place[c]);
    storeAll(S::kAgePercent, 0.0f);

    // Only the lanes written are evaluated, one at a time: a lane's value
    // is the one the group's evaluation gives it.
    float v[4], out[4];
    // A draw steps all four streams even for a single lane. Spawning one particle uses the first
    // stream's number, and the other three are passed over.
    EvaluateDrawnLanes(m.startLifetime, t, DrawStartValues(m.random), lanes, v);
    for (int l = 0; l < lanes; ++l)
        out[l] = 1.0f / std::max(1e-5f, from.lifetimeScale * v[l]);
    store(S::kInvStartLifetime, out);

    EvaluateDrawnLanes(m.startSize, t, DrawStartValues(m.random), lanes, v);
    float sizes[3][4];
    // All three axes are prepared from the one size. Rows 1 and 2 are replaced below if separate
    // axes are on, and are not stored if the storage has no 3D channels.
    for (int l = 0; l < lanes; ++l)
    {
        const float s = std::max(0.0f, v[l]);
        sizes[0][l] = from.sizeScale[0] * s;
        sizes[1][l] = from.sizeScale[1] * s;
        sizes[2][l] = from.sizeScale[2] * s;
    }
    if (size3DChannels && m.size3D)
        for (int a = 1; a < 3; ++a)
        {
            // Y is drawn before Z, as in the group path.
            EvaluateDrawnLanes(a == 1 ? m.startSizeY : m.startSizeZ, t, DrawStartValues(m.random), lanes, v);
            for (int l = 0; l < lanes; ++l)
                sizes[a][l] = from.sizeScale[a] * std::max(0.0f, v[l]);
        }
    // Without 3D channels only X is stored. Adding a to the X channel relies on X, Y and Z
    // following each other in the enum.
    for (int a = 0; a < (size3DChannels ? 3 : 1); ++a)
    {
        store(S::FloatChannel(S::kStartSizeX + a), sizes[a]);
        if (storage.Has(S::kHasSize))
            store(S::FloatChannel(S::kSizeX + a), sizes[a]);
    }

    EvaluateDrawnLanes(m.startRotation, t, DrawStartValues(m.random), lanes, v);
    for (int l = 0; l < lanes; ++l)
        out[l] = sign[l] * (from.rotationOffset[2] + v[l]);
    store(S::kRotationZ, out);
    if (rotation3DChannels)
        for (int a = 0; a < 2; ++a)
        {
            // X and Y draw only with separate axes on; otherwise they are set to 0 without a draw.
            if (m.rotation3D)
            {
                EvaluateDrawnLanes(a == 0 ? m.startRotationX : m.startRotationY, t, DrawStartValues(m.random), lanes, v);
                for (int l = 0; l < lanes; ++l)
                    out[l] = sign[l] * (from.rotationOffset[a] + v[l]);
                store(S::FloatChannel(S::kRotationX + a), out);
            }
            else
                storeAll(S::FloatChannel(S::kRotationX + a), 0.0f);
        }
    // Starting at 2 reaches only the Z channel, the one cleared without 3D rotation; starting at 0
    // clears all three.
    if (storage.Has(S::kHasAngularVelocity))
        for (int a = rotation3DChannels ? 0 : 2; a < 3; ++a)
            storeAll(S::FloatChannel(S::kAngularVelocityX + a), 0.0f);

    // ClearOptionalMotion's channels.
    for (int a = 0; a < 3; ++a)
    {
        if (storage.Has(S::kHasInheritedVelocity))
            storeAll(S::FloatChannel(S::kInheritedVelocityX + a), 0.0f);
        if (storage.Has(S::kHasNoiseA))
            storeAll(S::FloatChannel(S::kNoiseAX + a), 0.0f);
        if (storage.Has(S::kHasNoiseB))
            storeAll(S::FloatChannel(S::kNoiseBX + a), 0.0f);
    }
    if (storage.Has(S::kHasSpeedModifier))
        storeAll(S::kSpeedModifier, 1.0f);

    ColorRGBA32 c[4];
    // One colour is every lane's colour; its draw is still taken.
    ColorRGBA32 one;
    // A colour from the caller takes precedence, and OneStartColor is then not called. If neither
    // gives a single colour, the gradient is evaluated for the lanes.
    if (oneColor != nullptr || m.OneStartColor(one))
    {
        // The result is dropped on purpose: the streams must advance as DrawStartColors would
        // advance them, or the next group would get other values.
        DrawStartValues(m.random);
        for (int l = 0; l < lanes; ++l)
            c[l] = oneColor != nullptr ? *oneColor : one;
    }
    else
        DrawStartColors(m, t, c);
    // A white tint leaves every channel as it is (a x 255 / 255 rounds to a).
    const ColorRGBA32 tint(from.color);
    for (int l = 0; l < lanes; ++l)
        storage.Get(S::kColor)[slots[l]] = from.color == 0xFFFFFFFFu ? c[l].GetUInt32() : TintedColor(c[l], tint);
    if (storage.Has(S::kHasAxis))
        for (int a = 0; a < 3; ++a)
            storeAll(S::FloatChannel(S::kAxisX + a), from.axis[a]);
    for (int k = 0; k < storage.GetEmitAccumulatorCount(); ++k)
        storeAll(S::FloatChannel(S::kEmitAccumulator0 + k), 0.0f);
    // Light and trigger bits, trail history and custom data are left untouched by this path,
    // unlike in GenerateStartValues.
    if (storage.Has(S::kHasRibbonId))
        for (int l = 0; l < lanes; ++l)
            storage.Get(S::kRibbonId)[slots[l]] = from.ribbonId;
}

// Gives start values to up to four particles in freely chosen slots. The direction is stored as
// passed, without normalising; StartDirection supplies one like that of the group paths. A null
// oneColor means the module's own start colour is used.
void InitialModule::GenerateStartValuesAt(ParticleStorage& storage, const Vector3f& position, const Vector3f& direction,
                                          const InheritedProperties& from, float time, const size_t slots[4], int lanes,
                                          const ColorRGBA32* oneColor)
{
    if (lanes == 1)
        GenerateStartGroupAt<1>(*this, storage, position, direction, from, time, slots, lanes, oneColor);
    else
        GenerateStartGroupAt<0>(*this, storage, position, direction, from, time, slots, lanes, oneColor);
}

// Tells whether all particles get the same start colour, so that the gradient need not be
// evaluated. When it returns false, color is left unchanged.
bool InitialModule::OneStartColor(ColorRGBA32& color) const
{
    const std::uint16_t mode = startColor.GetMode();
    // Modes up to RandomColor other than OneColor need evaluation. A value beyond RandomColor is
    // treated like OneColor and yields maxColor.
    if (mode != std::uint16_t(MinMaxGradientMode::OneColor) && mode <= std::uint16_t(MinMaxGradientMode::RandomColor))
        return false;
    color = ToColorRGBA32(startColor.maxColor);
    return true;
}

// Makes the normalisation of the group paths available to callers that supply their own direction.
Vector3f InitialModule::StartDirection(const Vector3f& zAxis)
{
    return EmitterDirection(zAxis);
}

// Creates the particles of an earlier emission with the age they would have by now, and leaves out
// groups that have already died. runningCount is both the next free slot and the total, and it
// moves on with each group kept.
void InitialModule::GenerateStartValuesForPendingEmission(const ParticleSystemReadOnlyState& mainSettings, ParticleStorage& storage,
                                                          const Matrix4x4f& emitterTransform, const Vector3f& inheritedVelocity,
                                                          const PendingEmission& record, size_t& runningCount)
{
    // The time within the cycle as a fraction of its length: 2.5 seconds into a 5 second cycle
    // gives 0.5.
    const float t = record.cycleTime / mainSettings.lengthInSec;
    const Vector3f position = emitterTransform.GetPosition();
    const Vector3f dir = EmitterDirection(emitterTransform.GetAxisZ());
    const GroupScales scales;
    std::uint64_t left = record.count;
    // Steps over whole groups, the last of which may be partial: a count of 10 gives three.
    for (std::uint64_t j = 0; 4 * j < record.count; ++j)
    {
        float v[4];
        // Lifetime is drawn before the seed here, because it decides whether the group is kept. A
        // dropped group costs this one draw and no others.
        EvaluateDrawn(startLifetime, t, DrawStartValues(random), v);
        float lifetime[4], remaining[4];
        bool anyAlive = false;
        for (int k = 0; k < 4; ++k)
        {
            // The index within the whole record, not within the group, so the spacing continues
            // across groups. With interval 0.1 and accumulator 0.5, particle 2 is dated back by
            // 0.1 x 2.5 = 0.25 seconds.
            const std::uint64_t q = 4 * j + std::uint64_t(k);
            // Spread particles date back over the pass; bursts from its end.
            const float offset = float(q) < float(record.spread) ? record.interval * (record.accumulator + float(q)) : 0.0f;
            // The floor keeps both divisions by lifetime below finite.
            lifetime[k] = std::max(1e-6f, v[k]);
            remaining[k] = lifetime[k] - record.age - offset;
            anyAlive = anyAlive || remaining[k] > 0.0f;
        }
        // A group is dropped only if all four lanes are dead. One live lane keeps the others too,
        // and dead ones are stored with an age of 100 percent or more.
        if (!anyAlive)
            continue;
        // All four slots are written even if fewer are counted: a record of 6 with both groups
        // alive adds 4 and then 2. The storage needs room for the full last group.
        const size_t i = runningCount;
        runningCount += size_t(std::min<std::uint64_t>(left, 4));
        left -= std::min<std::uint64_t>(left, 4);

        float sign[4];
        GenerateSeedAndPlace(*this, storage, i, position, dir, sign);
        for (int k = 0; k < 4; ++k)
        {
            // A lifetime of 2 with 1.25 remaining gives (1 - 0.625) x 100 = 37.5 percent. The
            // lower clamp holds the age at 0 when more than the lifetime remains.
            storage.Get(ParticleStorage::kAgePercent)[i + k] = std::max(1.0f - remaining[k] / lifetime[k], 0.0f) * 100.0f;
            storage.Get(ParticleStorage::kInvStartLifetime)[i + k] = 1.0f / lifetime[k];
        }
        GenerateSizesAndRotations(*this, storage, i, t, scales, sign);
        ClearOptionalMotion(storage, i, inheritedVelocity);
        ColorRGBA32 c[4];
        DrawStartColors(*this, t, c);
        // No inherited tint is applied in this path, nor inherited scales or a ribbon id.
        for (int k = 0; k < 4; ++k)
            storage.Get(ParticleStorage::kColor)[i + k] = c[k].GetUInt32();
        // Without an inherited axis, particles rotate about z.
        if (storage.Has(ParticleStorage::kHasAxis))
        {
            FillStartGroup(storage, ParticleStorage::kAxisX, i, 0.0f);
            FillStartGroup(storage, ParticleStorage::kAxisY, i, 0.0f);
            FillStartGroup(storage, ParticleStorage::kAxisZ, i, 1.0f);
        }
        ClearAccumulatorsBitsAndCustomData(storage, i);
    }
}

// Fills the fields of script-emitted particles that the script did not set. A field that is set
// also skips its draws, so the random sequence depends on which flags are set.
void InitialModule::GenerateStartValuesForRecords(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                                                  const ParticleStorage& storage, const Matrix4x4f& emitterTransform,
                                                  const EmitParams& emitParams, Particle* records, size_t count)
{
    const float t = state.cycleTime / mainSettings.lengthInSec;
    // Rounds up to a multiple of four: a count of 5 gives 8. The records array must have room for
    // the padded number, since the extra entries are written too.
    const size_t padded = (count + 3) & ~size_t(3);
    const Vector3f position = emitterTransform.GetPosition();
    // Copied into the velocity at its own length, without going through EmitterDirection.
    const Vector3f axisZ = emitterTransform.GetAxisZ();
    const bool rotation3D = storage.Has(ParticleStorage::kHas3DRotation);
    const bool size3D = storage.Has(ParticleStorage::kHas3DSize);
    float v[3][4];
    for (size_t i = 0; i < padded; ++i)
    {
        Particle& p = records[i];
        // The copy reads x, y and z as three floats in a row, which relies on the layout of
        // Vector3f.
        if (!emitParams.positionSet)
            std::copy(&position.x, &position.x + 3, p.position);
        if (!emitParams.velocitySet)
            std::copy(&axisZ.x, &axisZ.x + 3, p.velocity);
        if (!emitParams.axisOfRotationSet && storage.Has(ParticleStorage::kHasAxis))
        {
            p.axis[0] = p.axis[1] = 0.0f;
            p.axis[2] = 1.0f;
        }
    }
    if (!emitParams.rotationSet)
        for (size_t i = 0; i < padded; i += 4)
        {
            // No rotation sign here: the script asked for these particles.
            if (rotation3D)
            {
                EvaluateDrawn(startRotationX, t, DrawStartValues(random), v[0]);
                EvaluateDrawn(startRotationY, t, DrawStartValues(random), v[1]);
            }
            else
                std::fill(&v[0][0], &v[0][0] + 8, 0.0f);
            // Z is drawn last here, after X and Y, whereas the group paths draw it first. Without
            // 3D rotation, rows 0 and 1 of v were zeroed as one run of eight floats.
            EvaluateDrawn(startRotation, t, DrawStartValues(random), v[2]);
            for (int k = 0; k < 4; ++k)
                for (int a = 0; a < 3; ++a)
                    records[i + k].rotation[a] = v[a][k];
        }
    if (!emitParams.rotationalSpeedSet)
        for (size_t i = 0; i < padded; ++i)
            std::fill(records[i].angularVelocity, records[i].angularVelocity + 3, 0.0f);
    if (!emitParams.startSizeSet)
        for (size_t i = 0; i < padded; i += 4)
        {
            EvaluateDrawn(startSize, t, DrawStartValues(random), v[0]);
            if (size3D)
            {
                EvaluateDrawn(startSizeY, t, DrawStartValues(random), v[1]);
                EvaluateDrawn(startSizeZ, t, DrawStartValues(random), v[2]);
            }
            // Without 3D channels row 0 serves all three axes, so rows 1 and 2, which were not
            // drawn, are not read.
            for (int k = 0; k < 4; ++k)
                for (int a = 0; a < 3; ++a)
                    records[i + k].startSize[a] = std::max(0.0f, v[size3D ? a : 0][k]);
        }
    if (!emitParams.startColorSet)
        for (size_t i = 0; i < padded; i += 4)
        {
            ColorRGBA32 c[4];
            DrawStartColors(*this, t, c);
            for (int k = 0; k < 4; ++k)
                records[i + k].color = c[k].GetUInt32();
        }
    // The seed comes late in this path, after the colours, and not first as in a storage group.
    if (!emitParams.randomSeedSet)
        for (size_t i = 0; i < padded; i += 4)
        {
            const StartValueDraw seeds = DrawStartValues(random);
            for (int k = 0; k < 4; ++k)
                records[i + k].randomSeed = seeds.w[k];
        }
    // A lifetime set by the script is taken as given, without the floor used below, and costs no
    // draw. The particle starts with all of it remaining.
    if (emitParams.startLifetimeSet)
        for (size_t i = 0; i < padded; ++i)
            records[i].remainingLifetime = records[i].startLifetime;
    else
        for (size_t i = 0; i < padded; i += 4)
        {
            EvaluateDrawn(startLifetime, t, DrawStartValues(random), v[0]);
            // One value fills both fields, so the particle starts at age 0 and its lifetime is
            // never below 1e-5.
            for (int k = 0; k < 4; ++k)
                records[i + k].startLifetime = records[i + k].remainingLifetime = std::max(1e-5f, v[0][k]);
        }
}
