/*
 * Keeps a tree of poses whose world matrices are computed only when read. Setters store a local
 * pose and mark the subtree dirty; readers pass through updateWorld, which brings the ancestors up
 * to date by recursion. World-space setters first convert into the parent's space. A draw
 * correction, looked up through the ancestors, shifts only what the draw methods return and lapses
 * once its transform's version moves on. Parent and child links are raw pointers held on both
 * sides, so a relink has to edit both.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace eng {

Transform::~Transform() {
    SceneShape::changed();
    // The owning GameObject detaches children and parent before destruction; this keeps a
    // half-built object from leaving a dangling pointer in its parent.
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    for (Transform* ch : children_)
        ch->parent_ = nullptr;
}

const Transform* Transform::drawCorrector() const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (!t->hasDrawCorrection_) continue;
        // A lapsed correction ends the search instead of deferring to one higher up; version_ also
        // rises when an ancestor moves.
        if (t->drawVersion_ != t->version_) return nullptr;
        if (DrawBlend* b = t->drawBlend_.get(); b && b->pending) {
            // drawn = correction × physics: turn about the physics position, then move there.
            const Vec3 pos = glm::mix(b->fromPos, b->toPos, b->a);
            const Quat rot = glm::slerp(b->fromRot, b->toRot, b->a);
            const Quat turn = glm::normalize(rot * glm::inverse(b->toRot));
            // Reads right to left: bring toPos to the origin, turn, move to the blended position.
            // With fromPos x = 0, toPos x = 10, a = 0.25 and equal rotations, pos is 2.5, so a
            // point at x = 12 is drawn at 4.5.
            t->drawCorrection_ = glm::translate(Mat4(1), pos) * glm::mat4_cast(turn) *
                                 glm::translate(Mat4(1), -b->toPos);
            t->drawRotation_ = turn;
            // Later draws reuse the matrix until setDrawBlend stores a new blend.
            b->pending = false;
        }
        return t;
    }
    return nullptr;
}

Mat4 Transform::drawMatrix() const {
    const Transform* c = drawCorrector();
    return c ? c->drawCorrection_ * localToWorld() : localToWorld();
}

Vec3 Transform::drawPosition() const {
    const Transform* c = drawCorrector();
    return c ? Vec3(c->drawCorrection_ * Vec4(position(), 1)) : position();
}

Quat Transform::drawRotation() const {
    const Transform* c = drawCorrector();
    return c ? glm::normalize(c->drawRotation_ * rotation()) : rotation();
}

void Transform::setDrawCorrection(const Mat4& correction, const Quat& rotation) {
    hasDrawCorrection_ = true;
    drawVersion_ = version_;
    drawCorrection_ = correction;
    drawRotation_ = rotation;
    // A blend still pending would overwrite this correction at the next draw.
    if (drawBlend_) drawBlend_->pending = false;
}

void Transform::setDrawBlend(const Vec3& fromPos, const Quat& fromRot, const Vec3& toPos,
                             const Quat& toRot, float a) {
    hasDrawCorrection_ = true;
    drawVersion_ = version_;
    if (!drawBlend_) drawBlend_ = std::make_unique<DrawBlend>();
    *drawBlend_ = DrawBlend{fromPos, toPos, fromRot, toRot, a, true};
}

// Descends even into transforms that are already dirty, because draw corrections and followers
// compare versions and must see each change.
void Transform::markDirty() {
    dirty_ = true;
    ++version_;
    for (Transform* c : children_)
        c->markDirty();
}

void Transform::updateWorld() const {
    if (!dirty_) return;
    if (localDirty_) {
        local_ = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
        localDirty_ = false;
    }
    if (parent_) {
        // localToWorld() refreshes the parent first, so the recursion climbs until it meets a
        // clean ancestor or the root.
        world_ = parent_->localToWorld() * local_;
        // Rotation is carried as its own quaternion, since the world matrix also contains scale;
        // normalizing stops rounding errors from growing down the chain.
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local_;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
    updateWorld();
    return world_;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    localChanged();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    localChanged();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    localChanged();
}

Vec3 Transform::position() const {
    return Vec3(localToWorld()[3]);
}

Quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_)
        s *= p->localScale_;
    return s;
}

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// Stores both parts before the single localChanged(), so the subtree is walked once rather than
// twice.
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    localChanged();
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1));
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(lookRotation(d, worldUp));
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
    // A local delta is turned by the world rotation but not scaled, so its length is in world
    // units.
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::rotate(const Vec3& e, bool worldSpace) {
    const Quat r = eulerToQuat(e);
    // Multiplying on the left turns about the world axes, on the right about the transform's own
    // axes.
    if (worldSpace)
        setRotation(r * rotation());
    else
        setLocalRotation(localRotation_ * r);
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isChildOf(this)) return;  // would make a cycle
    // The world pose has to be read before relinking; afterwards these calls would depend on the
    // new parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    SceneShape::changed();
    if (keepWorld) {
        localPosition_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. Where the
        // parent's scale is 0, the world value is kept to avoid dividing by zero.
        localScale_ =
            Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z);
        // The fields were written directly, past localChanged(); without this flag updateWorld
        // would reuse the old local matrix.
        localDirty_ = true;
    }
    markDirty();
    gameObject().onParentChanged();
}

// Unlike setParent, does no cycle check and sends no onParentChanged(), so the caller must pass a
// parent outside this subtree.
void Transform::setParentRaw(Transform* parent) {
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    SceneShape::changed();
    markDirty();
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    // Each pass consumes one path part and steps down to the first child of that name. A missing
    // part gives null; an empty path gives this transform.
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return int(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    // Clamped after the removal, so the end is a valid slot: with three siblings, index 9 becomes
    // 2, the last place.
    index = std::clamp(index, 0, int(c.size()));
    c.insert(c.begin() + index, this);
    SceneShape::changed();
}

// Counts a transform as a child of itself.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

}  // namespace eng
