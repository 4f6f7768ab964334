/*
 * Opens the outside pages of a menu, one method to a control. The addresses are read from the app
 * setting "Links" once, when the component is constructed, and kept in its fields; a click only
 * hands the matching field to the platform.
 */
#include "menus/buttons.h"

#include "platform/app/app.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(Buttons, BrindlecoveWebsite, Website, Blog, Mail, Facebook, Twitter, Instagram,
               YouTube, Discord)
REFLECT_METHODS(Buttons, BrindlecoveWebsiteButton, WebsiteButton, BlogButton, MailButton,
                FacebookButton, TwitterButton, InstagramButton, YouTubeButton, DiscordButton)

namespace {
std::string link(const char* key) {
    // A missing setting, one that is not an object, a missing key or a value that is not text all
    // give an empty string, so construction goes on.
    const eng::Json* links = eng::App::setting("Links");
    if (links && links->is_object()) {
        auto it = links->find(key);
        if (it != links->end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}
void open(const std::string& url) {
    (void)eng::App::openUrl(url);
}
}  // namespace

// The key strings must match the names in the "Links" setting exactly.
Buttons::Buttons()
    : BrindlecoveWebsite(link("BrindlecoveWebsite")),
      Website(link("Website")),
      Blog(link("Blog")),
      Mail(link("Mail")),
      Facebook(link("Facebook")),
      Twitter(link("Twitter")),
      Instagram(link("Instagram")),
      YouTube(link("YouTube")),
      Discord(link("Discord")) {}

void Buttons::BrindlecoveWebsiteButton() {
    open(BrindlecoveWebsite);
}
void Buttons::WebsiteButton() {
    open(Website);
}
void Buttons::BlogButton() {
    open(Blog);
}
void Buttons::MailButton() {
    open(Mail);
}
void Buttons::FacebookButton() {
    open(Facebook);
}
void Buttons::TwitterButton() {
    open(Twitter);
}
void Buttons::InstagramButton() {
    open(Instagram);
}
void Buttons::YouTubeButton() {
    open(YouTube);
}
void Buttons::DiscordButton() {
    open(Discord);
}

}  // namespace game
