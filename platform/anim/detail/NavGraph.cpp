/*
 * Joins triangle meshes into one graph and finds walking paths over it. Build welds vertices and
 * links triangles that share an edge; the queries only read the result. FindPath snaps both ends
 * to the mesh, lets Corridor choose a chain of triangles, turns the edges between them into left
 * and right portals, pulls a tight line through these with PullString and drops spare corners with
 * Shortcut. Side, crossing and coverage tests ignore height (Y), while distances use all three
 * axes. Searches pass over triangles whose area bit is missing from the mask.
 */
#include "platform/anim/detail/NavGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <tuple>
#include <utility>

namespace Engine::Anim::detail
{
namespace
{
// Vertices closer than this are one vertex, so meshes built side by side join.
constexpr float kWeld = 1e-3f;

using Key = std::tuple<int64_t, int64_t, int64_t>;

// Points weld when all three axes round to the same step: x of 2.0002 and of 1.9998 both give
// 2000.
Key KeyOf(const Math::Vector3& p)
{
    return {static_cast<int64_t>(std::llround(p.x / kWeld)), static_cast<int64_t>(std::llround(p.y / kWeld)),
            static_cast<int64_t>(std::llround(p.z / kWeld))};
}

// Ericson's closest point on triangle abc to p.
Math::Vector3 ClosestOnTriangle(const Math::Vector3& p, const Math::Vector3& a, const Math::Vector3& b,
                                const Math::Vector3& c)
{
    using V = Math::Vector3;
    // The dot products d1 to d6 tell which part of the triangle p faces. Corners and edges are
    // ruled out one by one, and only what is left projects onto the inside.
    const V ab = b - a;
    const V ac = c - a;
    const V ap = p - a;
    const float d1 = V::Dot(ab, ap);
    const float d2 = V::Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const V bp = p - b;
    const float d3 = V::Dot(ab, bp);
    const float d4 = V::Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc is the unscaled weight of c; at zero or below, p lies beyond edge ab. With a (0,0,0), b
    // (4,0,0), c (0,0,4) and p (1,0,-2), vc is -128, d1 is 4 and d3 is -12, so the result is a
    // quarter of the way along ab: (1,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const V cp = p - c;
    const float d5 = V::Dot(ab, cp);
    const float d6 = V::Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Inside the triangle, dividing by the sum makes the three weights add up to 1; the weight of
    // a is implied.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Seen from above (+Y) with X to the right and Z up the page: positive when `v` turns left of `u`.
float Cross2(const Math::Vector3& u, const Math::Vector3& v)
{
    return u.x * v.z - u.z * v.x;
}

bool Same(const Math::Vector3& a, const Math::Vector3& b)
{
    // The limit is on the squared distance, so it stands for a millionth of a unit.
    return (a - b).SqrMagnitude() < 1e-12f;
}
} // namespace

void NavGraph::Build(const std::vector<const NavMeshTriangles*>& meshes)
{
    _vertices.clear();
    _triangles.clear();
    // One map serves all meshes, which is what joins neighbouring ones.
    std::map<Key, int> welded;
    for (const NavMeshTriangles* mesh : meshes)
    {
        std::vector<int> remap(mesh->vertices.size(), -1);
        for (size_t i = 0; i < mesh->vertices.size(); ++i)
        {
            // The next free index is kept only when the key is new. Otherwise the earlier vertex
            // is used, with its own position.
            const auto [it, added] = welded.emplace(KeyOf(mesh->vertices[i]), static_cast<int>(_vertices.size()));
            if (added)
                _vertices.push_back(mesh->vertices[i]);
            remap[i] = it->second;
        }
        // One or two indices left over at the end are ignored.
        for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3)
        {
            Triangle t;
            bool valid = true;
            for (int k = 0; k < 3; ++k)
            {
                const int32_t index = mesh->triangles[i + static_cast<size_t>(k)];
                // Once one index is out of range, valid stays false, so remap is never read with a
                // bad index and the triangle is dropped below.
                valid = valid && index >= 0 && index < static_cast<int32_t>(remap.size());
                t.v[static_cast<size_t>(k)] = valid ? remap[static_cast<size_t>(index)] : -1;
            }
            // Collapsed triangles (welded corners) carry no area to walk on.
            if (!valid || t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[0] == t.v[2])
                continue;
            t.area = mesh->area;
            t.centroid = (_vertices[t.v[0]] + _vertices[t.v[1]] + _vertices[t.v[2]]) / 3.0f;
            _triangles.push_back(t);
        }
    }
    std::map<std::pair<int, int>, std::pair<int, int>> edges; // edge -> (triangle, edge index)
    for (size_t ti = 0; ti < _triangles.size(); ++ti)
    {
        Triangle& t = _triangles[ti];
        for (int e = 0; e < 3; ++e)
        {
            const int a = t.v[static_cast<size_t>(e)];
            const int b = t.v[static_cast<size_t>((e + 1) % 3)];
            // Sorting the ends makes the key the same whichever way round each triangle lists the
            // edge. The pair refers to a and b, so it must not outlive this pass.
            const auto key = std::minmax(a, b);
            auto it = edges.find(key);
            if (it == edges.end())
            {
                edges.emplace(key, std::make_pair(static_cast<int>(ti), e));
                continue;
            }
            Triangle& other = _triangles[static_cast<size_t>(it->second.first)];
            // An edge links two triangles at most. If triangles 0, 1 and 2 share one, 0 and 1 are
            // linked and 2 keeps a border there.
            if (other.neighbour[static_cast<size_t>(it->second.second)] < 0 && t.neighbour[static_cast<size_t>(e)] < 0)
            {
                other.neighbour[static_cast<size_t>(it->second.second)] = static_cast<int>(ti);
                t.neighbour[static_cast<size_t>(e)] = it->second.first;
            }
        }
    }
}

bool NavGraph::InMask(const Triangle& t, int32_t areaMask) const
{
    // Each area owns one bit: mask 9 admits areas 0 and 3. The unsigned shift keeps the top bit,
    // area 31, usable.
    return (static_cast<uint32_t>(areaMask) & (1u << static_cast<uint32_t>(t.area))) != 0;
}

// Tries every triangle in the mask, and the first found wins a tie. `nearest` may be written even
// when the distance limit makes the result -1, so use it only with a valid index.
int NavGraph::Nearest(const Math::Vector3& point, float maxDistance, int32_t areaMask, Math::Vector3& nearest) const
{
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < _triangles.size(); ++i)
    {
        const Triangle& t = _triangles[i];
        if (!InMask(t, areaMask))
            continue;
        const Math::Vector3 q = ClosestOnTriangle(point, _vertices[t.v[0]], _vertices[t.v[1]], _vertices[t.v[2]]);
        // Squared distances are enough to compare; the root is taken once, for the limit.
        const float d = (q - point).SqrMagnitude();
        if (d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<int>(i);
            nearest = q;
        }
    }
    if (best >= 0 && std::sqrt(bestDistance) > maxDistance)
        return -1;
    return best;
}

std::vector<int> NavGraph::Corridor(int from, int to, const Math::Vector3& source, const Math::Vector3& target,
                                    int32_t areaMask, int& reached) const
{
    // A* over triangles where a triangle is entered at the middle of the edge crossed into it (the start triangle at
    // the start point): path costs then follow the ground walked, not the triangles' centres.
    const size_t n = _triangles.size();
    // Per triangle: the cheapest known cost up to its entry point, that point, and the triangle it
    // was entered from.
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<Math::Vector3> entry(n);
    std::vector<int> parent(n, -1);
    std::vector<bool> closed(n, false);
    using Entry = std::pair<float, int>;
    // std::greater puts the lowest estimate on top.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[static_cast<size_t>(from)] = 0.0f;
    entry[static_cast<size_t>(from)] = source;
    open.push({Math::Vector3::Distance(source, target), from});
    // The closest triangle reached so far, for a partial path when the target is cut off.
    reached = from;
    float reachedDistance = std::numeric_limits<float>::infinity();
    while (!open.empty())
    {
        const int current = open.top().second;
        open.pop();
        const auto c = static_cast<size_t>(current);
        // A cheaper route pushes a triangle again instead of changing its old entry, so outdated
        // entries turn up here and are skipped.
        if (closed[c])
            continue;
        closed[c] = true;
        if (current == to)
        {
            reached = to;
            break;
        }
        const Triangle& t = _triangles[c];
        const float toTarget = Math::Vector3::Distance(
            ClosestOnTriangle(target, _vertices[t.v[0]], _vertices[t.v[1]], _vertices[t.v[2]]), target);
        // When the target cannot be reached, the search runs until every reachable triangle is
        // closed, so this ends with the closest of them all.
        if (toTarget < reachedDistance)
        {
            reachedDistance = toTarget;
            reached = current;
        }
        for (int e = 0; e < 3; ++e)
        {
            const int next = t.neighbour[static_cast<size_t>(e)];
            if (next < 0)
                continue;
            const auto nx = static_cast<size_t>(next);
            if (closed[nx] || !InMask(_triangles[nx], areaMask))
                continue;
            const Math::Vector3 middle =
                (_vertices[t.v[static_cast<size_t>(e)]] + _vertices[t.v[static_cast<size_t>((e + 1) % 3)]]) * 0.5f;
            // From entry (0,0,0) to middle (3,0,4) adds 5. With the target at (3,0,10), the 6
            // still to go makes the queue value 11 when the cost so far is 0.
            const float g = cost[c] + Math::Vector3::Distance(entry[c], middle);
            if (g < cost[nx])
            {
                cost[nx] = g;
                entry[nx] = middle;
                parent[nx] = current;
                open.push({g + Math::Vector3::Distance(middle, target), next});
            }
        }
    }
    std::vector<int> corridor;
    // The start has parent -1, which ends the walk back. Closed triangles never get a new parent,
    // so the chain cannot loop.
    for (int at = reached; at >= 0; at = parent[static_cast<size_t>(at)])
        corridor.push_back(at);
    std::reverse(corridor.begin(), corridor.end());
    return corridor;
}

NavGraph::Portal NavGraph::PortalBetween(int from, int to) const
{
    const Triangle& a = _triangles[static_cast<size_t>(from)];
    for (int e = 0; e < 3; ++e)
    {
        if (a.neighbour[static_cast<size_t>(e)] != to)
            continue;
        const Math::Vector3& p = _vertices[a.v[static_cast<size_t>(e)]];
        const Math::Vector3& q = _vertices[a.v[static_cast<size_t>((e + 1) % 3)]];
        // Sides are judged against the way from one centroid to the next, so they do not depend on
        // the order of the corners. Heading along +X, the end with the larger z is the left one.
        const Math::Vector3 heading = _triangles[static_cast<size_t>(to)].centroid - a.centroid;
        if (Cross2(heading, p - a.centroid) >= Cross2(heading, q - a.centroid))
            return {p, q};
        return {q, p};
    }
    // Triangles without a shared edge give a portal of no width; neighbours in a corridor always
    // share one.
    return {a.centroid, a.centroid};
}

void NavGraph::PullString(const std::vector<Portal>& portals, std::vector<Math::Vector3>& corners)
{
    // The simple stupid funnel: walk the portals keeping the widest funnel from the apex; when a side crosses the
    // other, the other side's point becomes a corner and the walk restarts from it.
    Math::Vector3 apex = portals.front().left;
    // The funnel starts with no width, and the Same tests below let the first portal open it.
    Math::Vector3 left = apex;
    Math::Vector3 right = apex;
    size_t apexIndex = 0;
    size_t leftIndex = 0;
    size_t rightIndex = 0;
    corners.push_back(apex);
    for (size_t i = 1; i < portals.size(); ++i)
    {
        const Math::Vector3& l = portals[i].left;
        const Math::Vector3& r = portals[i].right;
        // Tighten the right side.
        if (Cross2(right - apex, r - apex) >= 0.0f)
        {
            // The new right point may narrow the funnel as long as it stays right of the left
            // side, or when the funnel has no width yet.
            if (Same(apex, right) || Cross2(left - apex, r - apex) < 0.0f)
            {
                right = r;
                rightIndex = i;
            }
            else
            {
                // The right side has crossed the left one, so the path must bend around the left
                // point.
                apex = left;
                apexIndex = leftIndex;
                // Portals in a row often share a vertex, which would otherwise be added twice.
                if (!Same(corners.back(), apex))
                    corners.push_back(apex);
                left = right = apex;
                leftIndex = rightIndex = apexIndex;
                // The loop's own step then moves on to the portal after the corner. A corner from
                // portal 3 noticed at portal 6 resumes at 4, because the portals between have to
                // be measured again from the new apex.
                i = apexIndex;
                continue;
            }
        }
        // Tighten the left side.
        if (Cross2(left - apex, l - apex) <= 0.0f)
        {
            // The mirror image of the right side, with the signs swapped.
            if (Same(apex, left) || Cross2(right - apex, l - apex) > 0.0f)
            {
                left = l;
                leftIndex = i;
            }
            else
            {
                apex = right;
                apexIndex = rightIndex;
                if (!Same(corners.back(), apex))
                    corners.push_back(apex);
                left = right = apex;
                leftIndex = rightIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    const Math::Vector3& end = portals.back().left;
    // When start and end are the same point, the path keeps a single corner.
    if (!Same(corners.back(), end))
        corners.push_back(end);
}

bool NavGraph::Covers(const Math::Vector3& point, int32_t areaMask) const
{
    constexpr float kSlack = 1e-5f;
    for (const Triangle& t : _triangles)
    {
        if (!InMask(t, areaMask))
            continue;
        const Math::Vector3& a = _vertices[t.v[0]];
        const Math::Vector3& b = _vertices[t.v[1]];
        const Math::Vector3& c = _vertices[t.v[2]];
        const float area = Cross2(b - a, c - a);
        // A triangle seen edge-on has no area from above, and dividing by it would give
        // meaningless weights.
        if (std::fabs(area) < 1e-12f)
            continue;
        // Dividing by the signed area makes the weights independent of the winding. For a (0,0), b
        // (4,0), c (0,4) in x and z and the point (1,1), area is 16 and u, v, w are 0.5, 0.25,
        // 0.25. The slack counts points on an edge as covered.
        const float u = Cross2(c - b, point - b) / area;
        const float v = Cross2(a - c, point - c) / area;
        const float w = 1.0f - u - v;
        if (u >= -kSlack && v >= -kSlack && w >= -kSlack)
            return true;
    }
    return false;
}

bool NavGraph::Clear(const Math::Vector3& p, const Math::Vector3& q, int32_t areaMask) const
{
    // Seen from above: the segment must not cross the mesh border; between the points where it touches the border
    // it lies wholly on or off the mesh, which one point of each piece tells.
    constexpr float kEps = 1e-6f;
    const Math::Vector3 pq = q - p;
    const float lengthSq = pq.x * pq.x + pq.z * pq.z;
    // Both ends are always cuts, so a segment that touches no border still has its middle tested.
    std::vector<float> cuts{0.0f, 1.0f};
    // Gives the place of a point along the segment, 0 at p and 1 at q, or 0 when both ends
    // coincide from above.
    const auto along = [&](const Math::Vector3& x)
    { return lengthSq > 0.0f ? ((x.x - p.x) * pq.x + (x.z - p.z) * pq.z) / lengthSq : 0.0f; };
    for (const Triangle& t : _triangles)
    {
        if (!InMask(t, areaMask))
            continue;
        for (int e = 0; e < 3; ++e)
        {
            const int other = t.neighbour[static_cast<size_t>(e)];
            // An edge with a usable triangle on its other side can be crossed freely. A neighbour
            // outside the mask makes it a border.
            if (other >= 0 && InMask(_triangles[static_cast<size_t>(other)], areaMask))
                continue;
            const Math::Vector3& a = _vertices[t.v[static_cast<size_t>(e)]];
            const Math::Vector3& b = _vertices[t.v[static_cast<size_t>((e + 1) % 3)]];
            // o1 and o2 tell on which sides of the walked line the edge's ends lie, o3 and o4 on
            // which sides of the edge p and q lie. Only when both pairs clearly differ is it a
            // real crossing; touching a corner or running along the border is left to the cuts.
            const float o1 = Cross2(pq, a - p);
            const float o2 = Cross2(pq, b - p);
            const float o3 = Cross2(b - a, p - a);
            const float o4 = Cross2(b - a, q - a);
            const bool straddlesLine = (o1 > kEps && o2 < -kEps) || (o1 < -kEps && o2 > kEps);
            const bool straddlesEdge = (o3 > kEps && o4 < -kEps) || (o3 < -kEps && o4 > kEps);
            if (straddlesLine && straddlesEdge)
                return false;
            if (std::fabs(o1) <= kEps)
                cuts.push_back(along(a));
            if (std::fabs(o2) <= kEps)
                cuts.push_back(along(b));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t i = 1; i < cuts.size(); ++i)
    {
        // Cuts beyond the ends collapse onto them and leave empty pieces. Cuts at -0.5, 0, 0.4 and
        // 1 leave two pieces, tested at 0.2 and 0.7.
        const float t0 = std::clamp(cuts[i - 1], 0.0f, 1.0f);
        const float t1 = std::clamp(cuts[i], 0.0f, 1.0f);
        if (t1 - t0 < 1e-6f)
            continue;
        if (!Covers(p + pq * ((t0 + t1) * 0.5f), areaMask))
            return false;
    }
    return true;
}

void NavGraph::Shortcut(std::vector<Math::Vector3>& corners, int32_t areaMask) const
{
    // The corridor A* picks is not always the one the shortest path runs through; skipping every corner that a
    // straight walk can do without straightens those bends.
    if (corners.size() < 3)
        return;
    std::vector<Math::Vector3> straight{corners.front()};
    size_t i = 0;
    while (i + 1 < corners.size())
    {
        // Tries the farthest corner first. The next corner is taken without a test, so each round
        // moves on and the last corner is always kept: if 0 sees 3 but not 4, corners 0 to 4
        // become 0, 3, 4.
        size_t j = corners.size() - 1;
        while (j > i + 1 && !Clear(corners[i], corners[j], areaMask))
            --j;
        straight.push_back(corners[j]);
        i = j;
    }
    corners = std::move(straight);
}

bool NavGraph::FindPath(const Math::Vector3& source, const Math::Vector3& target, int32_t areaMask,
                        NavMeshPath& path) const
{
    // Cleared before the early return, so a failed search does not leave an earlier path behind.
    path.Clear();
    Math::Vector3 start;
    Math::Vector3 goal;
    // Without a limit, points far off the mesh still snap to it; a mask that matches no triangle
    // makes the search fail.
    const float anywhere = std::numeric_limits<float>::infinity();
    const int startTriangle = Nearest(source, anywhere, areaMask, start);
    const int goalTriangle = Nearest(target, anywhere, areaMask, goal);
    if (startTriangle < 0 || goalTriangle < 0)
        return false;
    int reached = startTriangle;
    const std::vector<int> corridor = Corridor(startTriangle, goalTriangle, start, goal, areaMask, reached);
    if (reached != goalTriangle)
    {
        // Cut off: head for the point of the nearest reachable triangle closest to the target.
        const Triangle& t = _triangles[static_cast<size_t>(reached)];
        goal = ClosestOnTriangle(target, _vertices[t.v[0]], _vertices[t.v[1]], _vertices[t.v[2]]);
    }
    std::vector<Portal> portals;
    // The ends go in as portals of no width, so the funnel opens and closes on exact points. When
    // both lie in one triangle these are the only two, and the path is a straight line.
    portals.push_back({start, start});
    for (size_t i = 0; i + 1 < corridor.size(); ++i)
        portals.push_back(PortalBetween(corridor[i], corridor[i + 1]));
    portals.push_back({goal, goal});
    PullString(portals, path.corners);
    Shortcut(path.corners, areaMask);
    // A partial path also returns true, so callers must read the status to know whether the target
    // is reached.
    path.status = reached == goalTriangle ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

} // namespace Engine::Anim::detail
