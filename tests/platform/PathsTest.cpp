/*
 * Pins down how ResolveAppPaths picks each folder: an explicit override first, then the
 * environment variable, then a default under the home folder or, for assets, beside the program or
 * in the source tree. The fixture points HOME at a scratch folder and clears the other variables;
 * a test lays a second ScopedEnv over that for its own values. AssetDirBesideExecutable is also
 * tested directly on made-up folder trees. EnsureWritableDirectory, which does touch the disk, is
 * checked apart from the resolver.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BuildInfo.hpp"
#include "platform/Paths.hpp"
#include "platform/TestSupport.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class PlatformPaths : public ::testing::Test {
protected:
    // Must stay declared before m_env: members are initialised in declaration order, and m_env
    // takes HOME from this path.
    TempDir m_home;
    // Every variable the resolver reads, cleared so the machine running the tests does not leak in.
    ScopedEnv m_env{{"HOME", m_home.Path().string()}, {"XDG_DATA_HOME", std::nullopt},
                    {"XDG_STATE_HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt},
                    {"XDG_CACHE_HOME", std::nullopt}, {"VDD_ASSET_DIR", std::nullopt}};

    std::string Home(const std::string& below) const { return (m_home.Path() / below).string(); }
};

TEST_F(PlatformPaths, DefaultsLiveUnderHome) {
    AppPaths paths = ResolveAppPaths({});
    EXPECT_EQ(paths.data, Home(".local/share/vexa-dorrin-dorrin"));
    EXPECT_EQ(paths.state, Home(".local/state/vexa-dorrin-dorrin"));
    EXPECT_EQ(paths.config, Home(".config/vexa-dorrin-dorrin"));
    EXPECT_EQ(paths.cache, Home(".cache/vexa-dorrin-dorrin"));
    EXPECT_FALSE(std::filesystem::exists(paths.data)) << "resolving creates nothing";
}

TEST_F(PlatformPaths, AbsoluteXdgValuesWinAndRelativeOnesAreIgnored) {
    // The relative value counts as unset, so state goes back to its default under home. The
    // trailing slash on the config value must not give a doubled slash in the result.
    ScopedEnv env{{"XDG_DATA_HOME", "/srv/data"},
                  {"XDG_STATE_HOME", "relative/state"},
                  {"XDG_CONFIG_HOME", "/etc/xdg-user/"},
                  {"XDG_CACHE_HOME", ""}};
    AppPaths paths = ResolveAppPaths({});
    EXPECT_EQ(paths.data, "/srv/data/vexa-dorrin-dorrin");
    EXPECT_EQ(paths.state, Home(".local/state/vexa-dorrin-dorrin"));
    EXPECT_EQ(paths.config, "/etc/xdg-user/vexa-dorrin-dorrin");
    EXPECT_EQ(paths.cache, Home(".cache/vexa-dorrin-dorrin"));
}

TEST_F(PlatformPaths, OverridesWinOverEverything) {
    ScopedEnv env{{"XDG_DATA_HOME", "/srv/data"}, {"VDD_ASSET_DIR", "/from/env"}};
    PathOverrides overrides{"/o/data", "/o/state", "/o/config", "/o/cache", "/o/assets"};
    AppPaths paths = ResolveAppPaths(overrides);
    EXPECT_EQ(paths.data, "/o/data");
    EXPECT_EQ(paths.state, "/o/state");
    EXPECT_EQ(paths.config, "/o/config");
    EXPECT_EQ(paths.cache, "/o/cache");
    EXPECT_EQ(paths.assets, "/o/assets");

    // Each field is decided on its own. With only data overridden, state falls back to home, while
    // assets come from VDD_ASSET_DIR, which is still set here and lost to the override above.
    PathOverrides onlyData{"/o/data", "", "", "", ""};
    paths = ResolveAppPaths(onlyData);
    EXPECT_EQ(paths.data, "/o/data");
    EXPECT_EQ(paths.state, Home(".local/state/vexa-dorrin-dorrin"));
    EXPECT_EQ(paths.assets, "/from/env");
}

// Runs the test from another working directory and goes back afterwards.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& dir)
        : m_previous(std::filesystem::current_path()) {
        // The initialiser list has already stored the old folder at this point. If the change
        // throws, the object was never built, so its destructor does not run and the working
        // directory is as before.
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

TEST_F(PlatformPaths, ARelativeAssetFolderIsResolvedOnceAgainstTheWorkingDirectory) {
    TempDir cwd;
    // Declared after cwd so that it is destroyed first: the process leaves the scratch folder
    // before that folder is removed.
    ScopedWorkingDirectory in(cwd.Path());
    // Asked of the process instead of taken from cwd, because the system reports the folder with
    // symbolic links resolved and the expected texts must match that form.
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        std::string fromCommandLine, fromEnvironment, expected;
    };
    // No folder named "game" is ever created, so "./game/../assets/" can only become "assets" if
    // normalising works on the text of the path and does not need the folders to exist. The
    // absolute row must come out unchanged.
    const Case cases[] = {
        {"assets", "", here + "/assets"},
        {"./game/../assets/", "", here + "/assets"},
        {"", "data/assets", here + "/data/assets"},
        {"/opt/vdd/assets", "", "/opt/vdd/assets"},
    };
    for (const Case& c : cases) {
        // An environment left blank in the row means unset, not set to an empty text.
        ScopedEnv env{{"VDD_ASSET_DIR", c.fromEnvironment.empty()
                                            ? std::nullopt
                                            : std::optional<std::string>(c.fromEnvironment)}};
        PathOverrides overrides;
        overrides.assets = c.fromCommandLine;
        const AppPaths paths = ResolveAppPaths(overrides);
        EXPECT_EQ(paths.assets, c.expected) << c.fromCommandLine << c.fromEnvironment;
        // Resolving what came out again changes nothing: no folder is put in front twice.
        overrides.assets = paths.assets;
        EXPECT_EQ(ResolveAppPaths(overrides).assets, c.expected);
    }
}

TEST_F(PlatformPaths, AssetsFallBackToTheSourceTreeWhenNothingIsBesideTheProgram) {
    // Whether an asset folder lies near the test program depends on the build tree, so the
    // expectation is worked out from the running program's own folder. The source tree's folder is
    // expected only if that search finds nothing.
    std::string beside = detail::AssetDirBesideExecutable(
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    AppPaths paths = ResolveAppPaths({});
    EXPECT_EQ(paths.assets, beside.empty() ? std::string(buildinfo::kSourceAssetDir) : beside);
}

// Seen from a/b/bin, the order is ../share/vexa-dorrin-dorrin/assets, then assets in bin itself,
// in a/b and in a. Each of the first rows drops the winner of the row before, so every candidate
// gets its turn to be nearest. The search ends two folders above bin: an assets folder in the
// root, three above, is not found.
TEST_F(PlatformPaths, AssetsBesideTheProgramNearestFirst) {
    struct Case {
        std::vector<std::string> existing;  // asset folders present, relative to the scratch root
        std::string expected;               // relative to the scratch root, "" for none
    };
    // The program lives in root/a/b/bin.
    const Case cases[] = {
        {{"a/b/share/vexa-dorrin-dorrin/assets", "a/b/bin/assets", "a/b/assets"},
         "a/b/share/vexa-dorrin-dorrin/assets"},
        {{"a/b/bin/assets", "a/b/assets", "a/assets"}, "a/b/bin/assets"},
        {{"a/b/assets", "a/assets"}, "a/b/assets"},
        {{"a/assets"}, "a/assets"},
        {{"assets"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // A new root for each row, so that folders made for one row cannot be found by the next.
        TempDir root;
        std::filesystem::create_directories(root.Path() / "a/b/bin");
        for (const auto& dir : c.existing) std::filesystem::create_directories(root.Path() / dir);
        std::string found = detail::AssetDirBesideExecutable(root / "a/b/bin");
        EXPECT_EQ(found, c.expected.empty() ? "" : root / c.expected) << c.expected;
    }
    TempDir root;
    testing::WriteFile(root / "bin/assets", "a file, not a folder");
    EXPECT_EQ(detail::AssetDirBesideExecutable(root / "bin"), "");
}

TEST_F(PlatformPaths, HomeFromThePasswordDatabaseWhenTheVariableIsUnusable) {
    // A relative HOME cannot serve as a base. The fallback is the home of whoever runs the tests,
    // which is not known here, so only an absolute path and the last folder name are checked.
    // Resolving creates nothing, so that real home is left alone.
    ScopedEnv env{{"HOME", "not/absolute"}};
    AppPaths paths = ResolveAppPaths({});
    EXPECT_TRUE(std::filesystem::path(paths.data).is_absolute()) << paths.data;
    EXPECT_EQ(std::filesystem::path(paths.data).filename(), "vexa-dorrin-dorrin");
}

TEST(PlatformEnsureWritableDirectory, CreatesNestedFoldersAndRefusesUnusableOnes) {
    TempDir dir;
    testing::WriteFile(dir / "file", "x");
    struct Case {
        std::string path;
        bool ok;
    };
    // A missing path is created with its parents and an existing folder is accepted. A regular
    // file is refused, both as the folder itself and as a parent of it.
    const Case cases[] = {
        {dir / "new/nested/folder", true},
        {dir.Path().string(), true},
        {dir / "file", false},
        {dir / "file/below", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Captured afresh for each row, so the count below belongs to one call: exactly one error
        // line for a refusal and none for a success.
        testing::LogCapture log;
        EXPECT_EQ(EnsureWritableDirectory(c.path), c.ok) << c.path;
        EXPECT_EQ(log.CountAtLeast(spdlog::level::err), c.ok ? 0u : 1u) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new/nested/folder"));
}

TEST(PlatformEnsureWritableDirectory, RefusesAReadOnlyFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    TempDir dir;
    std::filesystem::create_directories(dir / "ro");
    // Mode 0500 lets the owner list and enter the folder but create nothing in it. The folder
    // already exists, so the first check passes only if writing is really tried or tested; the
    // second fails when the subfolder is made.
    std::filesystem::permissions(dir / "ro",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(EnsureWritableDirectory(dir / "ro"));
    EXPECT_FALSE(EnsureWritableDirectory(dir / "ro/below"));
}

}  // namespace
}  // namespace platform
