/*
 * Downloads a picture in a sequence that suspends until the response arrives, then places it in a
 * material and hands that to the raw image. DownloadImage decides whether a fetch is needed, and
 * download does the work. The last URL and the finished flag link the two: a finished picture is
 * kept, while a failed or interrupted one is fetched again on the next call.
 */
#include "ads/image_server.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/net/http_client.h"

namespace game {

REFLECT_FIELDS(ImageServer, url, LoadingScreen, Spriterenderer, Rawimage)
REFLECT_METHODS(ImageServer, DownloadImage)

namespace {
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kClear{0, 0, 0, 0};
}  // namespace

void ImageServer::onCreate() {
    if (!Spriterenderer) Spriterenderer = gameObject().getComponent<eng::SpriteRenderer>();
    if (!Rawimage) Rawimage = gameObject().getComponent<eng::RawImage>();
}

void ImageServer::onEnable() {
    DownloadImage();
    const bool spriteHasMaterial = Spriterenderer && Spriterenderer->material;
    if (!spriteHasMaterial && CreatedMaterial) showCreatedMaterial();
}

void ImageServer::onDisable() {
    // FinishedDownloading stays false when a download is cut short here, so the next enable starts
    // it again.
    sequence_.stop();
}

void ImageServer::showCreatedMaterial() {
    if (eng::RawImage* raw = Rawimage.get()) {
        raw->material = CreatedMaterial;
        raw->color = kWhite;
    }
}

void ImageServer::DownloadImage() {
    // Only one download may run, since each writes the same materials and flags.
    sequence_.stop();
    if (!gameObject().activeSelf()) return;
    if (Spriterenderer && Spriterenderer->material && CreatedMaterial) showCreatedMaterial();
    if (url != previouseurl) {
        FinishedDownloading = false;
        previouseurl = url;
    } else if (FinishedDownloading) {
        // Returning before download() starts also keeps the shown picture from being cleared to
        // transparent.
        return;
    }
    sequence_ = startSequence(download());
}

eng::Sequence ImageServer::download() {
    if (eng::RawImage* raw = Rawimage.get()) raw->color = kClear;
    eng::HttpClient* http = eng::HttpClient::of(engine());
    if (!http) co_return;
    // Copied because url can change while the sequence is suspended, and the warning must name the
    // link actually requested.
    const std::string requested = url;
    eng::HttpRequest request = http->getPicture(requested);
    co_await request;
    const eng::HttpResponse& r = request.response();
    if (!r.ok) {
        eng::log::warn("{}  |  {}  |  URL:{}", r.error, gameObject().name(), requested);
        co_return;
    }
    // The picture goes into the material of the renderer on this object.
    std::shared_ptr<eng::Material> holder;
    if (auto* own = gameObject().getComponent<eng::SpriteRenderer>()) {
        if (!own->material) {
            own->material = std::make_shared<eng::Material>();
            own->material->shader = eng::ShaderKind::Unlit;
            instanced_ = true;
        } else if (!instanced_) {
            // Cloned once only; later pictures replace the texture in that same copy.
            own->material = own->material->clone();
            instanced_ = true;
        }
        holder = own->material;
    } else {
        if (!ownMaterial_) {
            ownMaterial_ = std::make_shared<eng::Material>();
            ownMaterial_->shader = eng::ShaderKind::Unlit;
        }
        holder = ownMaterial_;
    }
    holder->mainTexture = r.texture;
    // Spriterenderer may refer to another object's renderer; if that one has a material, it is
    // preferred over the holder just filled.
    CreatedMaterial = Spriterenderer && Spriterenderer->material ? Spriterenderer->material : holder;
    showCreatedMaterial();
    FixImage();
    FinishedDownloading = true;
    ++picturesShown_;
    if (eng::GameObject* loading = LoadingScreen.get()) loading->setActive(false);
}

void ImageServer::FixImage() {
    if (eng::RawImage* raw = Rawimage.get()) {
        raw->setEnabled(false);
        raw->setEnabled(true);
    }
}

}  // namespace game
