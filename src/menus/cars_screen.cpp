/*
 * Animates the buttons when the screen is enabled and swaps two panels when a car is picked.
 * CarInfo fills the information panel before activating it, so it appears with the new car's
 * content.
 */
#include "menus/cars_screen.h"

#include "platform/core/log.h"

namespace game {

REFLECT_FIELDS(CarsScreen, CarInfoScreen, AllCarsScreen, CarImage, InformationText,
               DescriptionText, NameText, buttons, CarInfobuttons, CarsDatas)
REFLECT_METHODS(CarsScreen, CarInfo)

void CarsScreen::onEnable() {
    for (auto& b : buttons)
        if (b) b->Animate();
}

void CarsScreen::CarInfo(int CarNumber) {
    // Valid numbers are 0 to size - 1; with any other, both panels stay as they are.
    if (CarNumber < 0 || CarNumber >= int(CarsDatas.size())) {
        eng::log::warn("CarsScreen: no car data {}", CarNumber);
        return;
    }
    const CarData& data = CarsDatas[size_t(CarNumber)];
    if (CarImage) CarImage->sprite = data.Image;
    if (InformationText) InformationText->text = data.Information;
    if (DescriptionText) DescriptionText->text = data.Description;
    if (NameText) NameText->text = data.Name;
    for (auto& b : CarInfobuttons)
        if (b) b->Animate();
    if (AllCarsScreen) AllCarsScreen->setActive(false);
    if (CarInfoScreen) CarInfoScreen->setActive(true);
}

}  // namespace game
