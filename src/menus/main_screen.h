#pragma once
// MainScreen: the start screen of the menu. Before its first frame it captions the start
// button ("Continue", or "Start Now!" while the stored "Level" is below 1), shows how many
// levels are still locked (or "More Soon") and sets whether the start button keeps
// pulsing. At creation it asks the remote configuration for the news; every completed
// fetch (Fetch) shows the headline "NewsTitle" as plain text and hands the picture links
// "NewsImage" and "SoonImage" to the two image servers. The continue button stores the
// highest open level as the level to load and changes to the host scene of the first
// world whose range holds it; a stored level past every world's range loads the last
// level of the last world. Rate opens the store page of the package identifier.
#include <string>
#include <vector>

#include "ads/image_server.h"
#include "levelflow/loading_manager.h"
#include "levelflow/world_data.h"
#include "menus/button_animate.h"
#include "platform/core/component.h"
#include "platform/net/remote_config.h"
#include "platform/ui/text.h"

namespace game {

class MainScreen final : public eng::Component {
  public:
    eng::Ref<LoadingManager> loadingManager;  ///< the scene loader of the continue button
    eng::Ref<eng::Text> StartText;
    eng::Ref<eng::Text> LevelsText;
    eng::Ref<eng::Text> NewsTitle;
    eng::Ref<ImageServer> NewsImageServer;  ///< the news picture
    eng::Ref<ImageServer> SoonImageServer;  ///< the coming-soon picture
    std::vector<eng::Ref<ButtonAnimate>> buttons;
    eng::Ref<ButtonAnimate> ContinueButtonAnimation;
    int LevelsNumber = 25;
    std::vector<WorldData> Worlds;

    void Fetch();
    void ContinueButton();
    void Rate();

    void onCreate() override;
    void onEnable() override;
    void onStart() override;

  private:
    // The attribute records of the configuration request; the game sends none.
    eng::UserAttributes userAttributes;
    eng::AppAttributes appAttributes;
};

}  // namespace game
