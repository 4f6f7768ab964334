#pragma once
// Bullet's GJK pair detector (btGjkPairDetector.cpp, its intersection test and its distance
// loop) and its Voronoi simplex solver (btVoronoiSimplexSolver.cpp), copied operation for
// operation so that every float comes out the same, with the two shapes' supports written in
// place of the shape-type switch they are reached through. Used by the contact passes of
// convex_mesh_contact.cpp and convex_pair_contact.cpp. Bullet's notice:
/*
Bullet Continuous Collision Detection and Physics Library
Copyright (c) 2003-2006 Erwin Coumans  https://bulletphysics.org

This software is provided 'as-is', without any express or implied warranty.
In no event will the authors be held liable for any damages arising from the use of this software.
Permission is granted to anyone to use this software for any purpose,
including commercial applications, and to alter it and redistribute it freely,
subject to the following restrictions:

1. The origin of this software must not be misrepresented; you must not claim that you wrote the original software. If you use this software in a product, an acknowledgment in the product documentation would be appreciated but is not required.
2. Altered source versions must be plainly marked as such, and must not be misrepresented as being the original software.
3. This notice may not be removed or altered from any source distribution.
*/
// The simplex solver's notice adds: Parts of the source are "from the book Real-Time
// Collision Detection by Christer Ericson, published by Morgan Kaufmann Publishers,
// (c) 2005 Elsevier Inc."
// Altered: the shapes' supports are template arguments; the query runs on the stack, with no
// detector object; the depth solver is Bullet's own, called with the real shapes. The
// intersection test runs after the distance loop, only when its answer is read, and leaves
// out its origin-to-face distances where a bound from the distance loop shows they cannot
// come out as touching: the same answer, float for float.
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btDiscreteCollisionDetectorInterface.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btTransform.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <typeinfo>

// Internal linkage: each pass gets its own copy, inlined as the compiler sees fit for it.
namespace eng {
namespace {
namespace gjk {

#define REL_ERROR2 btScalar(1.0e-6)
constexpr btScalar kEpaPenetrationTolerance = 0.001f;  // Bullet's gGjkEpaPenetrationTolerance

// The supports without margin, as btConvexShape::localGetSupportVertexWithoutMarginNonVirtual.
// Each also tells how far (summed over the axes) its farthest point lies from the shape's
// origin.
struct BoxSupport {
    btVector3 half;  // the box's implicit dimensions (its half extents less the margin)
    btScalar reach() const {
        return std::abs(half.x()) + std::abs(half.y()) + std::abs(half.z());
    }
    btVector3 operator()(const btVector3& localDir) const {
        return btVector3(btFsels(localDir.x(), half.x(), -half.x()),
                         btFsels(localDir.y(), half.y(), -half.y()),
                         btFsels(localDir.z(), half.z(), -half.z()));
    }
};
struct TriangleSupport {
    const btVector3* vertices;
    btScalar reach() const {
        btScalar r = 0;
        for (int i = 0; i < 3; ++i)
            r = std::max(r, std::abs(vertices[i].x()) + std::abs(vertices[i].y()) +
                                std::abs(vertices[i].z()));
        return r;
    }
    btVector3 operator()(const btVector3& localDir) const {
        btVector3 dir(localDir.getX(), localDir.getY(), localDir.getZ());
        btVector3 dots = dir.dot3(vertices[0], vertices[1], vertices[2]);
        btVector3 sup = vertices[dots.maxAxis()];
        return btVector3(sup.getX(), sup.getY(), sup.getZ());
    }
};
struct CapsuleSupport {
    btScalar halfHeight;
    int capsuleUpAxis;
    btScalar reach() const { return std::abs(halfHeight); }
    btVector3 operator()(const btVector3& localDir) const {
        btVector3 vec0(localDir.getX(), localDir.getY(), localDir.getZ());

        btVector3 supVec(0, 0, 0);

        btScalar maxDot(btScalar(-BT_LARGE_FLOAT));

        btVector3 vec = vec0;
        btScalar lenSqr = vec.length2();
        if (lenSqr < SIMD_EPSILON * SIMD_EPSILON) {
            vec.setValue(1, 0, 0);
        } else {
            btScalar rlen = btScalar(1.) / btSqrt(lenSqr);
            vec *= rlen;
        }
        btVector3 vtx;
        btScalar newDot;
        {
            btVector3 pos(0, 0, 0);
            pos[capsuleUpAxis] = halfHeight;

            vtx = pos;
            newDot = vec.dot(vtx);

            if (newDot > maxDot) {
                maxDot = newDot;
                supVec = vtx;
            }
        }
        {
            btVector3 pos(0, 0, 0);
            pos[capsuleUpAxis] = -halfHeight;

            vtx = pos;
            newDot = vec.dot(vtx);
            if (newDot > maxDot) {
                maxDot = newDot;
                supVec = vtx;
            }
        }
        return btVector3(supVec.getX(), supVec.getY(), supVec.getZ());
    }
};

// --- btVoronoiSimplexSolver ---

#define VERTA 0
#define VERTB 1
#define VERTC 2
#define VERTD 3

struct Simplex {
    int m_numVertices = 0;
    btVector3 m_simplexVectorW[VORONOI_SIMPLEX_MAX_VERTS];
    btVector3 m_simplexPointsP[VORONOI_SIMPLEX_MAX_VERTS];
    btVector3 m_simplexPointsQ[VORONOI_SIMPLEX_MAX_VERTS];
    btVector3 m_cachedP1;
    btVector3 m_cachedP2;
    btVector3 m_cachedV;
    btVector3 m_lastW;
    btScalar m_equalVertexThreshold = VORONOI_DEFAULT_EQUAL_VERTEX_THRESHOLD;
    bool m_cachedValidClosest = false;
    btSubSimplexClosestResult m_cachedBC;
    bool m_needsUpdate = false;

    int numVertices() const { return m_numVertices; }
    bool fullSimplex() const { return (m_numVertices == 4); }

    void removeVertex(int index) {
        m_numVertices--;
        m_simplexVectorW[index] = m_simplexVectorW[m_numVertices];
        m_simplexPointsP[index] = m_simplexPointsP[m_numVertices];
        m_simplexPointsQ[index] = m_simplexPointsQ[m_numVertices];
    }

    void reduceVertices(const btUsageBitfield& usedVerts) {
        if ((numVertices() >= 4) && (!usedVerts.usedVertexD)) removeVertex(3);
        if ((numVertices() >= 3) && (!usedVerts.usedVertexC)) removeVertex(2);
        if ((numVertices() >= 2) && (!usedVerts.usedVertexB)) removeVertex(1);
        if ((numVertices() >= 1) && (!usedVerts.usedVertexA)) removeVertex(0);
    }

    void reset() {
        m_cachedValidClosest = false;
        m_numVertices = 0;
        m_needsUpdate = true;
        m_lastW = btVector3(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT),
                            btScalar(BT_LARGE_FLOAT));
        m_cachedBC.reset();
    }

    void addVertex(const btVector3& w, const btVector3& p, const btVector3& q) {
        m_lastW = w;
        m_needsUpdate = true;
        m_simplexVectorW[m_numVertices] = w;
        m_simplexPointsP[m_numVertices] = p;
        m_simplexPointsQ[m_numVertices] = q;
        m_numVertices++;
    }

    bool updateClosestVectorAndPoints() {
        if (m_needsUpdate) {
            m_cachedBC.reset();
            m_needsUpdate = false;
            switch (numVertices()) {
                case 0:
                    m_cachedValidClosest = false;
                    break;
                case 1: {
                    m_cachedP1 = m_simplexPointsP[0];
                    m_cachedP2 = m_simplexPointsQ[0];
                    m_cachedV = m_cachedP1 - m_cachedP2;  //== m_simplexVectorW[0]
                    m_cachedBC.reset();
                    m_cachedBC.setBarycentricCoordinates(btScalar(1.), btScalar(0.), btScalar(0.),
                                                         btScalar(0.));
                    m_cachedValidClosest = m_cachedBC.isValid();
                    break;
                };
                case 2: {
                    // closest point origin from line segment
                    const btVector3& from = m_simplexVectorW[0];
                    const btVector3& to = m_simplexVectorW[1];
                    btVector3 nearest;
                    btVector3 p(btScalar(0.), btScalar(0.), btScalar(0.));
                    btVector3 diff = p - from;
                    btVector3 v = to - from;
                    btScalar t = v.dot(diff);
                    if (t > 0) {
                        btScalar dotVV = v.dot(v);
                        if (t < dotVV) {
                            t /= dotVV;
                            diff -= t * v;
                            m_cachedBC.m_usedVertices.usedVertexA = true;
                            m_cachedBC.m_usedVertices.usedVertexB = true;
                        } else {
                            t = 1;
                            diff -= v;
                            // reduce to 1 point
                            m_cachedBC.m_usedVertices.usedVertexB = true;
                        }
                    } else {
                        t = 0;
                        // reduce to 1 point
                        m_cachedBC.m_usedVertices.usedVertexA = true;
                    }
                    m_cachedBC.setBarycentricCoordinates(1 - t, t);
                    nearest = from + t * v;
                    m_cachedP1 =
                        m_simplexPointsP[0] + t * (m_simplexPointsP[1] - m_simplexPointsP[0]);
                    m_cachedP2 =
                        m_simplexPointsQ[0] + t * (m_simplexPointsQ[1] - m_simplexPointsQ[0]);
                    m_cachedV = m_cachedP1 - m_cachedP2;
                    reduceVertices(m_cachedBC.m_usedVertices);
                    m_cachedValidClosest = m_cachedBC.isValid();
                    break;
                }
                case 3: {
                    // closest point origin from triangle
                    btVector3 p(btScalar(0.), btScalar(0.), btScalar(0.));
                    const btVector3& a = m_simplexVectorW[0];
                    const btVector3& b = m_simplexVectorW[1];
                    const btVector3& c = m_simplexVectorW[2];
                    closestPtPointTriangle(p, a, b, c, m_cachedBC);
                    m_cachedP1 = m_simplexPointsP[0] * m_cachedBC.m_barycentricCoords[0] +
                                 m_simplexPointsP[1] * m_cachedBC.m_barycentricCoords[1] +
                                 m_simplexPointsP[2] * m_cachedBC.m_barycentricCoords[2];
                    m_cachedP2 = m_simplexPointsQ[0] * m_cachedBC.m_barycentricCoords[0] +
                                 m_simplexPointsQ[1] * m_cachedBC.m_barycentricCoords[1] +
                                 m_simplexPointsQ[2] * m_cachedBC.m_barycentricCoords[2];
                    m_cachedV = m_cachedP1 - m_cachedP2;
                    reduceVertices(m_cachedBC.m_usedVertices);
                    m_cachedValidClosest = m_cachedBC.isValid();
                    break;
                }
                case 4: {
                    btVector3 p(btScalar(0.), btScalar(0.), btScalar(0.));
                    const btVector3& a = m_simplexVectorW[0];
                    const btVector3& b = m_simplexVectorW[1];
                    const btVector3& c = m_simplexVectorW[2];
                    const btVector3& d = m_simplexVectorW[3];
                    bool hasSeparation = closestPtPointTetrahedron(p, a, b, c, d, m_cachedBC);
                    if (hasSeparation) {
                        m_cachedP1 = m_simplexPointsP[0] * m_cachedBC.m_barycentricCoords[0] +
                                     m_simplexPointsP[1] * m_cachedBC.m_barycentricCoords[1] +
                                     m_simplexPointsP[2] * m_cachedBC.m_barycentricCoords[2] +
                                     m_simplexPointsP[3] * m_cachedBC.m_barycentricCoords[3];
                        m_cachedP2 = m_simplexPointsQ[0] * m_cachedBC.m_barycentricCoords[0] +
                                     m_simplexPointsQ[1] * m_cachedBC.m_barycentricCoords[1] +
                                     m_simplexPointsQ[2] * m_cachedBC.m_barycentricCoords[2] +
                                     m_simplexPointsQ[3] * m_cachedBC.m_barycentricCoords[3];
                        m_cachedV = m_cachedP1 - m_cachedP2;
                        reduceVertices(m_cachedBC.m_usedVertices);
                    } else {
                        if (m_cachedBC.m_degenerate) {
                            m_cachedValidClosest = false;
                        } else {
                            m_cachedValidClosest = true;
                            // degenerate case == false, penetration = true + zero
                            m_cachedV.setValue(btScalar(0.), btScalar(0.), btScalar(0.));
                        }
                        break;
                    }
                    m_cachedValidClosest = m_cachedBC.isValid();
                    // closest point origin from tetrahedron
                    break;
                }
                default: {
                    m_cachedValidClosest = false;
                }
            };
        }
        return m_cachedValidClosest;
    }

    bool closest(btVector3& v) {
        bool succes = updateClosestVectorAndPoints();
        v = m_cachedV;
        return succes;
    }

    bool inSimplex(const btVector3& w) {
        bool found = false;
        int i, numverts = numVertices();
        // w is in the current (reduced) simplex
        for (i = 0; i < numverts; i++) {
            if (m_simplexVectorW[i].distance2(w) <= m_equalVertexThreshold) {
                found = true;
                break;
            }
        }
        // check in case lastW is already removed
        if (w == m_lastW) return true;
        return found;
    }

    void compute_points(btVector3& p1, btVector3& p2) {
        updateClosestVectorAndPoints();
        p1 = m_cachedP1;
        p2 = m_cachedP2;
    }

    static bool closestPtPointTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                                       const btVector3& c, btSubSimplexClosestResult& result) {
        result.m_usedVertices.reset();

        // Check if P in vertex region outside A
        btVector3 ab = b - a;
        btVector3 ac = c - a;
        btVector3 ap = p - a;
        btScalar d1 = ab.dot(ap);
        btScalar d2 = ac.dot(ap);
        if (d1 <= btScalar(0.0) && d2 <= btScalar(0.0)) {
            result.m_closestPointOnSimplex = a;
            result.m_usedVertices.usedVertexA = true;
            result.setBarycentricCoordinates(1, 0, 0);
            return true;  // a; // barycentric coordinates (1,0,0)
        }

        // Check if P in vertex region outside B
        btVector3 bp = p - b;
        btScalar d3 = ab.dot(bp);
        btScalar d4 = ac.dot(bp);
        if (d3 >= btScalar(0.0) && d4 <= d3) {
            result.m_closestPointOnSimplex = b;
            result.m_usedVertices.usedVertexB = true;
            result.setBarycentricCoordinates(0, 1, 0);
            return true;  // b; // barycentric coordinates (0,1,0)
        }
        // Check if P in edge region of AB, if so return projection of P onto AB
        btScalar vc = d1 * d4 - d3 * d2;
        if (vc <= btScalar(0.0) && d1 >= btScalar(0.0) && d3 <= btScalar(0.0)) {
            btScalar v = d1 / (d1 - d3);
            result.m_closestPointOnSimplex = a + v * ab;
            result.m_usedVertices.usedVertexA = true;
            result.m_usedVertices.usedVertexB = true;
            result.setBarycentricCoordinates(1 - v, v, 0);
            return true;
            // return a + v * ab; // barycentric coordinates (1-v,v,0)
        }

        // Check if P in vertex region outside C
        btVector3 cp = p - c;
        btScalar d5 = ab.dot(cp);
        btScalar d6 = ac.dot(cp);
        if (d6 >= btScalar(0.0) && d5 <= d6) {
            result.m_closestPointOnSimplex = c;
            result.m_usedVertices.usedVertexC = true;
            result.setBarycentricCoordinates(0, 0, 1);
            return true;  // c; // barycentric coordinates (0,0,1)
        }

        // Check if P in edge region of AC, if so return projection of P onto AC
        btScalar vb = d5 * d2 - d1 * d6;
        if (vb <= btScalar(0.0) && d2 >= btScalar(0.0) && d6 <= btScalar(0.0)) {
            btScalar w = d2 / (d2 - d6);
            result.m_closestPointOnSimplex = a + w * ac;
            result.m_usedVertices.usedVertexA = true;
            result.m_usedVertices.usedVertexC = true;
            result.setBarycentricCoordinates(1 - w, 0, w);
            return true;
            // return a + w * ac; // barycentric coordinates (1-w,0,w)
        }

        // Check if P in edge region of BC, if so return projection of P onto BC
        btScalar va = d3 * d6 - d5 * d4;
        if (va <= btScalar(0.0) && (d4 - d3) >= btScalar(0.0) && (d5 - d6) >= btScalar(0.0)) {
            btScalar w = (d4 - d3) / ((d4 - d3) + (d5 - d6));

            result.m_closestPointOnSimplex = b + w * (c - b);
            result.m_usedVertices.usedVertexB = true;
            result.m_usedVertices.usedVertexC = true;
            result.setBarycentricCoordinates(0, 1 - w, w);
            return true;
            // return b + w * (c - b); // barycentric coordinates (0,1-w,w)
        }

        // P inside face region. Compute Q through its barycentric coordinates (u,v,w)
        btScalar denom = btScalar(1.0) / (va + vb + vc);
        btScalar v = vb * denom;
        btScalar w = vc * denom;

        result.m_closestPointOnSimplex = a + ab * v + ac * w;
        result.m_usedVertices.usedVertexA = true;
        result.m_usedVertices.usedVertexB = true;
        result.m_usedVertices.usedVertexC = true;
        result.setBarycentricCoordinates(1 - v - w, v, w);

        return true;
        //	return a + ab * v + ac * w; // = u*a + v*b + w*c, u = va * denom = btScalar(1.0) - v - w
    }

    /// Test if point p and d lie on opposite sides of plane through abc
    static int pointOutsideOfPlane(const btVector3& p, const btVector3& a, const btVector3& b,
                                   const btVector3& c, const btVector3& d) {
        btVector3 normal = (b - a).cross(c - a);

        btScalar signp = (p - a).dot(normal);  // [AP AB AC]
        btScalar signd = (d - a).dot(normal);  // [AD AB AC]

        if (signd * signd < (btScalar(1e-4) * btScalar(1e-4))) {
            return -1;
        }
        // Points on opposite sides if expression signs are opposite
        return signp * signd < btScalar(0.);
    }

    static bool closestPtPointTetrahedron(const btVector3& p, const btVector3& a,
                                          const btVector3& b, const btVector3& c,
                                          const btVector3& d,
                                          btSubSimplexClosestResult& finalResult) {
        btSubSimplexClosestResult tempResult;

        // Start out assuming point inside all halfspaces, so closest to itself
        finalResult.m_closestPointOnSimplex = p;
        finalResult.m_usedVertices.reset();
        finalResult.m_usedVertices.usedVertexA = true;
        finalResult.m_usedVertices.usedVertexB = true;
        finalResult.m_usedVertices.usedVertexC = true;
        finalResult.m_usedVertices.usedVertexD = true;

        int pointOutsideABC = pointOutsideOfPlane(p, a, b, c, d);
        int pointOutsideACD = pointOutsideOfPlane(p, a, c, d, b);
        int pointOutsideADB = pointOutsideOfPlane(p, a, d, b, c);
        int pointOutsideBDC = pointOutsideOfPlane(p, b, d, c, a);

        if (pointOutsideABC < 0 || pointOutsideACD < 0 || pointOutsideADB < 0 ||
            pointOutsideBDC < 0) {
            finalResult.m_degenerate = true;
            return false;
        }

        if (!pointOutsideABC && !pointOutsideACD && !pointOutsideADB && !pointOutsideBDC) {
            return false;
        }

        btScalar bestSqDist = FLT_MAX;
        // If point outside face abc then compute closest point on abc
        if (pointOutsideABC) {
            closestPtPointTriangle(p, a, b, c, tempResult);
            btVector3 q = tempResult.m_closestPointOnSimplex;

            btScalar sqDist = (q - p).dot(q - p);
            // Update best closest point if (squared) distance is less than current best
            if (sqDist < bestSqDist) {
                bestSqDist = sqDist;
                finalResult.m_closestPointOnSimplex = q;
                // convert result bitmask!
                finalResult.m_usedVertices.reset();
                finalResult.m_usedVertices.usedVertexA = tempResult.m_usedVertices.usedVertexA;
                finalResult.m_usedVertices.usedVertexB = tempResult.m_usedVertices.usedVertexB;
                finalResult.m_usedVertices.usedVertexC = tempResult.m_usedVertices.usedVertexC;
                finalResult.setBarycentricCoordinates(tempResult.m_barycentricCoords[VERTA],
                                                      tempResult.m_barycentricCoords[VERTB],
                                                      tempResult.m_barycentricCoords[VERTC], 0);
            }
        }

        // Repeat test for face acd
        if (pointOutsideACD) {
            closestPtPointTriangle(p, a, c, d, tempResult);
            btVector3 q = tempResult.m_closestPointOnSimplex;
            // convert result bitmask!

            btScalar sqDist = (q - p).dot(q - p);
            if (sqDist < bestSqDist) {
                bestSqDist = sqDist;
                finalResult.m_closestPointOnSimplex = q;
                finalResult.m_usedVertices.reset();
                finalResult.m_usedVertices.usedVertexA = tempResult.m_usedVertices.usedVertexA;

                finalResult.m_usedVertices.usedVertexC = tempResult.m_usedVertices.usedVertexB;
                finalResult.m_usedVertices.usedVertexD = tempResult.m_usedVertices.usedVertexC;
                finalResult.setBarycentricCoordinates(tempResult.m_barycentricCoords[VERTA], 0,
                                                      tempResult.m_barycentricCoords[VERTB],
                                                      tempResult.m_barycentricCoords[VERTC]);
            }
        }
        // Repeat test for face adb

        if (pointOutsideADB) {
            closestPtPointTriangle(p, a, d, b, tempResult);
            btVector3 q = tempResult.m_closestPointOnSimplex;
            // convert result bitmask!

            btScalar sqDist = (q - p).dot(q - p);
            if (sqDist < bestSqDist) {
                bestSqDist = sqDist;
                finalResult.m_closestPointOnSimplex = q;
                finalResult.m_usedVertices.reset();
                finalResult.m_usedVertices.usedVertexA = tempResult.m_usedVertices.usedVertexA;
                finalResult.m_usedVertices.usedVertexB = tempResult.m_usedVertices.usedVertexC;

                finalResult.m_usedVertices.usedVertexD = tempResult.m_usedVertices.usedVertexB;
                finalResult.setBarycentricCoordinates(tempResult.m_barycentricCoords[VERTA],
                                                      tempResult.m_barycentricCoords[VERTC], 0,
                                                      tempResult.m_barycentricCoords[VERTB]);
            }
        }
        // Repeat test for face bdc

        if (pointOutsideBDC) {
            closestPtPointTriangle(p, b, d, c, tempResult);
            btVector3 q = tempResult.m_closestPointOnSimplex;
            // convert result bitmask!
            btScalar sqDist = (q - p).dot(q - p);
            if (sqDist < bestSqDist) {
                bestSqDist = sqDist;
                finalResult.m_closestPointOnSimplex = q;
                finalResult.m_usedVertices.reset();
                //
                finalResult.m_usedVertices.usedVertexB = tempResult.m_usedVertices.usedVertexA;
                finalResult.m_usedVertices.usedVertexC = tempResult.m_usedVertices.usedVertexC;
                finalResult.m_usedVertices.usedVertexD = tempResult.m_usedVertices.usedVertexB;

                finalResult.setBarycentricCoordinates(0, tempResult.m_barycentricCoords[VERTA],
                                                      tempResult.m_barycentricCoords[VERTC],
                                                      tempResult.m_barycentricCoords[VERTB]);
            }
        }

        // help! we ended up full !
        return true;
    }
};

#undef VERTA
#undef VERTB
#undef VERTC
#undef VERTD

// --- the intersection test ahead of the distance loop (btGjkPairDetector.cpp) ---

struct btSupportVector {
    btVector3 v;   //!< Support point in minkowski sum
    btVector3 v1;  //!< Support point in obj1
    btVector3 v2;  //!< Support point in obj2
};

struct btSimplex {
    btSupportVector ps[4];
    int last;  //!< index of last added point
};

const btVector3 ccd_vec3_origin(0, 0, 0);

inline void btSimplexInit(btSimplex* s) {
    s->last = -1;
}
inline int btSimplexSize(const btSimplex* s) {
    return s->last + 1;
}
inline const btSupportVector* btSimplexPoint(const btSimplex* s, int idx) {
    return &s->ps[idx];
}
inline void btSupportCopy(btSupportVector* d, const btSupportVector* s) {
    *d = *s;
}
inline void btVec3Copy(btVector3* v, const btVector3* w) {
    *v = *w;
}
inline void ccdVec3Add(btVector3* v, const btVector3* w) {
    v->m_floats[0] += w->m_floats[0];
    v->m_floats[1] += w->m_floats[1];
    v->m_floats[2] += w->m_floats[2];
}
inline void btVec3Sub2(btVector3* d, const btVector3* v, const btVector3* w) {
    *d = (*v) - (*w);
}
inline btScalar btVec3Dot(const btVector3* a, const btVector3* b) {
    btScalar dot;
    dot = a->dot(*b);
    return dot;
}
inline btScalar ccdVec3Dist2(const btVector3* a, const btVector3* b) {
    btVector3 ab;
    btVec3Sub2(&ab, a, b);
    return btVec3Dot(&ab, &ab);
}
inline void btVec3Scale(btVector3* d, btScalar k) {
    d->m_floats[0] *= k;
    d->m_floats[1] *= k;
    d->m_floats[2] *= k;
}
inline void btVec3Cross(btVector3* d, const btVector3* a, const btVector3* b) {
    d->m_floats[0] = (a->m_floats[1] * b->m_floats[2]) - (a->m_floats[2] * b->m_floats[1]);
    d->m_floats[1] = (a->m_floats[2] * b->m_floats[0]) - (a->m_floats[0] * b->m_floats[2]);
    d->m_floats[2] = (a->m_floats[0] * b->m_floats[1]) - (a->m_floats[1] * b->m_floats[0]);
}
inline void btTripleCross(const btVector3* a, const btVector3* b, const btVector3* c,
                          btVector3* d) {
    btVector3 e;
    btVec3Cross(&e, a, b);
    btVec3Cross(d, &e, c);
}
inline int ccdEq(btScalar _a, btScalar _b) {
    btScalar ab;
    btScalar a, b;

    ab = btFabs(_a - _b);
    if (btFabs(ab) < SIMD_EPSILON) return 1;

    a = btFabs(_a);
    b = btFabs(_b);
    if (b > a) {
        return ab < SIMD_EPSILON * b;
    } else {
        return ab < SIMD_EPSILON * a;
    }
}
inline int btVec3Eq(const btVector3* a, const btVector3* b) {
    return ccdEq(a->x(), b->x()) && ccdEq(a->y(), b->y()) && ccdEq(a->z(), b->z());
}
inline void btSimplexAdd(btSimplex* s, const btSupportVector* v) {
    ++s->last;
    btSupportCopy(s->ps + s->last, v);
}
inline void btSimplexSet(btSimplex* s, size_t pos, const btSupportVector* a) {
    btSupportCopy(s->ps + pos, a);
}
inline void btSimplexSetSize(btSimplex* s, int size) {
    s->last = size - 1;
}
inline const btSupportVector* ccdSimplexLast(const btSimplex* s) {
    return btSimplexPoint(s, s->last);
}
inline int ccdSign(btScalar val) {
    if (btFuzzyZero(val)) {
        return 0;
    } else if (val < btScalar(0)) {
        return -1;
    }
    return 1;
}

inline btScalar btVec3PointSegmentDist2(const btVector3* P, const btVector3* x0,
                                        const btVector3* b, btVector3* witness) {
    btScalar dist, t;
    btVector3 d, a;

    // direction of segment
    btVec3Sub2(&d, b, x0);

    // precompute vector from P to x0
    btVec3Sub2(&a, x0, P);

    t = -btScalar(1.) * btVec3Dot(&a, &d);
    t /= btVec3Dot(&d, &d);

    if (t < btScalar(0) || btFuzzyZero(t)) {
        dist = ccdVec3Dist2(x0, P);
        if (witness) btVec3Copy(witness, x0);
    } else if (t > btScalar(1) || ccdEq(t, btScalar(1))) {
        dist = ccdVec3Dist2(b, P);
        if (witness) btVec3Copy(witness, b);
    } else {
        if (witness) {
            btVec3Copy(witness, &d);
            btVec3Scale(witness, t);
            ccdVec3Add(witness, x0);
            dist = ccdVec3Dist2(witness, P);
        } else {
            // recycling variables
            btVec3Scale(&d, t);
            ccdVec3Add(&d, &a);
            dist = btVec3Dot(&d, &d);
        }
    }

    return dist;
}

inline btScalar btVec3PointTriDist2(const btVector3* P, const btVector3* x0, const btVector3* B,
                                    const btVector3* C, btVector3* witness) {
    btVector3 d1, d2, a;
    double u, v, w, p, q, r;
    double s, t, dist, dist2;
    btVector3 witness2;

    btVec3Sub2(&d1, B, x0);
    btVec3Sub2(&d2, C, x0);
    btVec3Sub2(&a, x0, P);

    u = btVec3Dot(&a, &a);
    v = btVec3Dot(&d1, &d1);
    w = btVec3Dot(&d2, &d2);
    p = btVec3Dot(&a, &d1);
    q = btVec3Dot(&a, &d2);
    r = btVec3Dot(&d1, &d2);

    s = (q * r - w * p) / (w * v - r * r);
    t = (-s * r - q) / w;

    if ((btFuzzyZero(s) || s > btScalar(0)) && (ccdEq(s, btScalar(1)) || s < btScalar(1)) &&
        (btFuzzyZero(t) || t > btScalar(0)) && (ccdEq(t, btScalar(1)) || t < btScalar(1)) &&
        (ccdEq(t + s, btScalar(1)) || t + s < btScalar(1))) {
        if (witness) {
            btVec3Scale(&d1, s);
            btVec3Scale(&d2, t);
            btVec3Copy(witness, x0);
            ccdVec3Add(witness, &d1);
            ccdVec3Add(witness, &d2);

            dist = ccdVec3Dist2(witness, P);
        } else {
            dist = s * s * v;
            dist += t * t * w;
            dist += btScalar(2.) * s * t * r;
            dist += btScalar(2.) * s * p;
            dist += btScalar(2.) * t * q;
            dist += u;
        }
    } else {
        dist = btVec3PointSegmentDist2(P, x0, B, witness);

        dist2 = btVec3PointSegmentDist2(P, x0, C, &witness2);
        if (dist2 < dist) {
            dist = dist2;
            if (witness) btVec3Copy(witness, &witness2);
        }

        dist2 = btVec3PointSegmentDist2(P, B, C, &witness2);
        if (dist2 < dist) {
            dist = dist2;
            if (witness) btVec3Copy(witness, &witness2);
        }
    }

    return dist;
}

// A square of a distance from the origin below which no support point of the two shapes (nor
// any point of a simplex made of them) comes, or 0 when the distance loop gave none. Every
// such point w' has axis.w' >= delta - err, where delta = axis.w for the loop's own support w
// along the axis: err covers the supports' choice among nearly tied vertices and the
// roundings of the points in the two frames, each within a few 1e-7 of the coordinates'
// sizes; 1e-5 is three times what they add up to.
inline double farFromOrigin(const btVector3& axis, btScalar delta, const btTransform& transA,
                            btScalar reachA, const btTransform& transB, btScalar reachB) {
    const auto sum = [](const btVector3& v) {
        return double(std::abs(v.x())) + std::abs(v.y()) + std::abs(v.z());
    };
    const double size = sum(transA.getOrigin()) + sum(transB.getOrigin()) + reachA + reachB;
    const double lower = double(delta) - 1e-5 * sum(axis) * size;
    if (!(lower > 0)) return 0;
    const double x = axis.x(), y = axis.y(), z = axis.z();
    return lower * lower / (x * x + y * y + z * z);
}

// Whether the distance test of the origin against the triangle abc of the intersection
// test's simplex can be left out: it cannot come out below btFuzzyZero's epsilon.
// farSq is a square of a distance below which no point of the simplices comes (0 when
// unknown). The computed squared distance is the true one, at least farSq, less at
// most 6.5e-6 R^2 of rounding for points within R of the origin (float dot products, each
// within 1.8e-7 of |x||y|, weighed by the barycentric coordinates and the segment ends);
// the test asks twice what that needs.
inline bool beyondTouching(double farSq, const btVector3& a, const btVector3& b,
                           const btVector3& c) {
    const double r2 = std::max({double(a.length2()), double(b.length2()), double(c.length2())});
    return farSq >= 5e-5 * r2 + 3.2e-7;
}

inline int btDoSimplex2(btSimplex* simplex, btVector3* dir) {
    const btSupportVector *A, *B;
    btVector3 AB, AO, tmp;
    btScalar dot;

    // get last added as A
    A = ccdSimplexLast(simplex);
    // get the other point
    B = btSimplexPoint(simplex, 0);
    // compute AB oriented segment
    btVec3Sub2(&AB, &B->v, &A->v);
    // compute AO vector
    btVec3Copy(&AO, &A->v);
    btVec3Scale(&AO, -btScalar(1));

    // dot product AB . AO
    dot = btVec3Dot(&AB, &AO);

    // check if origin doesn't lie on AB segment
    btVec3Cross(&tmp, &AB, &AO);
    if (btFuzzyZero(btVec3Dot(&tmp, &tmp)) && dot > btScalar(0)) {
        return 1;
    }

    // check if origin is in area where AB segment is
    if (btFuzzyZero(dot) || dot < btScalar(0)) {
        // origin is in outside are of A
        btSimplexSet(simplex, 0, A);
        btSimplexSetSize(simplex, 1);
        btVec3Copy(dir, &AO);
    } else {
        // origin is in area where AB segment is

        // keep simplex untouched and set direction to
        // AB x AO x AB
        btTripleCross(&AB, &AO, &AB, dir);
    }

    return 0;
}

inline int btDoSimplex3(btSimplex* simplex, btVector3* dir, double farSq) {
    const btSupportVector *A, *B, *C;
    btVector3 AO, AB, AC, ABC, tmp;
    btScalar dot, dist;

    // get last added as A
    A = ccdSimplexLast(simplex);
    // get the other points
    B = btSimplexPoint(simplex, 1);
    C = btSimplexPoint(simplex, 0);

    // check touching contact
    if (!beyondTouching(farSq, A->v, B->v, C->v)) {
        dist = btVec3PointTriDist2(&ccd_vec3_origin, &A->v, &B->v, &C->v, 0);
        if (btFuzzyZero(dist)) {
            return 1;
        }
    }

    // check if triangle is really triangle (has area > 0)
    // if not simplex can't be expanded and thus no itersection is found
    if (btVec3Eq(&A->v, &B->v) || btVec3Eq(&A->v, &C->v)) {
        return -1;
    }

    // compute AO vector
    btVec3Copy(&AO, &A->v);
    btVec3Scale(&AO, -btScalar(1));

    // compute AB and AC segments and ABC vector (perpendircular to triangle)
    btVec3Sub2(&AB, &B->v, &A->v);
    btVec3Sub2(&AC, &C->v, &A->v);
    btVec3Cross(&ABC, &AB, &AC);

    btVec3Cross(&tmp, &ABC, &AC);
    dot = btVec3Dot(&tmp, &AO);
    if (btFuzzyZero(dot) || dot > btScalar(0)) {
        dot = btVec3Dot(&AC, &AO);
        if (btFuzzyZero(dot) || dot > btScalar(0)) {
            // C is already in place
            btSimplexSet(simplex, 1, A);
            btSimplexSetSize(simplex, 2);
            btTripleCross(&AC, &AO, &AC, dir);
        } else {
            dot = btVec3Dot(&AB, &AO);
            if (btFuzzyZero(dot) || dot > btScalar(0)) {
                btSimplexSet(simplex, 0, B);
                btSimplexSet(simplex, 1, A);
                btSimplexSetSize(simplex, 2);
                btTripleCross(&AB, &AO, &AB, dir);
            } else {
                btSimplexSet(simplex, 0, A);
                btSimplexSetSize(simplex, 1);
                btVec3Copy(dir, &AO);
            }
        }
    } else {
        btVec3Cross(&tmp, &AB, &ABC);
        dot = btVec3Dot(&tmp, &AO);
        if (btFuzzyZero(dot) || dot > btScalar(0)) {
            dot = btVec3Dot(&AB, &AO);
            if (btFuzzyZero(dot) || dot > btScalar(0)) {
                btSimplexSet(simplex, 0, B);
                btSimplexSet(simplex, 1, A);
                btSimplexSetSize(simplex, 2);
                btTripleCross(&AB, &AO, &AB, dir);
            } else {
                btSimplexSet(simplex, 0, A);
                btSimplexSetSize(simplex, 1);
                btVec3Copy(dir, &AO);
            }
        } else {
            dot = btVec3Dot(&ABC, &AO);
            if (btFuzzyZero(dot) || dot > btScalar(0)) {
                btVec3Copy(dir, &ABC);
            } else {
                btSupportVector tmp;
                btSupportCopy(&tmp, C);
                btSimplexSet(simplex, 0, B);
                btSimplexSet(simplex, 1, &tmp);

                btVec3Copy(dir, &ABC);
                btVec3Scale(dir, -btScalar(1));
            }
        }
    }

    return 0;
}

inline int btDoSimplex4(btSimplex* simplex, btVector3* dir, double farSq) {
    const btSupportVector *A, *B, *C, *D;
    btVector3 AO, AB, AC, AD, ABC, ACD, ADB;
    int B_on_ACD, C_on_ADB, D_on_ABC;
    int AB_O, AC_O, AD_O;
    btScalar dist;

    // get last added as A
    A = ccdSimplexLast(simplex);
    // get the other points
    B = btSimplexPoint(simplex, 2);
    C = btSimplexPoint(simplex, 1);
    D = btSimplexPoint(simplex, 0);

    // check if tetrahedron is really tetrahedron (has volume > 0)
    // if it is not simplex can't be expanded and thus no intersection is
    // found
    dist = btVec3PointTriDist2(&A->v, &B->v, &C->v, &D->v, 0);
    if (btFuzzyZero(dist)) {
        return -1;
    }

    // check if origin lies on some of tetrahedron's face - if so objects
    // intersect
    const btSupportVector* faces[4][3] = {{A, B, C}, {A, C, D}, {A, B, D}, {B, C, D}};
    for (const auto& f : faces) {
        if (beyondTouching(farSq, f[0]->v, f[1]->v, f[2]->v)) continue;
        dist = btVec3PointTriDist2(&ccd_vec3_origin, &f[0]->v, &f[1]->v, &f[2]->v, 0);
        if (btFuzzyZero(dist)) return 1;
    }

    // compute AO, AB, AC, AD segments and ABC, ACD, ADB normal vectors
    btVec3Copy(&AO, &A->v);
    btVec3Scale(&AO, -btScalar(1));
    btVec3Sub2(&AB, &B->v, &A->v);
    btVec3Sub2(&AC, &C->v, &A->v);
    btVec3Sub2(&AD, &D->v, &A->v);
    btVec3Cross(&ABC, &AB, &AC);
    btVec3Cross(&ACD, &AC, &AD);
    btVec3Cross(&ADB, &AD, &AB);

    // side (positive or negative) of B, C, D relative to planes ACD, ADB
    // and ABC respectively
    B_on_ACD = ccdSign(btVec3Dot(&ACD, &AB));
    C_on_ADB = ccdSign(btVec3Dot(&ADB, &AC));
    D_on_ABC = ccdSign(btVec3Dot(&ABC, &AD));

    // whether origin is on same side of ACD, ADB, ABC as B, C, D
    // respectively
    AB_O = ccdSign(btVec3Dot(&ACD, &AO)) == B_on_ACD;
    AC_O = ccdSign(btVec3Dot(&ADB, &AO)) == C_on_ADB;
    AD_O = ccdSign(btVec3Dot(&ABC, &AO)) == D_on_ABC;

    if (AB_O && AC_O && AD_O) {
        // origin is in tetrahedron
        return 1;
        // rearrange simplex to triangle and call btDoSimplex3()
    } else if (!AB_O) {
        // B is farthest from the origin among all of the tetrahedron's
        // points, so remove it from the list and go on with the triangle
        // case

        // D and C are in place
        btSimplexSet(simplex, 2, A);
        btSimplexSetSize(simplex, 3);
    } else if (!AC_O) {
        // C is farthest
        btSimplexSet(simplex, 1, D);
        btSimplexSet(simplex, 0, B);
        btSimplexSet(simplex, 2, A);
        btSimplexSetSize(simplex, 3);
    } else {  // (!AD_O)
        btSimplexSet(simplex, 0, C);
        btSimplexSet(simplex, 1, B);
        btSimplexSet(simplex, 2, A);
        btSimplexSetSize(simplex, 3);
    }

    return btDoSimplex3(simplex, dir, farSq);
}

inline int btDoSimplex(btSimplex* simplex, btVector3* dir, double farSq) {
    if (btSimplexSize(simplex) == 2) {
        // simplex contains segment only one segment
        return btDoSimplex2(simplex, dir);
    } else if (btSimplexSize(simplex) == 3) {
        // simplex contains triangle
        return btDoSimplex3(simplex, dir, farSq);
    } else {  // btSimplexSize(simplex) == 4
        // tetrahedron - this is the only shape which can encapsule origin
        // so btDoSimplex4() also contains test on it
        return btDoSimplex4(simplex, dir, farSq);
    }
}

// --- btGjkPairDetector::getClosestPointsNonVirtual, for two shapes given with their supports ---

template <class SupportA, class SupportB>
void closestPoints(const btConvexShape& shapeA, const SupportA& supportA,
                   const btConvexShape& shapeB, const SupportB& supportB,
                   const btDiscreteCollisionDetectorInterface::ClosestPointInput& input,
                   btManifoldResult& output,
                   btConvexPenetrationDepthSolver* m_penetrationDepthSolver,
                   btIDebugDraw* debugDraw) {
    Simplex simplexSolver;
    Simplex* m_simplexSolver = &simplexSolver;
    btVector3 m_cachedSeparatingAxis(btScalar(0.), btScalar(1.), btScalar(0.));
    const btScalar m_marginA = shapeA.getMargin();
    const btScalar m_marginB = shapeB.getMargin();
    const int m_catchDegeneracies = 1;
    int m_curIter;
    int m_degenerateSimplex;

    btScalar distance = btScalar(0.);
    btVector3 normalInB(btScalar(0.), btScalar(0.), btScalar(0.));

    btVector3 pointOnA(0, 0, 0), pointOnB(0, 0, 0);  // set wherever a result is valid
    btTransform localTransA = input.m_transformA;
    btTransform localTransB = input.m_transformB;
    btVector3 positionOffset = (localTransA.getOrigin() + localTransB.getOrigin()) * btScalar(0.5);
    localTransA.getOrigin() -= positionOffset;
    localTransB.getOrigin() -= positionOffset;

    btScalar marginA = m_marginA;
    btScalar marginB = m_marginB;

    m_curIter = 0;
    int gGjkMaxIter = 1000;  // this is to catch invalid input, perhaps check for #NaN?
    m_cachedSeparatingAxis.setValue(0, 1, 0);

    bool isValid = false;
    bool checkSimplex = false;
    bool checkPenetration = true;
    m_degenerateSimplex = 0;

    int status = -2;
    btVector3 orgNormalInB(0, 0, 0);
    btScalar margin = marginA + marginB;

    {
        btScalar squaredDistance = BT_LARGE_FLOAT;
        btScalar delta = btScalar(0.);
        // The last axis the distance loop took a support for, and how far along it the
        // support lies: a plane no point of either test comes nearer the origin than.
        btVector3 boundAxis(0, 0, 0);
        btScalar boundDelta = 0;

        // The intersection test (Bullet runs it first; nothing it computes but its status is
        // read, and the distance loop does not read that, so it runs after it, and only when
        // its status decides whether the depth solver runs).
        const auto intersectionTest = [&](double farSq) {
            btSimplex simplex1;
            btSimplex* simplex = &simplex1;
            btSimplexInit(simplex);

            btVector3 dir(1, 0, 0);

            {
                btVector3 lastSupV;
                btVector3 supAworld;
                btVector3 supBworld;
                // btComputeSupport, as Bullet's
                auto computeSupport = [&](const btVector3& d) {
                    btVector3 separatingAxisInA = (d)*localTransA.getBasis();
                    btVector3 separatingAxisInB = (-d) * localTransB.getBasis();

                    btVector3 pInANoMargin = supportA(separatingAxisInA);
                    btVector3 qInBNoMargin = supportB(separatingAxisInB);

                    btVector3 pInA = pInANoMargin;
                    btVector3 qInB = qInBNoMargin;

                    supAworld = localTransA(pInA);
                    supBworld = localTransB(qInB);

                    lastSupV = supAworld - supBworld;
                };
                computeSupport(dir);

                btSupportVector last;
                last.v = lastSupV;
                last.v1 = supAworld;
                last.v2 = supBworld;

                btSimplexAdd(simplex, &last);

                dir = -lastSupV;

                // start iterations
                for (int iterations = 0; iterations < gGjkMaxIter; iterations++) {
                    // obtain support point
                    computeSupport(dir);

                    // check if farthest point in Minkowski difference in direction dir
                    // isn't somewhere before origin (the test on negative dot product)
                    // - because if it is, objects are not intersecting at all.
                    btScalar delta = lastSupV.dot(dir);
                    if (delta < 0) {
                        // no intersection, besides margin
                        status = -1;
                        break;
                    }

                    // add last support vector to simplex
                    last.v = lastSupV;
                    last.v1 = supAworld;
                    last.v2 = supBworld;

                    btSimplexAdd(simplex, &last);

                    // if btDoSimplex returns 1 if objects intersect, -1 if objects don't
                    // intersect and 0 if algorithm should continue

                    int do_simplex_res = btDoSimplex(simplex, &dir, farSq);

                    if (do_simplex_res == 1) {
                        status = 0;  // intersection found
                        break;
                    } else if (do_simplex_res == -1) {
                        // intersection not found
                        status = -1;
                        break;
                    }

                    if (btFuzzyZero(btVec3Dot(&dir, &dir))) {
                        // intersection not found
                        status = -1;
                    }

                    if (dir.length2() < SIMD_EPSILON) {
                        // no intersection, besides margin
                        status = -1;
                        break;
                    }

                    if (dir.fuzzyZero()) {
                        // intersection not found
                        status = -1;
                        break;
                    }
                }
            }
        };

        m_simplexSolver->reset();

        {
            for (;;) {
                btVector3 separatingAxisInA = (-m_cachedSeparatingAxis) * localTransA.getBasis();
                btVector3 separatingAxisInB = m_cachedSeparatingAxis * localTransB.getBasis();

                btVector3 pInA = supportA(separatingAxisInA);
                btVector3 qInB = supportB(separatingAxisInB);

                btVector3 pWorld = localTransA(pInA);
                btVector3 qWorld = localTransB(qInB);

                btVector3 w = pWorld - qWorld;
                delta = m_cachedSeparatingAxis.dot(w);
                boundAxis = m_cachedSeparatingAxis;
                boundDelta = delta;

                // potential exit, they don't overlap
                if ((delta > btScalar(0.0)) &&
                    (delta * delta > squaredDistance * input.m_maximumDistanceSquared)) {
                    m_degenerateSimplex = 10;
                    checkSimplex = true;
                    // checkPenetration = false;
                    break;
                }

                // exit 0: the new point is already in the simplex, or we didn't come any closer
                if (m_simplexSolver->inSimplex(w)) {
                    m_degenerateSimplex = 1;
                    checkSimplex = true;
                    break;
                }
                // are we getting any closer ?
                btScalar f0 = squaredDistance - delta;
                btScalar f1 = squaredDistance * REL_ERROR2;

                if (f0 <= f1) {
                    if (f0 <= btScalar(0.)) {
                        m_degenerateSimplex = 2;
                    } else {
                        m_degenerateSimplex = 11;
                    }
                    checkSimplex = true;
                    break;
                }

                // add current vertex to simplex
                m_simplexSolver->addVertex(w, pWorld, qWorld);
                btVector3 newCachedSeparatingAxis;

                // calculate the closest point to the origin (update vector v)
                if (!m_simplexSolver->closest(newCachedSeparatingAxis)) {
                    m_degenerateSimplex = 3;
                    checkSimplex = true;
                    break;
                }

                if (newCachedSeparatingAxis.length2() < REL_ERROR2) {
                    m_cachedSeparatingAxis = newCachedSeparatingAxis;
                    m_degenerateSimplex = 6;
                    checkSimplex = true;
                    break;
                }

                btScalar previousSquaredDistance = squaredDistance;
                squaredDistance = newCachedSeparatingAxis.length2();

                // are we getting any closer ?
                if (previousSquaredDistance - squaredDistance <=
                    SIMD_EPSILON * previousSquaredDistance) {
                    checkSimplex = true;
                    m_degenerateSimplex = 12;

                    break;
                }

                m_cachedSeparatingAxis = newCachedSeparatingAxis;

                // degeneracy, this is typically due to invalid/uninitialized worldtransforms for
                // a btCollisionObject
                if (m_curIter++ > gGjkMaxIter) {
                    break;
                }

                bool check = (!m_simplexSolver->fullSimplex());

                if (!check) {
                    m_degenerateSimplex = 13;
                    break;
                }
            }

            if (checkSimplex) {
                m_simplexSolver->compute_points(pointOnA, pointOnB);
                normalInB = m_cachedSeparatingAxis;

                btScalar lenSqr = m_cachedSeparatingAxis.length2();

                // valid normal
                if (lenSqr < REL_ERROR2) {
                    m_degenerateSimplex = 5;
                }
                if (lenSqr > SIMD_EPSILON * SIMD_EPSILON) {
                    btScalar rlen = btScalar(1.) / btSqrt(lenSqr);
                    normalInB *= rlen;  // normalize

                    btScalar s = btSqrt(squaredDistance);

                    pointOnA -= m_cachedSeparatingAxis * (marginA / s);
                    pointOnB += m_cachedSeparatingAxis * (marginB / s);
                    distance = ((btScalar(1.) / rlen) - margin);
                    isValid = true;
                    orgNormalInB = normalInB;
                }
            }
        }

        bool catchDegeneratePenetrationCase =
            (m_catchDegeneracies && m_penetrationDepthSolver && m_degenerateSimplex &&
             ((distance + margin) < kEpaPenetrationTolerance));

        if (!(checkPenetration && (!isValid || catchDegeneratePenetrationCase)))
            intersectionTest(farFromOrigin(boundAxis, boundDelta, localTransA, supportA.reach(),
                                           localTransB, supportB.reach()));

        if ((checkPenetration && (!isValid || catchDegeneratePenetrationCase)) || (status == 0)) {
            // penetration case

            // if there is no way to handle penetrations, bail out
            if (m_penetrationDepthSolver) {
                // Penetration depth case.
                btVector3 tmpPointOnA, tmpPointOnB;

                m_cachedSeparatingAxis.setZero();

                // The depth solver only resets the simplex solver it is given.
                btVoronoiSimplexSolver unused;
                bool isValid2 = m_penetrationDepthSolver->calcPenDepth(
                    unused, &shapeA, &shapeB, localTransA, localTransB,
                    m_cachedSeparatingAxis, tmpPointOnA, tmpPointOnB, debugDraw);

                if (m_cachedSeparatingAxis.length2()) {
                    if (isValid2) {
                        btVector3 tmpNormalInB = tmpPointOnB - tmpPointOnA;
                        btScalar lenSqr = tmpNormalInB.length2();
                        if (lenSqr <= (SIMD_EPSILON * SIMD_EPSILON)) {
                            tmpNormalInB = m_cachedSeparatingAxis;
                            lenSqr = m_cachedSeparatingAxis.length2();
                        }

                        if (lenSqr > (SIMD_EPSILON * SIMD_EPSILON)) {
                            tmpNormalInB /= btSqrt(lenSqr);
                            btScalar distance2 = -(tmpPointOnA - tmpPointOnB).length();
                            // only replace valid penetrations when the result is deeper (check)
                            if (!isValid || (distance2 < distance)) {
                                distance = distance2;
                                pointOnA = tmpPointOnA;
                                pointOnB = tmpPointOnB;
                                normalInB = tmpNormalInB;
                                isValid = true;
                            }
                        }
                    } else {
                        // another degenerate case: GJK reports a degenerate case, EPA no
                        // penetration, and the second GJK a valid positive distance, which is
                        // used instead of failing
                        if (m_cachedSeparatingAxis.length2() > btScalar(0.)) {
                            btScalar distance2 = (tmpPointOnA - tmpPointOnB).length() - margin;
                            // only replace valid distances when the distance is less
                            if (!isValid || (distance2 < distance)) {
                                distance = distance2;
                                pointOnA = tmpPointOnA;
                                pointOnB = tmpPointOnB;
                                pointOnA -= m_cachedSeparatingAxis * marginA;
                                pointOnB += m_cachedSeparatingAxis * marginB;
                                normalInB = m_cachedSeparatingAxis;
                                normalInB.normalize();

                                isValid = true;
                            }
                        }
                    }
                }
            }
        }
    }

    if (isValid && ((distance < 0) || (distance * distance < input.m_maximumDistanceSquared))) {
        // The checks of the normal below can only raise the distance, and the dispatcher's
        // result refuses a point past its manifold's breaking threshold before anything
        // else: such a point goes no further.
        if (typeid(output) == typeid(btManifoldResult) &&
            distance > output.getPersistentManifold()->getContactBreakingThreshold())
            return;
        m_cachedSeparatingAxis = normalInB;
        {
            // the depth solver's normal sometimes points the wrong way: see which way the
            // supports agree with, as Bullet does
            btScalar d2 = 0.f;
            {
                btVector3 separatingAxisInA = (-orgNormalInB) * localTransA.getBasis();
                btVector3 separatingAxisInB = orgNormalInB * localTransB.getBasis();

                btVector3 pInA = supportA(separatingAxisInA);
                btVector3 qInB = supportB(separatingAxisInB);

                btVector3 pWorld = localTransA(pInA);
                btVector3 qWorld = localTransB(qInB);
                btVector3 w = pWorld - qWorld;
                d2 = orgNormalInB.dot(w) - margin;
            }

            btScalar d1 = 0;
            {
                btVector3 separatingAxisInA = (normalInB)*localTransA.getBasis();
                btVector3 separatingAxisInB = -normalInB * localTransB.getBasis();

                btVector3 pInA = supportA(separatingAxisInA);
                btVector3 qInB = supportB(separatingAxisInB);

                btVector3 pWorld = localTransA(pInA);
                btVector3 qWorld = localTransB(qInB);
                btVector3 w = pWorld - qWorld;
                d1 = (-normalInB).dot(w) - margin;
            }
            btScalar d0 = 0.f;
            {
                btVector3 separatingAxisInA = (-normalInB) * input.m_transformA.getBasis();
                btVector3 separatingAxisInB = normalInB * input.m_transformB.getBasis();

                btVector3 pInA = supportA(separatingAxisInA);
                btVector3 qInB = supportB(separatingAxisInB);

                btVector3 pWorld = localTransA(pInA);
                btVector3 qWorld = localTransB(qInB);
                btVector3 w = pWorld - qWorld;
                d0 = normalInB.dot(w) - margin;
            }

            if (d1 > d0) {
                normalInB *= -1;
            }

            if (orgNormalInB.length2()) {
                if (d2 > d0 && d2 > d1 && d2 > distance) {
                    normalInB = orgNormalInB;
                    distance = d2;
                }
            }
        }

        output.addContactPoint(normalInB, pointOnB + positionOffset, distance);
    }
}

#undef REL_ERROR2

}  // namespace gjk
}  // namespace
}  // namespace eng
