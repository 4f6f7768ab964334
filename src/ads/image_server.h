#pragma once
// ImageServer: shows a picture downloaded from `url` in a raw-image element. Callers set
// `url` and may call DownloadImage(); the component also downloads whenever its object is
// enabled. A picture that arrived for the current URL is not fetched again while the
// component lives; pictures are held in memory only.
//
// The picture travels through a material: it becomes the main texture of the material of
// the sprite renderer on this object (a copy of its own, so a shared material file is not
// changed), or, without a sprite renderer, of a material the component keeps; the raw
// image draws with that material (`CreatedMaterial`). Links are checked before they are
// fetched (https, or a picture shipped under assets/). A failed download is one line,
// "<error>  |  <object>  |  URL:<url>", and the element stays transparent.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/raw_image.h"

namespace game {

class ImageServer final : public eng::Component {
  public:
    std::string url;                           ///< the picture's link
    eng::Ref<eng::GameObject> LoadingScreen;   ///< hidden once a picture has arrived
    eng::Ref<eng::SpriteRenderer> Spriterenderer;  ///< else the one on this object
    eng::Ref<eng::RawImage> Rawimage;          ///< else the one on this object
    /// The material holding the last picture; null before the first success.
    std::shared_ptr<eng::Material> CreatedMaterial;

    void DownloadImage();

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    bool finishedDownloading() const { return FinishedDownloading; }
    const std::string& previousUrl() const { return previouseurl; }
    /// Pictures that have arrived and been shown since creation.
    int picturesShown() const { return picturesShown_; }

  private:
    eng::Sequence download();
    void FixImage();
    void showCreatedMaterial();

    std::string previouseurl;
    bool FinishedDownloading = false;
    eng::SequenceHandle sequence_;
    std::shared_ptr<eng::Material> ownMaterial_;  // when this object has no sprite renderer
    bool instanced_ = false;                     // the sprite renderer's material is our copy
    int picturesShown_ = 0;
};

}  // namespace game
