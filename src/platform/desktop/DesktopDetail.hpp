// Pieces of the desktop implementations that their tests (and tools) reach directly. Game code uses
// the interfaces in platform/ instead.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/AppInfo.hpp"
#include "platform/WebRequest.hpp"

struct ifaddrs;

namespace platform::detail {

// The two-letter (or three-letter) language code of a POSIX locale name; "en" for C/POSIX/empty,
// "" when the name does not start with a language code.
std::string LanguageCodeFromLocale(const std::string& locale);

// LocalAreaNetwork when an interface other than loopback is up and running with a routable IPv4 or
// IPv6 address (IPv6 link-local addresses do not count: they reach nothing beyond the cable).
NetworkReachability ReachabilityFromInterfaces(const ifaddrs* list);

// The first asset folder that exists beside an executable in `exeDir`: the installed one
// (../share/vexa-dorrin-dorrin/assets), assets, ../assets, ../../assets. "" when there is none.
std::string AssetDirBesideExecutable(const std::string& exeDir);

// The environment variable that overrides a deployment key: VDD_ + key upper-cased, anything other
// than a letter or digit turned into '_'.
std::string DeploymentEnvName(const std::string& key);

// Waits up to timeoutMs for socket activity on the transfers of a web requests object made by
// MakeCurlWebRequests (answers false at once for any other kind). For test loops and tools that
// have no frame loop; the game never waits.
bool WaitForWebActivity(IWebRequests& web, int timeoutMs);

// The remote configuration's reply: its four keys as text; none when it is not a JSON object holding
// only text values for them.
std::optional<std::map<std::string, std::string>> ReadRemoteConfig(const std::string& text);

}  // namespace platform::detail
