#pragma once
// TweenSystem: the engine facility that runs tweens (tween.h); advanced in phase 6.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace eng {

class TweenSystem final : public EngineSystem {
  public:
    enum class Property { Scale, Position, Alpha, Value };
    struct Spec {
        Property property = Property::Scale;
        Vec3 to{0};
        float duration = 0;
        std::function<void(float)> setter;  // Property::Value
    };

    static TweenSystem* of(Engine& e) { return e.system<TweenSystem>(); }
    static TweenSystem* current();

    TweenHandle start(GameObject& object, Spec spec);
    void cancelAll(const GameObject& object);
    int count(const GameObject& object) const;
    size_t activeCount() const { return tweens_.size() + starting_.size(); }
    /// Running tweens that will end by themselves (endless repeats left out): 0 once every
    /// entrance and one-shot animation of the screen is over.
    size_t endingCount() const;

    int order() const override { return 0; }
    void animate(Engine& e) override;

  private:
    friend class TweenHandle;
    struct Item {
        uint64_t id = 0;
        Ref<GameObject> object;
        Spec spec;
        float delay = 0;
        Ease ease = Ease::Linear;
        int repeat = 1;
        RepeatMode mode = RepeatMode::Once;
        std::function<void()> onComplete;
        bool unscaled = false;
        bool hasFrom = false;
        bool begun = false;
        bool cancelled = false;
        Vec3 from{0};
        double elapsed = 0;
    };
    Item* find(uint64_t id);
    Vec3 read(const Item& t, GameObject& g) const;
    void apply(const Item& t, GameObject& g, Vec3 v) const;
    /// Advances one tween; true when it has ended.
    bool advance(Item& t, float dt);

    std::vector<std::unique_ptr<Item>> tweens_;
    std::vector<std::unique_ptr<Item>> starting_;  // started during animate()
    uint64_t nextId_ = 1;
    bool animating_ = false;
};

}  // namespace eng
