#pragma once
// Buttons: the links of the about screen. Each field is a link whose default comes from
// the "Links" entry of assets/settings.json; each operation opens its field's link through
// the application service (which opens only web, store and mail links, without a shell).
#include <string>

#include "platform/core/component.h"

namespace game {

class Buttons final : public eng::Component {
  public:
    Buttons();

    std::string BrindlecoveWebsite;
    std::string Website;
    std::string Blog;
    std::string Mail;
    std::string Facebook;
    std::string Twitter;
    std::string Instagram;
    std::string YouTube;
    std::string Discord;

    void BrindlecoveWebsiteButton();
    void WebsiteButton();
    void BlogButton();
    void MailButton();
    void FacebookButton();
    void TwitterButton();
    void InstagramButton();
    void YouTubeButton();
    void DiscordButton();
};

}  // namespace game
