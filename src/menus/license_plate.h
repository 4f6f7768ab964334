#pragma once
// LicensePlate: the plate on a car. It reads the stored plate text and design once per car
// object (at creation and before the first frame): "BRNDLCV" until a text has been applied,
// "Player" for an empty text. The design whose Number is "LicensePlateDesign" (default 0)
// becomes the main texture of the plate's material, and the text is painted onto that
// picture (so it reads on the car in 3D); Text, when set, shows it too. A stored design no
// entry has leaves the material's picture as it was; without a design the plate is a light
// card with a dark rim.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/text.h"

namespace game {

struct LicensePlateDesigns {
    std::shared_ptr<eng::Texture> DesignImage;
    int Number = 0;
};
REFLECT_RECORD(LicensePlateDesigns, DesignImage, Number)

class LicensePlate final : public eng::Component {
  public:
    eng::Ref<eng::Text> Text;
    std::vector<LicensePlateDesigns> designs;
    eng::Color TextColor{0.08f, 0.1f, 0.16f, 1};

    /// Loaded from the store at creation and before the first frame (not a scene value).
    std::string PlateText;
    int PlateDesign = 0;
    int LicensePlateNameChanged = 0;

    /// The text the plate shows (after the first frame).
    const std::string& shownText() const { return shown_; }
    /// The plate's material (its renderer's own copy), or null without a renderer.
    eng::Material* plateMaterial() const { return PlateMat; }

    void onCreate() override;
    void onStart() override;

  private:
    void paint();
    static std::shared_ptr<eng::Texture> painted(const std::shared_ptr<eng::Texture>& design,
                                                 int w, int h, const std::string& text,
                                                 eng::Color TextColor);
    eng::Material* PlateMat = nullptr;
    std::string shown_;
};

}  // namespace game
