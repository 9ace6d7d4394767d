// A scratch asset folder that shows the game's real assets (art, tables, the interface templates) and
// takes test files beside them, and a scene holding the interface tree with the managers it needs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/UIManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace uiframework {

namespace fs = std::filesystem;

// The real asset folder, each entry linked into a scratch root; "ui" and "ui/popup" are real folders
// whose files are links, so tests may add templates of their own.
class ScratchAssets {
public:
    ScratchAssets() : m_previous(engine::Assets::Root()) {
        std::string pattern = (fs::temp_directory_path() / "vdd-uifw-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        const fs::path real = testbed::Services::AssetDir();
        for (auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "ui")
                fs::create_directory_symlink(e.path(), m_root / e.path().filename());
        fs::create_directories(m_root / "ui/popup");
        for (auto& e : fs::recursive_directory_iterator(real / "ui"))
            if (e.is_regular_file()) fs::create_symlink(e.path(), m_root / fs::relative(e.path(), real));
        engine::Assets::SetRoot(m_root.string());
        engine::TemplateLibrary::Get().ClearCache();
    }
    ~ScratchAssets() {
        engine::Assets::SetRoot(m_previous);
        engine::TemplateLibrary::Get().ClearCache();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    ScratchAssets(const ScratchAssets&) = delete;
    ScratchAssets& operator=(const ScratchAssets&) = delete;

    // Only into folders of the scratch root itself (ui/popup/, or new ones): the linked folders are
    // the real assets.
    void Write(const std::string& relative, const std::string& content) const {
        const fs::path full = m_root / relative;
        fs::create_directories(full.parent_path());
        fs::remove(full);
        std::ofstream(full, std::ios::binary | std::ios::trunc) << content;
        engine::TemplateLibrary::Get().ClearCache();
    }

private:
    std::string m_previous;
    fs::path m_root;
};

// The interface as the start scene holds it: the "UI" template, UIManager with its settings, and the
// content managers the texts need.
inline const char* kInterfaceScene = R"({ "objects": [
  { "template": "ui/UIRoot.json" },
  { "name": "UIManager", "components": [ { "type": "UIManager",
      "m_uis": [ "UI/Canvas/SafeArea/UIArea/UILoading#UILoading",
                 "UI/Canvas/SafeArea/UIArea/UILobbyPageController#UILobbyPageController",
                 "UI/Canvas/SafeArea/UIArea/UIInGame#UIInGame",
                 "UI/Canvas/SafeArea/UIArea/UIGameEnd#UIGameEnd",
                 "UI/Canvas/SafeArea/UIArea/UIPopupManager#UIPopupManager" ],
      "m_bannerArea": "UI/Canvas/SafeArea/UIArea#BannerArea",
      "m_safeArea": "UI/Canvas#SafeArea",
      "m_uiCanvas": "UI/Canvas#Canvas",
      "m_uiEffectParent": "UI/Canvas/SafeArea/UIArea/UIEffectParent" } ] },
  { "name": "GameManager", "components": [ { "type": "DataManager", "m_tables": [
      { "type": "TableLanguage", "path": "tables/TableLanguage.json" } ] } ] },
  { "name": "Content", "components": [ { "type": "LocalizeManager" },
    { "type": "TextFontManager", "fontList": [
      { "language": "ENG", "font": "DejaVu Sans", "material": [
          { "name": "Plain", "style": "Plain" }, { "name": "Outlined", "style": "Outlined" },
          { "name": "Shadowed", "style": "Shadowed" } ] },
      { "language": "KOR", "font": "NanumGothic", "material": [
          { "name": "Plain", "style": "Plain" }, { "name": "Outlined", "style": "Outlined" },
          { "name": "Shadowed", "style": "Shadowed" } ] },
      { "language": "JP", "font": "IPAGothic", "material": [
          { "name": "Plain", "style": "Plain" }, { "name": "Outlined", "style": "Outlined" },
          { "name": "Shadowed", "style": "Shadowed" } ] } ] } ] }
] })";

// Loads the interface scene into `rt` and runs start-up's part of it: tables, language, UIManager.Init.
inline bool LoadInterfaceScene(engine::Runtime& rt, const ScratchAssets& assets,
                               std::string* error = nullptr) {
    assets.Write("uitest/scene.json", kInterfaceScene);
    if (!engine::TemplateLibrary::Get().LoadScene("uitest/scene.json", rt.scene(), error)) return false;
    return true;
}

}  // namespace uiframework
