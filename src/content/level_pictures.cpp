/*
 * Drives a hands-off run that makes one picture per level. The facility stores the command-line
 * folder before the scene's component starts, onStart settles the folder and first index, and
 * onFrame then steps through an eight-frame cycle for each level, calling frameLevel right after
 * the level is created. The cycle lives in frame_ and index_; any failure clears ok_, and the next
 * onFrame quits the engine instead of going on.
 */
#include "content/level_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "content/track_builder.h"
#include "platform/app/facility.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_loader.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

FD_OPTION("--level-pictures", "DIR",
          "with --scene LevelPictures: write the picture of every level into DIR and exit")

namespace content {

FD_FACILITY("level-pictures", 301, [](eng::Engine&, const eng::Options& opt) {
    if (!opt.has("--level-pictures")) return true;
    LevelPictures::requestedFolder() = opt.get("--level-pictures");
    if (LevelPictures::requestedFolder().empty()) {
        opt.refuse("--level-pictures needs a folder");
        return false;
    }
    return true;
})

REFLECT_FIELDS(LevelPictures, first, count, folder, extension, camera)

std::string& LevelPictures::requestedFolder() {
    // Built on first use, so the facility can fill it before a LevelPictures exists.
    static std::string f;
    return f;
}

void LevelPictures::onStart() {
    // A folder set in the scene wins over the one from the command line.
    if (folder.empty()) folder = requestedFolder();
    if (folder.empty()) {
        eng::log::error("LevelPictures: no folder; run with --level-pictures DIR");
        ok_ = false;
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        eng::log::error("LevelPictures: cannot make the folder {}: {}", folder, ec.message());
        ok_ = false;
    }
    index_ = first;
}

void LevelPictures::frameLevel() {
    auto* track = level_ ? level_->getComponentInChildren<TrackBuilder>() : nullptr;
    if (!track || !camera || track->plan().line.empty()) return;
    // The course seen from its side (square to the line from start to finish), from above,
    // as close as it fits in the picture with a margin.
    std::vector<eng::Vec3> points;
    eng::Vec3 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < track->plan().line.size(); i += 4) {
        points.push_back(track->toWorld(track->plan().line[i].p));
        lo = glm::min(lo, points.back());
        hi = glm::max(hi, points.back());
    }
    const eng::Vec3 centre = (lo + hi) * 0.5f;
    eng::Vec3 along = points.back() - points.front();
    along.y = 0;
    if (glm::length(along) < 1) along = eng::Vec3(0, 0, 1);
    along = glm::normalize(along);
    // With the course running along (0, 0, 1) this gives (1, 0, 0).
    const eng::Vec3 side(along.z, 0, -along.x);  // to the right of the line
    const float pitch = glm::radians(55.0f);
    const eng::Vec3 back = glm::normalize(side * std::cos(pitch) + eng::Vec3(0, std::sin(pitch), 0));
    eng::Transform& t = camera->transform();
    auto fits = [&](float d) {
        t.setPosition(centre + back * d);
        t.lookAt(centre);
        const glm::ivec2 px = camera->pixelSize();
        for (const eng::Vec3& p : points) {
            const eng::Vec3 s = camera->worldToScreenPoint(p);
            if (s.z <= 0 || s.x < 0.06f * px.x || s.x > 0.94f * px.x || s.y < 0.08f * px.y ||
                s.y > 0.92f * px.y)
                return false;
        }
        return true;
    };
    // Bisection on the camera distance: farD is the nearest distance found to fit, nearD the
    // farthest found not to. Thirty halvings shrink the 4990 m range to well under a millimetre.
    float nearD = 10, farD = 5000;
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (nearD + farD);
        (fits(mid) ? farD : nearD) = mid;
    }
    // The last probe may have been a distance that failed, so the camera is put back at the one
    // that fits.
    fits(farD);
    const float distance = farD;
    float radius = glm::length(hi - lo) * 0.5f;
    camera->farClipPlane = distance + radius * 2 + 200;
    // Fog begins only at the far plane, so the distant camera does not fade the course.
    camera->fogStart = camera->farClipPlane;
    camera->fogEnd = camera->farClipPlane * 2;
}

void LevelPictures::onFrame() {
    if (!ok_) {
        engine().quit();
        return;
    }
    if (index_ >= first + count) {
        eng::log::info("LevelPictures: wrote {} pictures to {}", count, folder);
        engine().quit();
        return;
    }
    // One level every few frames: create it, let the static batches and shadows settle,
    // write the picture, then clear it away for the next one.
    switch (frame_++) {
        // A failed step only clears ok_; the quit comes at the top of the next frame.
        case 0:
            level_ = eng::instantiateTemplate(engine(), fmt::format("Levels/Level ({})", index_));
            if (!level_) {
                ok_ = false;
                return;
            }
            frameLevel();
            break;
        case 3: {
            auto* renderer = engine().system<eng::Renderer>();
            // Templates count from 0 and files from 1: "Level (0)" becomes "Level 1.jpg".
            const std::string file = fmt::format("{}/Level {}.{}", folder, index_ + 1, extension);
            if (!renderer || !renderer->requestScreenshot(file)) ok_ = false;
            break;
        }
        case 6:
            if (level_) engine().destroy(level_.get());
            break;
        case 7:
            // frame_ was already raised to 8 by the switch; resetting it makes the next frame case
            // 0 of the following level.
            frame_ = 0;
            ++index_;
            break;
        default:
            break;
    }
}

}  // namespace content
