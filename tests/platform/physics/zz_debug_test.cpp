/*
 * Prints the test car's motion and some ray hits for a person to read; the scene loading is the
 * one thing asserted, so wrong numbers show in the output and fail nothing. Both tests load the
 * same default car scene: one follows the car for 150 steps, the other probes below it.
 */
#include <cstdio>
#include "support/engine_fixture.h"
#include "test_car.h"
class DebugCar : public test::EngineFixture {};
TEST_F(DebugCar, Trace) {
    ASSERT_TRUE(loadSceneText(test::carScene()).ok());
    test::Car car(engine());
    for (int i = 0; i < 150; ++i) {
        engine().step(0.02);
        // Steps 0, 5 ... 145 print, 0.1 s apart; row 0 already shows the state after one step.
        if (i % 5 == 0) {
            auto p = car.position(); auto v = car.body->velocity();
            printf("%3d p=(%.3f %.3f %.3f) v=(%.3f %.3f %.3f) ", i, p.x, p.y, p.z, v.x, v.y, v.z);
            for (auto* w : car.wheels) { eng::WheelHit h; bool g = w->getGroundHit(h); printf("[%d x=%.3f F=%.0f sm=%.0f rpm=%.1f fs=%.2f ss=%.2f] ", g, w->compression(), h.force, w->sprungMass, w->rpm(), h.forwardSlip, h.sidewaysSlip); }
            printf("\n");
        }
    }
}
#include "platform/physics/physics.h"
TEST_F(DebugCar, Rays) {
    ASSERT_TRUE(loadSceneText(test::carScene()).ok());
    for (float x : {-0.8f, 0.8f, 0.0f, 3.0f}) {
        eng::RaycastHit h;
        bool ok = eng::Physics::raycast(eng::Vec3(x, 0.35f, 1.35f), eng::Vec3(0, -1, 0), h, 2.0f);
        printf("x=%.2f hit=%d y=%.3f d=%.3f obj=%s\n", x, ok, h.point.y, h.distance, ok ? h.gameObject()->name().c_str() : "-");
    }
    // The same four rays again, so the two blocks of output show whether a step changes what they
    // hit.
    engine().step(0.02);
    for (float x : {-0.8f, 0.8f, 0.0f, 3.0f}) {
        eng::RaycastHit h;
        bool ok = eng::Physics::raycast(eng::Vec3(x, 0.35f, 1.35f), eng::Vec3(0, -1, 0), h, 2.0f);
        printf("x=%.2f hit=%d y=%.3f d=%.3f obj=%s\n", x, ok, h.point.y, h.distance, ok ? h.gameObject()->name().c_str() : "-");
    }
}
