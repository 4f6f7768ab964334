#pragma once
// Transform: position, rotation and scale of a GameObject, local to its parent, with the
// world values derived on demand (cached; a change marks the subtree dirty). Every
// GameObject has exactly one, as its first component. Conventions in math.h.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class Transform final : public Component {
  public:
    Transform* parent() const { return parent_; }
    /// Re-parents; keeps the world pose when `keepWorld` (the local pose otherwise).
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* child(int i) const { return children_.at(size_t(i)); }
    /// Direct child by name, or a path "A/B/C" below this transform.
    Transform* find(std::string_view path) const;
    Transform* root();
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const Transform* ancestor) const;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(eulerToQuat(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    /// World scale, ignoring shear (product of the local scales).
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees) { setRotation(eulerToQuat(degrees)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    /// Turns so that forward points at `target`.
    void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
    void translate(const Vec3& delta, bool worldSpace = false);
    /// Rotates by Euler degrees, in local space by default.
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const {
        return glm::inverse(rotation()) * world;
    }
    Vec3 transformVector(const Vec3& local) const { return rotation() * (local * lossyScale()); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

    /// Where to draw this transform: its world matrix moved by the draw correction of the
    /// nearest transform at or above it that has one (a moving body's pose blended between
    /// its last two physics steps). Game logic, casts and probes read the physics pose
    /// (position(), localToWorld()); drawing and the cameras that frame it read this.
    Mat4 drawMatrix() const;
    Vec3 drawPosition() const;
    Quat drawRotation() const;
    /// Gives this transform and everything below it a draw correction: a world-space move
    /// (`rotation` about the world origin, then the matrix's translation) that holds while
    /// this transform's pose stays as it is now; moving it from code ends it.
    void setDrawCorrection(const Mat4& correction, const Quat& rotation);
    /// The draw correction that shows this transform `a` of the way from the pose
    /// (fromPos, fromRot) to (toPos, toRot), this transform's pose now: made the first time
    /// something draws it (most moving bodies are never drawn headless).
    void setDrawBlend(const Vec3& fromPos, const Quat& fromRot, const Vec3& toPos,
                      const Quat& toRot, float a);
    void clearDrawCorrection() { hasDrawCorrection_ = false; }

    /// Increments whenever this transform's world pose may have changed (its own change or
    /// an ancestor's). Followers compare it to skip work.
    uint32_t version() const { return version_; }

    ~Transform() override;

  private:
    friend class GameObject;
    friend class Engine;
    /// Re-links without touching the pose or the active state (used while destroying).
    void setParentRaw(Transform* parent);
    void markDirty();
    /// The local pose changed: its matrix is made again at the next world update.
    void localChanged() {
        localDirty_ = true;
        markDirty();
    }
    void updateWorld() const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    // The matrix of the local pose, kept while the pose stays: a transform below a moving
    // body is dirtied every step by its parent, its own pose rarely.
    mutable Mat4 local_{1};
    mutable bool localDirty_ = true;
    mutable Mat4 world_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    uint32_t version_ = 0;
    // The draw correction and the version of the pose it was made for.
    bool hasDrawCorrection_ = false;
    uint32_t drawVersion_ = 0;
    mutable Mat4 drawCorrection_{1};
    mutable Quat drawRotation_{1, 0, 0, 0};
    // The blend a correction is still to be made from (setDrawBlend).
    struct DrawBlend {
        Vec3 fromPos, toPos;
        Quat fromRot, toRot;
        float a = 0;
        bool pending = false;
    };
    mutable std::unique_ptr<DrawBlend> drawBlend_;
    const Transform* drawCorrector() const;
};

}  // namespace eng
