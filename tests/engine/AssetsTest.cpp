// The asset folder given as a relative path: it is resolved once, when it is set.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Assets.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Assets, ARelativeRootIsResolvedOnceAgainstTheWorkingDirectory) {
    const std::string previousRoot = engine::Assets::Root();
    const fs::path previousCwd = fs::current_path();
    const fs::path scratch = fs::temp_directory_path() / ("vdd-assets-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "assets/art/Atlas/Demo");
    std::ofstream(scratch / "assets/art/Atlas/Demo/dot.svg") << "<svg/>";
    fs::create_directories(scratch / "elsewhere");

    fs::current_path(scratch);
    engine::Assets::SetRoot("assets/");
    const std::string folder = engine::Assets::Path("art/Atlas/Demo");
    const std::string file = folder + "/dot.svg";
    EXPECT_EQ(folder, (fs::current_path() / "assets/art/Atlas/Demo").string());
    // A reader that hands a path it was given back to the loader (an atlas folder, then its sprite).
    EXPECT_EQ(engine::Assets::Path(file), file);
    EXPECT_EQ(engine::Assets::ReadText(file), "<svg/>");
    // Moving on later does not move the assets.
    fs::current_path(scratch / "elsewhere");
    EXPECT_EQ(engine::Assets::ReadText("art/Atlas/Demo/dot.svg"), "<svg/>");

    fs::current_path(previousCwd);
    engine::Assets::SetRoot(previousRoot);
    fs::remove_all(scratch);
}

}  // namespace
