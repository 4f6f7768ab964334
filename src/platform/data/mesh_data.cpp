#include "platform/data/mesh_data.h"

namespace eng {

void MeshData::computeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    boundsMin = boundsMax = positions.front();
    for (const Vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

// A mesh handed out as std::shared_ptr<const MeshData> is made (and owned) non-const by its
// builder, so its arrays may be freed and made again behind the const view.
const MeshData& MeshData::arrays() const {
    if (gone_) {
        MeshData& self = const_cast<MeshData&>(*this);
        remake(self);
        gone_ = false;
    }
    return *this;
}

bool MeshData::letArraysGo() const {
    if (gone_) return true;
    if (!remake || positions.empty()) return false;
    MeshData& self = const_cast<MeshData&>(*this);
    std::vector<Vec3>().swap(self.positions);
    std::vector<Vec3>().swap(self.normals);
    std::vector<Vec2>().swap(self.uvs);
    std::vector<uint32_t>().swap(self.indices);
    gone_ = true;
    return true;
}

}  // namespace eng
