/*
 * Turns particle positions into flat strips that are widened in the camera's xy plane and written
 * as vertices into a caller's buffer. CountTrailVertices gives the size to reserve and
 * GenerateTrailGeometry fills it, repeating the count first because the particles may have
 * changed. Mode 0 makes one strip per particle from its position history; other modes sort the
 * particles and thread ribbons through them. Both paths go through a line builder and then
 * EmitStrip, which writes 2n + 2 vertices for n points. Counting and generating must therefore
 * agree on which strips exist and how many points each has.
 */
#include "Runtime/ParticleSystem/ParticleTrailGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/TrailLineGeometry.h"
#include "Runtime/ParticleSystem/Modules/TrailModule.h"
#include "Runtime/ParticleSystem/ParticleSort.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
using S = ParticleStorage;

// What one particle contributes to the look of its strip. EmitStrip multiplies width and color by
// the curves along the trail, and the two random values choose within those curves.
struct TrailStyle
{
    float width = 1.0f;
    float widthRandom = 0.0f;
    float colorRandom = 0.0f;
    std::uint32_t color = 0xFFFFFFFFu;
};

// The sort record of ribbon mode.
struct RibbonRecord
{
    std::uint32_t index;
    float ageKey;
    // Stays 0 for all records when ribbons are not split by group, so that age alone decides the
    // order.
    std::uint32_t groupKey;
};

// One ribbon's members: sorted records start, start + stride, ... (count).
struct RibbonRun
{
    // A position in the sorted records, not a particle index. The count can be 0.
    std::uint32_t start;
    std::uint32_t count;
};

// Multiplies two colors channel by channel, with red in the lowest byte. Adding 1 to the second
// factor makes 255 an exact identity and 0 an exact zero: 200 by 127 gives 200 * 128 >> 8 = 100,
// and 200 by 255 stays 200.
std::uint32_t Modulate(std::uint32_t base, ColorRGBA32 by)
{
    const ColorRGBA32 b(base);
    const auto channel = [](std::uint8_t c, std::uint8_t g) { return std::uint8_t((std::uint32_t(c) * (std::uint32_t(g) + 1u)) >> 8); };
    return std::uint32_t(channel(b.r, by.r)) | std::uint32_t(channel(b.g, by.g)) << 8 | std::uint32_t(channel(b.b, by.b)) << 16 |
           std::uint32_t(channel(b.a, by.a)) << 24;
}

ColorRGBA32 EvaluateGradient(const MinMaxGradient& gradient, float t, float r)
{
    // The gradient evaluates four samples at a time, so one sample is copied to all four lanes and
    // the first result is used.
    const float times[4] = {t, t, t, t}, randoms[4] = {r, r, r, r};
    ColorRGBA32 out[4];
    gradient.Evaluate4(times, randoms, out);
    return out[0];
}

// The particle's current size on one axis: the size channel when it is in
// use, else the start size.
float SizeOf(const ParticleStorage& p, std::uint32_t i, int axis)
{
    const S::FloatChannel base = p.Has(S::kHasSize) ? S::kSizeX : S::kStartSizeX;
    if (axis == 0 || !p.Has(S::kHas3DSize))
        return p.Get(base)[i];
    // Adding the axis to the base relies on the X, Y and Z channels being consecutive in the
    // enumeration, for both the current and the start sizes.
    return p.Get(S::FloatChannel(base + axis))[i];
}

// Gathers the per-particle factors of width and color; g is the scale of the whole system.
TrailStyle ComputeTrailStyle(const ParticleTrailJob& job, std::uint32_t i, float g)
{
    const ParticleStorage& p = *job.particles;
    const TrailModule& m = *job.module;
    TrailStyle style;
    float k = 1.0f;
    if (m.sizeAffectsWidth)
    {
        const float x = SizeOf(p, i, 0);
        // Reduces a size with several axes to one width by geometric mean. In mesh mode sizes 2,
        // 4, 8 give cbrt(64) = 4; otherwise only x and y count, so 4 and 9 give sqrt(36) = 6.
        if (job.meshMode && p.Has(S::kHas3DSize))
            k = std::cbrt(x * SizeOf(p, i, 1) * SizeOf(p, i, 2));
        else if (p.Has(S::kHas3DSize))
            k = std::sqrt(x * SizeOf(p, i, 1));
        else
            k = x;
    }
    style.width = g * k;
    const std::uint32_t seed = p.Get(S::kRandomSeed)[i];
    // Width, trail color and lifetime color each hash the seed with a different offset, so they do
    // not share one random input. The unsigned arithmetic may wrap without harm. Changing an
    // offset changes how existing effects look.
    style.widthRandom = HashRandom01(seed - 19123109u);
    style.colorRandom = HashRandom01(seed + 1827843104u);
    if (m.inheritParticleColor)
        style.color = p.Get(S::kColor)[i];
    // Age is stored in percent, so 25 becomes 0.25. The clamp matters for particles past 100,
    // whose trails are still drawn in mode 0.
    const float age = std::clamp(p.Get(S::kAgePercent)[i] * 0.01f, 0.0f, 1.0f);
    style.color = Modulate(style.color, EvaluateGradient(m.colorOverLifetime, age, HashRandom01(seed + 1494990940u)));
    return style;
}

// The caller's arrays for the longest strip of the job, for one strip or
// for several built side by side (lanes).
struct StripScratch
{
    // Every line array holds lanes blocks of n entries, but styles has just n, because only ribbon
    // mode, which uses a single lane, takes its styles from here.
    explicit StripScratch(size_t n, size_t lanes = 1)
        : longest(n), positions(n * lanes, kMemTempAlloc), distances(n * lanes, kMemTempAlloc), ratios(n * lanes, kMemTempAlloc),
          normals(n * lanes, kMemTempAlloc), offsets(n * lanes, kMemTempAlloc), styles(n, kMemTempAlloc)
    {
    }
    // The line parameters of n points in lane l.
    TrailLineParameters Line(size_t lane, std::uint32_t n)
    {
        // Lanes lie one after another, longest entries apart, so n must not exceed longest or a
        // strip would run into its neighbour. The result points into this scratch, which must
        // outlive it.
        const size_t at = lane * longest;
        return TrailLineParameters(&positions[at], &distances[at], &ratios[at], &normals[at], &offsets[at], n);
    }
    size_t longest;
    dynamic_array<Vector4f> positions;
    dynamic_array<float> distances, ratios;
    dynamic_array<Vector2f> normals, offsets;
    dynamic_array<TrailStyle> styles;
};

// The vertices of a built strip of n points: one style for all
// (stylePerPoint false) or one per point.
std::uint8_t* EmitStrip(const ParticleTrailJob& job, const TrailLineParameters& line, float length, std::uint32_t n, const TrailStyle* styles,
                        bool stylePerPoint, std::uint8_t* out)
{
    const TrailModule& m = *job.module;
    const bool lit = m.generateLightingData;
    float along = 0.0f;
    // Needs n of at least 2, since last is a divisor below. Trails have a head plus at least one
    // history point, and ribbons with fewer points are handled before they get here.
    for (std::uint32_t i = 0; i < n; ++i)
    {
        along += line.distances[i];
        const float index = float(i), last = float(n - 1);
        float u, t;
        // u is the texture coordinate; t is the position along the strip that drives width and
        // color. For the middle of 3 points, 1 unit along a length of 4, mode 1 gives u = 1, t =
        // 0.25; mode 2 gives 0.5 for both; mode 3 gives u = 1, t = 0.5; the default gives 0.25 for
        // both.
        switch (m.textureMode)
        {
            case 1: u = along, t = along / length; break;
            case 2: u = t = index / last; break;
            case 3: u = index, t = index / last; break;
            default: u = t = along / length; break;
        }
        t = std::clamp(t, 0.0f, 1.0f);
        const TrailStyle& style = styles[stylePerPoint ? i : 0];
        const float w = style.width * m.widthOverTrail.Evaluate(t, style.widthRandom);
        const std::uint32_t color = Modulate(style.color, EvaluateGradient(m.colorOverTrail, t, style.colorRandom));
        Vector4f p = line.positions[i];
        // Positions are in camera space here, so the bias shifts the point along the view axis, in
        // proportion to the local width. The vertex writers get the matrix back to world space.
        p.z += job.shadowBias * w;
        const float h = 0.5f * w;
        const Vector2f d = line.normals[i];
        const Vector4f plus(p.x + h * d.x, p.y + h * d.y, p.z, p.w), minus(p.x - h * d.x, p.y - h * d.y, p.z, p.w);
        const auto write = [&](const Vector4f& q, float v) {
            if (lit)
                WriteTrailVertexLit(out, job.cameraToWorld, q, color, u, d, v);
            else
                WriteTrailVertex(out, job.cameraToWorld, q, color, u, v);
        };
        // The end points write three vertices and inner points two, which makes 3 + 3 + 2(n - 2) =
        // 2n + 2. The doubled first and last vertices yield zero-area triangles between
        // neighbouring strips when the buffer is drawn as one triangle strip, and the even total
        // keeps the winding of the next strip.
        if (i == 0)
        {
            write(plus, 1.0f);
            write(plus, 1.0f);
            write(minus, 0.0f);
        }
        else if (i == n - 1)
        {
            write(plus, 1.0f);
            write(minus, 0.0f);
            write(minus, 0.0f);
        }
        else
        {
            // Inner points use the builder's joint offsets, which start at point 1, hence i - 1.
            // The signs differ from the ends: v = 1 goes with minus e here but with plus h * d
            // there, so the two must not be unified without checking the builder.
            const Vector2f e = line.offsets[i - 1] * h;
            write(Vector4f(p.x - e.x, p.y - e.y, p.z, p.w), 1.0f);
            write(Vector4f(p.x + e.x, p.y + e.y, p.z, p.w), 0.0f);
        }
    }
    return out;
}

// The strip of n points, built alone.
std::uint8_t* WriteStrip(const ParticleTrailJob& job, StripScratch& scratch, const float* points, std::uint32_t n, const TrailStyle* styles,
                         bool stylePerPoint, std::uint8_t* out)
{
    TrailLineParameters line = scratch.Line(0, n);
    float total[4];
    // The builder takes a single width, that of the first point, even when each point has its own
    // style.
    const float length = BuildTrailLine(line, total, job.trailToCamera, points, styles[0].width);
    return EmitStrip(job, line, length, n, styles, stylePerPoint, out);
}

// Per-particle trails are built this many side by side.
constexpr int kTrailLanes = 8;

// Group and age as one unsigned key, the group in the high half and the
// age's bit pattern below it, largest first (equal keys in no set order).
void SortTrailRecordsDescending(RibbonRecord* first, RibbonRecord* last, std::int64_t budget)
{
    // For floats that are not negative, the bit pattern read as an unsigned integer sorts like the
    // value: 1.0 is 0x3F800000 and 2.0 is 0x40000000. Comparing integers also keeps the order
    // strict for infinities.
    const auto key = [](const RibbonRecord& r) { return std::uint64_t(r.groupKey) << 32 | std::bit_cast<std::uint32_t>(r.ageKey); };
    particlesort::IntroSort(first, last, budget, [&key](const RibbonRecord& a, const RibbonRecord& b) { return key(a) > key(b); });
}

// Ribbon mode's members, sorted by group and then age, oldest first.
dynamic_array<RibbonRecord> SortRibbonRecords(const ParticleTrailJob& job)
{
    const ParticleStorage& p = *job.particles;
    const std::uint32_t count = std::uint32_t(p.GetCount());
    dynamic_array<RibbonRecord> records(count, kMemTempAlloc);
    const float* age = p.Get(S::kAgePercent);
    const float* inv = p.Get(S::kInvStartLifetime);
    const bool groups = job.module->splitSubEmitterRibbons && p.IsPresent(S::kRibbonId);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // An endless particle of age 0 has no age to order by.
        const float key = age[i] / inv[i];
        // Percent divided by inverse lifetime is proportional to elapsed time, so particles with
        // different lifetimes compare correctly. At 50 percent of 4 seconds the key is 50 / 0.25 =
        // 200, while 25 percent of 10 seconds gives 250 and counts as older. The 0 that replaces a
        // NaN puts the particle last in its group.
        records[i] = {i, std::isnan(key) ? 0.0f : key, groups ? p.Get(S::kRibbonId)[i] : 0u};
    }
    SortTrailRecordsDescending(records.begin(), records.end(), std::int64_t(records.size()));
    return records;
}

// Calls visit(run) for every ribbon: r interleaved ribbons, each cut where
// the group key changes when sub-emitter ribbons are split.
template<class Visit>
void ForEachRibbon(const TrailModule& m, const dynamic_array<RibbonRecord>& records, Visit visit)
{
    const std::uint32_t r = std::uint32_t(std::max(m.ribbonCount, 1));
    const std::uint32_t count = std::uint32_t(records.size());
    // With 5 records and r = 2 the ribbons take records 0, 2, 4 and 1, 3. If the group changes at
    // record 3, they are cut into 0, 2 then 4, and 1 then 3.
    for (std::uint32_t j = 0; j < r; ++j)
    {
        std::uint32_t start = j, n = 0;
        for (std::uint32_t at = j; at < count; at += r)
        {
            // The previous member of the same ribbon is r records back; n > 0 guarantees that it
            // exists.
            if (n > 0 && m.splitSubEmitterRibbons && records[at].groupKey != records[at - r].groupKey)
            {
                visit(RibbonRun{start, n});
                start = at, n = 0;
            }
            ++n;
        }
        // Also runs when j is past the last record, giving an empty run. Both the count and the
        // generator see those runs, so they still take up vertices.
        visit(RibbonRun{start, n});
    }
}

// The point count of a ribbon, shared by counting and generating so that both include the attach
// point in the same way.
std::uint32_t Points(const ParticleTrailJob& job, std::uint32_t members) { return members + (job.module->attachRibbonsToTransform ? 1 : 0); }
} // namespace

// Bytes per vertex. These must match what the two vertex writers emit, because buffer clearing and
// padding are computed from them.
std::uint32_t GetTrailVertexStride(const TrailModule& module) { return module.generateLightingData ? 52u : 24u; }

Vector3f ComputeRibbonAttachPoint(std::int32_t simulationSpace, const Matrix4x4f& localToWorld)
{
    // The last matrix column is the translation, that is the transform's origin in world
    // coordinates. In other spaces the attach point is the origin itself.
    if (simulationSpace == 1)
        return Vector3f(localToWorld.Get(0, 3), localToWorld.Get(1, 3), localToWorld.Get(2, 3));
    return Vector3f(0.0f, 0.0f, 0.0f);
}

std::uint32_t CountTrailVertices(const ParticleTrailJob& job)
{
    if (job.particles == nullptr || job.module == nullptr)
        return 0;
    const ParticleStorage& p = *job.particles;
    std::uint64_t total = 0;
    if (job.module->mode == 0)
    {
        if (!p.Has(S::kHasTrailHistory))
            return 0;
        // Particles beyond the history's capacity have no recorded points. The generator applies
        // the same limit.
        const size_t n = std::min(p.GetCount(), p.trailHistory.particleCapacity);
        for (size_t i = 0; i < n; ++i)
            if (p.trailHistory.numbers[i] >= 1)
                total += 2 * std::uint64_t(p.trailHistory.numbers[i] + 1) + 2;
    }
    else
    {
        // The full sort is needed just to count, because the places where groups cut the ribbons
        // depend on the order.
        const dynamic_array<RibbonRecord> records = SortRibbonRecords(job);
        ForEachRibbon(*job.module, records, [&](const RibbonRun& run) { total += 2 * std::uint64_t(Points(job, run.count)) + 2; });
    }
    // Saturates instead of wrapping, so a huge total cannot pass for a small one in the
    // generator's check.
    return std::uint32_t(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
}

void GenerateTrailGeometry(const ParticleTrailJob& job, std::uint8_t* vertices, std::uint32_t vertexCount)
{
    if (job.particles == nullptr || job.module == nullptr || vertices == nullptr)
        return;
    const ParticleStorage& p = *job.particles;
    const TrailModule& m = *job.module;
    const std::uint32_t stride = GetTrailVertexStride(m);
    // Never more than was reserved: a reservation too small for the
    // strips (the particles changed after it was made) draws nothing.
    if (CountTrailVertices(job) > vertexCount)
    {
        std::memset(vertices, 0, size_t(vertexCount) * stride);
        return;
    }
    std::uint8_t* out = vertices;
    // The geometric mean of the scale, so (1, 2, 4) widens by 2. The absolute value keeps widths
    // positive under mirroring.
    const float g = std::cbrt(std::fabs(job.systemScale.x * job.systemScale.y * job.systemScale.z));
    const float* pos[3] = {p.Get(S::kPositionX), p.Get(S::kPositionY), p.Get(S::kPositionZ)};
    if (m.mode == 0)
    {
        if (!p.Has(S::kHasTrailHistory))
            return;
        const ParticleTrailHistory& history = p.trailHistory;
        const size_t count = std::min(p.GetCount(), history.particleCapacity);
        // A full history plus the head. No particle may hold more entries than maxPerParticle, or
        // its points would spill into the next lane.
        const size_t longest = size_t(history.maxPerParticle) + 1;
        StripScratch scratch(longest, kTrailLanes);
        dynamic_array<float> points(longest * 3 * kTrailLanes, kMemTempAlloc);
        // The trails waiting to be built, in particle order.
        TrailLineParameters lines[kTrailLanes];
        TrailStyle styles[kTrailLanes];
        const float* starts[kTrailLanes];
        float widths[kTrailLanes], totals[kTrailLanes][4];
        int waiting = 0;
        // Builds the waiting trails together, then emits them one by one in the order they were
        // added, so batching does not alter the vertex order. It must run before the lanes are
        // reused, since lines and starts point into shared buffers.
        const auto flush = [&] {
            BuildTrailLines(lines, totals, job.trailToCamera, starts, widths, size_t(waiting));
            for (int l = 0; l < waiting; ++l)
                out = EmitStrip(job, lines[l], totals[l][0], std::uint32_t(lines[l].count), &styles[l], false, out);
            waiting = 0;
        };
        const float* age = p.Get(S::kAgePercent);
        for (size_t i = 0; i < count; ++i)
        {
            const std::int64_t k = history.numbers[i];
            if (k < 1)
                continue;
            float* at = &points[size_t(waiting) * longest * 3];
            Vector3f head(pos[0][i], pos[1][i], pos[2][i]);
            // Only the head is transformed; history entries are used as stored, so they must
            // already be in the space that trailToCamera expects.
            if (job.worldSpace)
                head = job.localToWorld.MultiplyPoint3(head);
            const ParticleTrailEntry& newest = history.GetEntry(i, k - 1);
            // Past the end of its life the particle no longer leads the trail, so the head is
            // pinned to the newest recorded point.
            if (age[i] > 100.0f)
                head = Vector3f(newest.x, newest.y, newest.z);
            at[0] = head.x, at[1] = head.y, at[2] = head.z;
            for (std::int64_t j = 0; j < k; ++j)
            {
                // Entry 0 is the oldest, so the copy runs backwards. With k = 3 the points are
                // head, entry 2, entry 1, entry 0, and t grows from the head to the tail.
                const ParticleTrailEntry& e = history.GetEntry(i, k - 1 - j);
                at[size_t(3 * (j + 1))] = e.x, at[size_t(3 * (j + 1) + 1)] = e.y, at[size_t(3 * (j + 1) + 2)] = e.z;
            }
            if (k >= 2)
            {
                // The tail ends where the oldest point's successor is
                // about to expire.
                const ParticleTrailEntry& t0 = history.GetEntry(i, 0);
                const ParticleTrailEntry& t1 = history.GetEntry(i, 1);
                const float lifetime = m.GetPointLifetime(p, i);
                // Slides the tail toward the next point as its time runs out, so the trail
                // shortens smoothly. With trailTime 10, lifetime 2 and entries at 7.5 and 8.5, the
                // cutoff is 8 and f is 0.5. Equal entry times divide by zero, and the check below
                // then leaves the tail in place.
                float f = (m.trailTime - lifetime - t0.time) / (t1.time - t0.time);
                f = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
                float* oldest = &at[size_t(3 * k)];
                oldest[0] += (t1.x - t0.x) * f;
                oldest[1] += (t1.y - t0.y) * f;
                oldest[2] += (t1.z - t0.z) * f;
            }
            styles[waiting] = ComputeTrailStyle(job, std::uint32_t(i), g);
            lines[waiting] = scratch.Line(size_t(waiting), std::uint32_t(k + 1));
            starts[waiting] = at;
            widths[waiting] = styles[waiting].width;
            if (++waiting == kTrailLanes)
                flush();
        }
        // Builds the last partial batch: 20 trails go out as 8, 8 and 4.
        if (waiting > 0)
            flush();
    }
    else
    {
        const dynamic_array<RibbonRecord> records = SortRibbonRecords(job);
        // With one unsplit ribbon a single run can hold every record, and the attach point may add
        // one more.
        const std::uint32_t longest = std::uint32_t(records.size()) + 1;
        StripScratch scratch(longest);
        dynamic_array<float> points(size_t(longest) * 3, kMemTempAlloc);
        // Must be the same stride that ForEachRibbon uses, as it is needed to step through a run's
        // records.
        const std::uint32_t r = std::uint32_t(std::max(m.ribbonCount, 1));
        ForEachRibbon(m, records, [&](const RibbonRun& run) {
            const std::uint32_t n = Points(job, run.count);
            // A run of 0 or 1 points has no segment to build, yet it was counted as 2 or 4
            // vertices.
            if (n < 2)
            {
                // Degenerate vertices at the camera keep the strip's count.
                for (std::uint32_t v = 0; v < 2 * n + 2; ++v)
                {
                    if (m.generateLightingData)
                        WriteTrailVertexLit(out, job.cameraToWorld, Vector4f(0, 0, 0, 1), 0xFFFFFFFFu, 0.0f, Vector2f(0, 0), 0.0f);
                    else
                        WriteTrailVertex(out, job.cameraToWorld, Vector4f(0, 0, 0, 1), 0xFFFFFFFFu, 0.0f, 0.0f);
                }
                return;
            }
            // Members come oldest first, so t grows toward the youngest, the opposite of mode 0,
            // where it starts at the head.
            for (std::uint32_t k = 0; k < run.count; ++k)
            {
                const std::uint32_t i = records[run.start + k * r].index;
                points[3 * k] = pos[0][i], points[3 * k + 1] = pos[1][i], points[3 * k + 2] = pos[2][i];
                scratch.styles[k] = ComputeTrailStyle(job, i, g);
            }
            if (n > run.count)
            {
                points[3 * run.count] = job.ribbonAttachPoint.x;
                points[3 * run.count + 1] = job.ribbonAttachPoint.y;
                points[3 * run.count + 2] = job.ribbonAttachPoint.z;
                // The attach point follows the youngest member and borrows its style. Since n is
                // at least 2 here, the run has at least one member to copy from.
                scratch.styles[run.count] = scratch.styles[run.count - 1];
            }
            out = WriteStrip(job, scratch, points.data(), n, scratch.styles.data(), true, out);
        });
    }
    const size_t written = size_t(out - vertices);
    // Clears whatever the strips did not use, so a larger reservation holds no stale vertices at
    // its end.
    if (written < size_t(vertexCount) * stride)
        std::memset(out, 0, size_t(vertexCount) * stride - written);
}
