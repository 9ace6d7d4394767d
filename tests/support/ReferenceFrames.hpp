// Two fixed frames of the real game, drawn headless on the software renderer: the lobby after
// start-up, and a game in play with its box filled to near the danger line by fruits laid out from a
// fixed seed (placed, not dropped, so no physics decides where they end up). Every time step is a
// fixed 1/60 s, so the same build draws the same pixels each run.
//
// The runtime goes before the offscreen window (it holds sprites with textures of its renderer).
#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "content/SkinManager.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageLinks.hpp"
#include "support/Offscreen.hpp"
#include "support/TestServices.hpp"

namespace testbed {

enum class ReferenceScene { Lobby, FullBox };

class ReferenceFrame {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    ReferenceFrame(int width, int height) : screen(width, height) {
        rt->screen().width = width;
        rt->screen().height = height;
        rt->screen().safeWidth = static_cast<float>(width);
        rt->screen().safeHeight = static_cast<float>(height);
    }
    ~ReferenceFrame() { rt.reset(); }

    // Brings the scene about; false when start-up or the stage does not come up.
    bool Build(ReferenceScene scene) {
        StageLinks::Reset();
        // A first run would make up a random "Player" name for the status bar: give it a fixed one.
        services.prefs->SetString("QuillonLBUserInfo", R"({"UserName":"Player","CountryCode":""})");
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", rt->scene(), &error)) return false;
        GameManager::OnGameStart();
        for (int i = 0; i < 60 * 60 && !GameManager::Instance()->StartupFinished(); ++i) rt->Tick(kFrame);
        if (!GameManager::Instance()->StartupFinished()) return false;
        Run(90);
        if (scene == ReferenceScene::Lobby) return true;
        // The picture is of the stage: no passing notice (the first game's hint) over it.
        PopupGateway::Get().ShowNotice = nullptr;
        GameManager::Instance()->LoadStage();
        Run(120);
        auto* input = StageController_Input::Instance();
        auto* skins = SkinManager::Instance();
        if (!input || !input->m_boxTransform || !skins) return false;
        // Rows of fruits from the floor up to just under the danger line, sizes and turns at random.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> size(0, 4);
        std::uniform_real_distribution<float> turn(0, 360);
        for (float y = -3.6f; y < 3.6f;) {
            float x = -3.6f, rowHeight = 0;
            while (x < 3.6f) {
                ObjectStep* f = skins->Generate(static_cast<StepType>(size(random)));
                if (!f) return false;
                const float w = f->Width();
                f->transform().SetPosition(input->m_boxTransform->TransformPoint({x + w / 2, y + w / 2, 0}));
                f->transform().SetRotation(engine::Quaternion::AngleZ(turn(random)));
                x += w;
                rowHeight = std::max(rowHeight, w);
            }
            y += rowHeight;
        }
        // The held and next fruits come from the stage's own generator: the picture leaves the held
        // ones out and shows a fixed next one.
        if (auto* drop = StageController_Drop::Instance()) {
            if (drop->FirstObject()) drop->FirstObject()->gameObject().SetActive(false);
            if (drop->SecondObject()) drop->SecondObject()->gameObject().SetActive(false);
        }
        StageLinks::CallSetNext(SkinType::Fruit, StepType::Step_0002);
        Run(30);
        return true;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) rt->Tick(kFrame);
    }

    Services services;
    Offscreen screen;
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
};

}  // namespace testbed
