#pragma once

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

struct Plane;
struct Ray;

// Trapezoid form: positive for points running clockwise in a y-up frame.
float TriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c);
// Three consecutive points, x and y used.
float TriangleArea2DOfPoints3(const Vector3f* points);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Corners in the AABB order (bit 0 +x, bit 1 +y, bit 2 +z): the summed
// projected area of the six faces, twice the silhouette.
float ProjectedBoxFacesArea(const Vector3f corners[8]);
float ProjectedBoxAreaPerspective(const Vector3f corners[8], float fieldOfView, float n, float f, float s);
float ProjectedBoxAreaLinear(const Vector3f corners[8], float a, float b, float c);
float ProjectedTriangleAreaPerspective(const Vector3f points[3], float fieldOfView, float n, float f, float s);
float ProjectedTriangleAreaLinear(const Vector3f points[3], float a, float b, float c);
float TriangleViewWeight(const Vector3f triangle[3], const Vector3f& viewer, float fieldOfView, float b, float c);
// scratch holds one byte per vertex; out must hold twice the input count.
int ClipPolygonToPlaneFront(int vertexCount, const Vector3f* vertices, const Plane& plane, signed char* scratch,
                            Vector3f* outVertices);
float SqrDistancePointToLine(const Ray& line, const Vector3f& point);
