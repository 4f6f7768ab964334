#pragma once
// UiSampleReadout: the status line of the UiSample scene; the sample's controls report
// to it (clicks, the slider's value, typed text, the hold pad) so they can be tried.
#include <string>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace app {

class UiSampleReadout final : public eng::Component {
  public:
    eng::Ref<eng::Text> label;

    void Clicked(std::string what);
    void SliderMoved(float value);
    void Typed(std::string text);
    void Held(bool down);

  private:
    void show(const std::string& line);
};

}  // namespace app
