// The iteration below follows Bullet's btSequentialImpulseConstraintSolver.cpp, whose notice
// is:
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
// Altered: contacts, friction and rolling friction only (no joints, the order as set up),
// with the scalar row solvers written in.
#include "platform/physics/lean_solver.h"

#include <LinearMath/btMinMax.h>

namespace eng {
namespace {

// Bullet's scalar row solver for a row between two limits (friction).
inline btScalar solveRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
    btScalar deltaImpulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const btScalar deltaVel1Dotn =
        c.m_contactNormal1.dot(bodyA.internalGetDeltaLinearVelocity()) +
        c.m_relpos1CrossNormal.dot(bodyA.internalGetDeltaAngularVelocity());
    const btScalar deltaVel2Dotn =
        c.m_contactNormal2.dot(bodyB.internalGetDeltaLinearVelocity()) +
        c.m_relpos2CrossNormal.dot(bodyB.internalGetDeltaAngularVelocity());

    deltaImpulse -= deltaVel1Dotn * c.m_jacDiagABInv;
    deltaImpulse -= deltaVel2Dotn * c.m_jacDiagABInv;

    const btScalar sum = btScalar(c.m_appliedImpulse) + deltaImpulse;
    if (sum < c.m_lowerLimit) {
        deltaImpulse = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (sum > c.m_upperLimit) {
        deltaImpulse = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }

    bodyA.internalApplyImpulse(c.m_contactNormal1 * bodyA.internalGetInvMass(),
                               c.m_angularComponentA, deltaImpulse);
    bodyB.internalApplyImpulse(c.m_contactNormal2 * bodyB.internalGetInvMass(),
                               c.m_angularComponentB, deltaImpulse);

    return btScalar(deltaImpulse * (1. / c.m_jacDiagABInv));
}

// Bullet's scalar row solver for a row with a lower limit only (a contact).
inline btScalar solveRowLowerLimit(btSolverBody& bodyA, btSolverBody& bodyB,
                                   const btSolverConstraint& c) {
    btScalar deltaImpulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const btScalar deltaVel1Dotn =
        c.m_contactNormal1.dot(bodyA.internalGetDeltaLinearVelocity()) +
        c.m_relpos1CrossNormal.dot(bodyA.internalGetDeltaAngularVelocity());
    const btScalar deltaVel2Dotn =
        c.m_contactNormal2.dot(bodyB.internalGetDeltaLinearVelocity()) +
        c.m_relpos2CrossNormal.dot(bodyB.internalGetDeltaAngularVelocity());

    deltaImpulse -= deltaVel1Dotn * c.m_jacDiagABInv;
    deltaImpulse -= deltaVel2Dotn * c.m_jacDiagABInv;
    const btScalar sum = btScalar(c.m_appliedImpulse) + deltaImpulse;
    if (sum < c.m_lowerLimit) {
        deltaImpulse = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    bodyA.internalApplyImpulse(c.m_contactNormal1 * bodyA.internalGetInvMass(),
                               c.m_angularComponentA, deltaImpulse);
    bodyB.internalApplyImpulse(c.m_contactNormal2 * bodyB.internalGetInvMass(),
                               c.m_angularComponentB, deltaImpulse);

    return btScalar(deltaImpulse * (1. / c.m_jacDiagABInv));
}

}  // namespace

btScalar LeanSolver::solveSingleIteration(int iteration, btCollisionObject** bodies,
                                          int numBodies, btPersistentManifold** manifoldPtr,
                                          int numManifolds, btTypedConstraint** constraints,
                                          int numConstraints,
                                          const btContactSolverInfo& infoGlobal,
                                          btIDebugDraw* debugDrawer) {
    // The rows written in below are Bullet's scalar ones: any other row solver, a shuffled
    // order or joints go Bullet's way.
    if (bulletIterations_ || (infoGlobal.m_solverMode & SOLVER_RANDMIZE_ORDER) ||
        numConstraints != 0 || m_tmpSolverNonContactConstraintPool.size() != 0 ||
        m_resolveSingleConstraintRowGeneric != scalarRow_ ||
        m_resolveSingleConstraintRowLowerLimit != scalarRowLowerLimit_)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifoldPtr, numManifolds, constraints,
            numConstraints, infoGlobal, debugDrawer);
    ++leanIterations_;

    btScalar leastSquaresResidual = 0.f;
    if (iteration >= infoGlobal.m_numIterations) return leastSquaresResidual;

    const int numPoolConstraints = m_tmpSolverContactConstraintPool.size();
    if (numPoolConstraints == 0 || m_tmpSolverBodyPool.size() == 0) return leastSquaresResidual;
    // The pools do not change size during an iteration.
    btSolverBody* const solverBodies = &m_tmpSolverBodyPool[0];
    btSolverConstraint* const contacts = &m_tmpSolverContactConstraintPool[0];
    const int* const contactOrder = &m_orderTmpConstraintPool[0];
    btSolverConstraint* const frictions = m_tmpSolverContactFrictionConstraintPool.size()
                                              ? &m_tmpSolverContactFrictionConstraintPool[0]
                                              : nullptr;
    const int* const frictionOrder =
        m_orderFrictionConstraintPool.size() ? &m_orderFrictionConstraintPool[0] : nullptr;
    if (infoGlobal.m_solverMode & SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS) {
        const int multiplier = (infoGlobal.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS) ? 2 : 1;
        for (int c = 0; c < numPoolConstraints; c++) {
            btScalar totalImpulse = 0;
            {
                const btSolverConstraint& contact = contacts[contactOrder[c]];
                const btScalar residual = solveRowLowerLimit(
                    solverBodies[contact.m_solverBodyIdA], solverBodies[contact.m_solverBodyIdB],
                    contact);
                leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
                totalImpulse = contact.m_appliedImpulse;
            }
            for (int d = 0; d < multiplier; ++d) {
                btSolverConstraint& friction = frictions[frictionOrder[c * multiplier + d]];
                if (totalImpulse > btScalar(0)) {
                    friction.m_lowerLimit = -(friction.m_friction * totalImpulse);
                    friction.m_upperLimit = friction.m_friction * totalImpulse;
                    const btScalar residual =
                        solveRow(solverBodies[friction.m_solverBodyIdA],
                                 solverBodies[friction.m_solverBodyIdB], friction);
                    leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
                }
            }
        }
    } else {
        // The friction rows after all contact rows.
        for (int j = 0; j < numPoolConstraints; j++) {
            const btSolverConstraint& contact = contacts[contactOrder[j]];
            const btScalar residual = solveRowLowerLimit(
                solverBodies[contact.m_solverBodyIdA], solverBodies[contact.m_solverBodyIdB],
                contact);
            leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
        }
        const int numFrictionPoolConstraints = m_tmpSolverContactFrictionConstraintPool.size();
        for (int j = 0; j < numFrictionPoolConstraints; j++) {
            btSolverConstraint& friction = frictions[frictionOrder[j]];
            const btScalar totalImpulse = contacts[friction.m_frictionIndex].m_appliedImpulse;
            if (totalImpulse > btScalar(0)) {
                friction.m_lowerLimit = -(friction.m_friction * totalImpulse);
                friction.m_upperLimit = friction.m_friction * totalImpulse;
                const btScalar residual = solveRow(solverBodies[friction.m_solverBodyIdA],
                                                   solverBodies[friction.m_solverBodyIdB], friction);
                leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
            }
        }
    }

    const int numRollingFrictionPoolConstraints = m_tmpSolverContactRollingFrictionConstraintPool.size();
    for (int j = 0; j < numRollingFrictionPoolConstraints; j++) {
        btSolverConstraint& rolling = m_tmpSolverContactRollingFrictionConstraintPool[j];
        const btScalar totalImpulse = contacts[rolling.m_frictionIndex].m_appliedImpulse;
        if (totalImpulse > btScalar(0)) {
            btScalar rollingFrictionMagnitude = rolling.m_friction * totalImpulse;
            if (rollingFrictionMagnitude > rolling.m_friction)
                rollingFrictionMagnitude = rolling.m_friction;
            rolling.m_lowerLimit = -rollingFrictionMagnitude;
            rolling.m_upperLimit = rollingFrictionMagnitude;
            const btScalar residual = solveRow(solverBodies[rolling.m_solverBodyIdA],
                                               solverBodies[rolling.m_solverBodyIdB], rolling);
            leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
        }
    }
    return leastSquaresResidual;
}

}  // namespace eng
