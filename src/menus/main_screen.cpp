/*
 * Feeds the start screen from the saved level and the remote configuration. onCreate subscribes
 * and then requests, and replies arrive through Fetch. onStart turns the saved level into
 * captions, while ContinueButton reads it afresh, finds the world that holds it and passes that
 * world's scene to the loading manager.
 */
#include "menus/main_screen.h"

#include <algorithm>

#include "platform/net/remote_config.h"
#include "persistence/save_files.h"
#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(MainScreen, loadingManager, StartText, LevelsText, NewsTitle, NewsImageServer,
               SoonImageServer, buttons, ContinueButtonAnimation, LevelsNumber, Worlds)
REFLECT_METHODS(MainScreen, Fetch, ContinueButton, Rate)

namespace {

void showPicture(ImageServer* server, const std::string& url) {
    if (!server) return;
    // The link has to be set first, since DownloadImage takes no argument.
    server->url = url;
    server->DownloadImage();
}

}  // namespace

void MainScreen::onCreate() {
    eng::RemoteConfig* config = eng::RemoteConfig::of(engine());
    if (!config) return;  // engines without the service keep the scene's news
    // The callback holds a checked reference instead of a bare this, so a reply that comes after
    // the screen is gone does nothing.
    eng::Ref<MainScreen> self(this);
    // Subscribing before the request means that even an immediate reply reaches Fetch.
    config->subscribe(*this, [self](const eng::ConfigResponse&) {
        if (MainScreen* s = self.get()) s->Fetch();
    });
    config->fetchConfigs(userAttributes, appAttributes);
}

void MainScreen::onEnable() {
    for (auto& b : buttons)
        if (b) b->Animate();
}

void MainScreen::onStart() {
    const int level = SaveFiles::load(keys::save::Level, keys::defaults::Level);
    // Levels count from 0: with 25 levels, a stored 24 leaves one, and 25 leaves none and shows
    // "More Soon".
    const int remaining = LevelsNumber - level;
    if (remaining < 1) {
        if (LevelsText) LevelsText->text = "More Soon";
        if (ContinueButtonAnimation) ContinueButtonAnimation->CustomAnimation = false;
    } else {
        if (LevelsText) LevelsText->text = std::to_string(remaining);
        if (ContinueButtonAnimation) ContinueButtonAnimation->CustomAnimation = true;
    }
    if (StartText) StartText->text = level < 1 ? "Start Now!" : "Continue";
}

void MainScreen::Fetch() {
    eng::RemoteConfig* config = eng::RemoteConfig::of(engine());
    if (!config) return;
    // Shown as plain text: the label has no markup, so nothing in it is interpreted.
    if (NewsTitle) NewsTitle->text = config->getString("NewsTitle", "");
    showPicture(NewsImageServer.get(), config->getString("NewsImage", ""));
    showPicture(SoonImageServer.get(), config->getString("SoonImage", ""));
}

void MainScreen::ContinueButton() {
    // With 25 levels a stored 25 becomes 24 below; a LevelsNumber of 0 skips that step, which
    // would otherwise give -1.
    int level = SaveFiles::load(keys::save::Level, keys::defaults::Level);
    // Every level finished: the last level is the one to replay, not one past it.
    if (LevelsNumber > 0) level = std::min(level, LevelsNumber - 1);
    for (const WorldData& w : Worlds) {
        // Both ends of a world's range belong to it.
        if (!(w.Levels.x <= float(level) && float(level) <= w.Levels.y)) continue;
        // Both values are saved before the scene change, so they are in place when the next scene
        // starts.
        SaveFiles::save(keys::save::LoadedLevel, std::min(level, LevelsNumber));
        SaveFiles::save(keys::save::LoadedLevelMainMenu, true);
        if (loadingManager)
            loadingManager->ChangeScene(w.SceneNumber);
        else
            eng::log::warn("continue: no loading manager to change to scene {}", w.SceneNumber);
        return;  // the first world that holds the level wins
    }
    // Reached only when no range matched, so nothing has been saved and the menu stays.
    eng::log::warn("continue: no world holds level {}", level);
}

void MainScreen::Rate() {
    auto opened = eng::App::openUrl("market://details?id=" + eng::App::packageIdentifier());
    // A failed open is only logged; the player sees no message from here.
    if (!opened) eng::log::warn("rate: {}", opened.error());
}

}  // namespace game
