#pragma once
#include <vector>

#include "platform/core/Math.h"

namespace lq {

/// One convex piece of a collider's shape in some frame: a circle or a polygon (any vertex count
/// and winding; the physics layer splits and orders it for the simulation).
struct ShapePiece {
    enum class Kind { Circle, Polygon };
    Kind kind = Kind::Polygon;
    Vector2 center{};
    float radius = 0;
    std::vector<Vector2> points;
};

/// Plane geometry shared by the physics worlds and the rope. All functions are pure.
namespace geom {

float Cross(Vector2 a, Vector2 b);
/// Positive for counter-clockwise loops.
float SignedArea(const std::vector<Vector2>& loop);
/// Reverses a clockwise loop.
void MakeCounterClockwise(std::vector<Vector2>& loop);
/// Convex hull, counter-clockwise, without collinear points.
std::vector<Vector2> ConvexHull(std::vector<Vector2> points);
/// The loop (counter-clockwise) has no reflex vertex.
bool IsConvex(const std::vector<Vector2>& loop);
/// Splits a simple polygon (either winding) into convex pieces of at most `maxVertices` vertices.
/// Degenerate input gives no pieces.
std::vector<std::vector<Vector2>> ConvexPieces(std::vector<Vector2> loop, int maxVertices);
/// Even-odd test; points on the boundary may go either way.
bool PointInPolygon(Vector2 p, const std::vector<Vector2>& loop);
/// Proper intersection of segments p0-p1 and q0-q1; `t` is the parameter along p.
bool SegmentIntersection(Vector2 p0, Vector2 p1, Vector2 q0, Vector2 q1, float& t);
/// Distance from p to segment a-b.
float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b);
/// A regular polygon that encloses the circle (its edges touch it), counter-clockwise.
std::vector<Vector2> CircleOutline(Vector2 center, float radius, int sides);
/// First parameter t in [0, maxT] where origin + t·dir meets the circle (origin outside), or < 0.
float RayCircle(Vector2 origin, Vector2 dir, Vector2 center, float radius, float maxT);
/// First parameter t in [0, maxT] where a circle of `radius` moving from origin along dir touches
/// the convex counter-clockwise polygon; normal is the polygon's outward normal there. < 0: no touch.
float CircleCastPolygon(Vector2 origin, Vector2 dir, float radius, const std::vector<Vector2>& poly,
                        float maxT, Vector2& normal);
/// Distance from p to a convex polygon's boundary, negative inside.
float SignedDistanceToConvex(Vector2 p, const std::vector<Vector2>& poly);

} // namespace geom
} // namespace lq
