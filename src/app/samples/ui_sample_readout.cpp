/*
 * Turns each control's report into one line of text and hands it to show, which logs it and puts
 * it in the label. The handlers are registered by name through reflection.
 */
#include "app/samples/ui_sample_readout.h"

#include <spdlog/fmt/fmt.h>

#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace app {

REFLECT_FIELDS(UiSampleReadout, label)
REFLECT_METHODS(UiSampleReadout, Clicked, SliderMoved, Typed, Held)

void UiSampleReadout::show(const std::string& line) {
    eng::log::info("UiSample: {}", line);
    // The line has been logged by now, so a missing label loses only the display.
    if (eng::Text* t = label.get()) t->text = line;
}

void UiSampleReadout::Clicked(std::string what) {
    show("Clicked " + what);
}
void UiSampleReadout::SliderMoved(float value) {
    show(fmt::format("Volume {:.2f}", value));
}
void UiSampleReadout::Typed(std::string text) {
    show("Name: " + text);
}
void UiSampleReadout::Held(bool down) {
    show(down ? "Pad held" : "Pad released");
}

}  // namespace app
