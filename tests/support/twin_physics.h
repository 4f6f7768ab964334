#pragma once
// Comparing an engine with a twin that runs Bullet's own code: the physics tests that check a
// pass of ours step both and require the same bits, pose by pose and contact by contact.

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace eng {
class Engine;
class GameObject;
}

namespace test {

btCollisionDispatcher& dispatcherOf(eng::Engine& e);

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What a manifold point holds that the solver or the contacts read.
bool samePoint(const btManifoldPoint& a, const btManifoldPoint& b);

// Both dispatchers hold the same manifolds, in the same order, between the same kinds of
// shape, with the same points; `touching` counts the manifolds that hold a point.
::testing::AssertionResult sameManifolds(btCollisionDispatcher& ours, btCollisionDispatcher& twin,
                                         int step, int& touching);

// Each object of `ours` stands where its twin in `twin` stands, turned the same way.
::testing::AssertionResult samePoses(const std::vector<eng::GameObject*>& ours,
                                     const std::vector<eng::GameObject*>& twin, int step);

}  // namespace test
