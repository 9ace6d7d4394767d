/*
 * Turns a polyline into the flat quads of one sink item. BuildGeometry puts the points into
 * m_world in world space, records in m_along how far along the line each one lies, and reads width
 * and colour off that distance. It then puts out either one mitred band, a quad per segment, or
 * separate dashes walked along the same distances. Both scratch vectors are refilled on every
 * build that gets that far, so no result carries over between frames.
 */
#include "engine/render/LineRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Geometry.hpp"
#include "engine/render/WorldPose.hpp"

namespace engine {

namespace {
// Enough for any aiming line; a tiny dash length must not flood a frame with quads.
constexpr int kMaxDashes = 4096;

Color LerpColor(Color a, Color b, float t) {
    return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
            LerpUnclamped(a.a, b.a, t)};
}

// Unit normal in the xy plane, a quarter turn counterclockwise from a-b: a segment along (1, 0)
// gives (0, 1). Points closer than 1e-6 in xy give a zero vector, which offsetAt treats as having
// no neighbour on that side.
Vector3 Normal(Vector3 a, Vector3 b) {
    const Vector3 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    return len > 1e-6f ? Vector3{-d.y / len, d.x / len, 0} : Vector3{0, 0, 0};
}
}  // namespace

// An index out of range is ignored; the list does not grow here.
void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vector3{};
}

void LineRenderer::BuildGeometry(render::GeometrySink& sink) {
    // Returning before BeginItem leaves the sink untouched. One visible end is enough to draw, as
    // the alpha fades along the line.
    if (positions.size() < 2 || (startColor.a <= 0 && endColor.a <= 0)) return;
    m_world.clear();
    if (useWorldSpace) {
        m_world.assign(positions.begin(), positions.end());
    } else {
        const render::WorldPose pose = render::WorldPose::Of(transform());
        for (const Vector3& p : positions) m_world.push_back(pose.Apply(p));
    }
    // With the first point repeated at the end, the closing segment is handled like the others.
    if (loop) m_world.push_back(m_world.front());
    const size_t n = m_world.size();
    // Running length: points (0, 0), (3, 0), (3, 4) give 0, 3, 7, and total is 7.
    m_along.assign(n, 0.0f);
    for (size_t i = 1; i < n; ++i)
        m_along[i] = m_along[i - 1] + Vector3::Distance(m_world[i - 1], m_world[i]);
    const float total = m_along.back();
    // All points coincide; widthAt and colorAt would divide by zero.
    if (total <= 0) return;

    // Half the width, as the quads reach out to both sides: widths 0.2 to 0.4 give 0.15 at the
    // middle.
    auto widthAt = [&](float s) { return LerpUnclamped(startWidth, endWidth, s / total) * 0.5f; };
    auto colorAt = [&](float s) { return render::ToColor32(LerpColor(startColor, endColor, s / total)); };

    sink.BeginItem(*this, nullptr);
    if (dashLength <= 0) {
        // One band, mitred at the joins so the corners stay closed.
        auto offsetAt = [&](size_t i) {
            Vector3 nPrev = i > 0 ? Normal(m_world[i - 1], m_world[i]) : Vector3{};
            Vector3 nNext = i + 1 < n ? Normal(m_world[i], m_world[i + 1]) : Vector3{};
            // The first and last entries of a loop are the same point, so both take the normals of
            // the closing and the first segment and end up with one offset.
            if (loop && (i == 0 || i + 1 == n)) {
                nPrev = Normal(m_world[n - 2], m_world[n - 1]);
                nNext = Normal(m_world[0], m_world[1]);
            }
            Vector3 m = nPrev + nNext;
            const float len = std::sqrt(m.x * m.x + m.y * m.y);
            // The normals cancel where the line doubles back; no mitre direction exists, so one
            // segment's own normal serves.
            if (len < 1e-6f) return nNext.x != 0 || nNext.y != 0 ? nNext : nPrev;
            m = m / len;
            const Vector3 ref = (nNext.x != 0 || nNext.y != 0) ? nNext : nPrev;
            const float cosHalf = m.x * ref.x + m.y * ref.y;
            // A mitre is longer than the half width by 1 / cosHalf: a right-angled corner has
            // 0.707 and gives about 1.41. For turns sharper than 120 degrees the cap of 2 applies,
            // or the spike would grow without limit.
            return m * std::min(2.0f, cosHalf > 1e-3f ? 1.0f / cosHalf : 2.0f);
        };
        Vector3 offPrev = offsetAt(0);
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vector3 offNext = offsetAt(i + 1);
            const float w0 = widthAt(m_along[i]), w1 = widthAt(m_along[i + 1]);
            const Vector3 a = m_world[i], b = m_world[i + 1];
            if (Vector3::Distance(a, b) > 0) {
                const Vector3 q[4] = {a - offPrev * w0, b - offNext * w1, b + offNext * w1, a + offPrev * w0};
                // Colour per quad: the colour at the segment's middle is close enough for a gradient.
                sink.AddQuad(q, colorAt((m_along[i] + m_along[i + 1]) * 0.5f));
            }
            // The next quad starts with the offset and width this one ended on, so the two share
            // an edge.
            offPrev = offNext;
        }
    } else {
        // A negative gap counts as none, so s0 keeps rising. Total 1, dash 0.3, gap 0.2: dashes at
        // 0 to 0.3 and 0.5 to 0.8, then s0 reaches 1 and the loop ends.
        const float period = dashLength + std::max(0.0f, gapLength);
        int dashes = 0;
        // Kept across dashes: they only move forward, so earlier segments need no second look.
        size_t seg = 0;
        for (; dashes < kMaxDashes; ++dashes) {
            const float s0 = static_cast<float>(dashes) * period;
            const float s1 = std::min(total, s0 + dashLength);
            if (s1 - s0 <= total * 1e-5f) break;  // the end of the line, give or take rounding
            // A dash may run over corners: one quad per piece.
            float a = s0;
            while (a < s1) {
                while (seg + 1 < n - 1 && m_along[seg + 1] <= a) ++seg;
                const float segEnd = std::min(s1, m_along[seg + 1]);
                const float segLen = m_along[seg + 1] - m_along[seg];
                // A repeated point makes a segment without length, which must be skipped before
                // the divisions by segLen.
                if (segLen <= 0) {
                    ++seg;
                    if (seg + 1 >= n) break;
                    continue;
                }
                const Vector3 p0 =
                    m_world[seg] + (m_world[seg + 1] - m_world[seg]) * ((a - m_along[seg]) / segLen);
                const Vector3 p1 =
                    m_world[seg] + (m_world[seg + 1] - m_world[seg]) * ((segEnd - m_along[seg]) / segLen);
                // Each piece uses its own segment's normal, so a dash bent over a corner is not
                // mitred.
                const Vector3 nrm = Normal(m_world[seg], m_world[seg + 1]);
                const float w0 = widthAt(a), w1 = widthAt(segEnd);
                const Vector3 q[4] = {p0 - nrm * w0, p1 - nrm * w1, p1 + nrm * w1, p0 + nrm * w0};
                sink.AddQuad(q, colorAt((a + segEnd) * 0.5f));
                if (segEnd >= s1) break;
                a = segEnd;
                ++seg;
                if (seg + 1 >= n) break;
            }
        }
    }
    sink.EndItem();
}

}  // namespace engine
