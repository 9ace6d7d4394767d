// Effect_ItemBurst: the hammer of the Burst item, smashing one fruit.
//
// Generate([fruit, width]) loads the hammer atlas, shows its first frame on every renderer of
// m_burstImages and moves the effect onto the fruit; Play starts the hammer's clip. The clip's events
// do the work, through m_receiver:
//   "Shake"  shakes the camera rig (ShakeManager, 0.3 for 0.1 s);
//   "Burst"  a heavy haptic pulse (when the player's haptics option is on), a Pop of the fruit's width
//            at the fruit (at the hammer once the fruit is gone), then the fruit is taken off the stage
//            (StageLinks::CallRemoveFruit: out of the drop list, then destroyed);
//   "End"    returns the effect;
//   other    names a frame of the atlas to show on m_burstImages.
// The receiver is subscribed once, when the copy is made, so a reused hammer never reacts twice.
// Clear takes the frames off the renderers and unloads the atlas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Animation.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "stage/Effect.hpp"

class Effect_ItemBurst : public Effect {
public:
    static constexpr const char* kAtlasName = "ItemBurstAtlas";
    static constexpr const char* kClipName = "ItemBurst";

    engine::Ref<engine::Animation> m_animator;
    engine::Ref<engine::AnimatorReceiver> m_receiver;
    std::vector<engine::Ref<engine::SpriteRenderer>> m_burstImages;

    // Run-time state.
    engine::Ref<engine::GameObject> m_target;
    float m_targetWidth = 0;  // 0: unknown, the pop is drawn at its own size
    std::shared_ptr<engine::SpriteAtlas> m_useAtlas;

    void Initialize() override;
    // parameters: [0] the fruit (engine::GameObject*), [1] its width (float, optional).
    void Generate(const Parameters& parameters) override;
    void Play(const Parameters& parameters = {}) override;
    void Clear() override;
    void Receive(const std::string& name);

    void OnDestroy() override;

private:
    void ShowFrame(const std::string& spriteName);
};
