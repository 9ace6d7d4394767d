// Application facts from the build, the locale from the environment, reachability from the
// network interfaces.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "BuildInfo.hpp"
#include "platform/AppInfo.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace platform {

namespace detail {

// "ko_KR.UTF-8" is cut at the first separator to "ko", and "C.UTF-8" to "C", which gives "en".
// With no separator the whole name is tested, so "zh-Hant" is too long and gives "".
std::string LanguageCodeFromLocale(const std::string& locale) {
    // language[_territory][.codeset][@modifier]
    if (locale.empty()) return "en";  // no locale at all means the C locale
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "C" || language == "POSIX") return "en";
    if (language.size() < 2 || language.size() > 3) return "";
    for (char& c : language) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return language;
}

// The list has one entry per address, so an interface can appear several times; the first entry
// that qualifies settles the answer.
NetworkReachability ReachabilityFromInterfaces(const ifaddrs* list) {
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // Interfaces without an address carry a null pointer here, which the family checks below
        // would dereference.
        if (i->ifa_addr == nullptr) continue;
        const unsigned flags = i->ifa_flags;
        if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        if (i->ifa_addr->sa_family == AF_INET) return NetworkReachability::ReachableViaLocalAreaNetwork;
        if (i->ifa_addr->sa_family == AF_INET6) {
            // The cast is valid only because the family was just found to be AF_INET6.
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            if (!IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr))
                return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    }
    return NetworkReachability::NotReachable;
}

}  // namespace detail

// Unknown means the locale held no usable code; Other means a code was found but is not one of the
// three named here, as with "fr_FR".
SystemLanguage LanguageFromLocale(const std::string& locale) {
    std::string code = detail::LanguageCodeFromLocale(locale);
    if (code.empty()) return SystemLanguage::Unknown;
    if (code == "en") return SystemLanguage::English;
    if (code == "ko") return SystemLanguage::Korean;
    if (code == "ja") return SystemLanguage::Japanese;
    return SystemLanguage::Other;
}

namespace {

// The locale that decides message language, in POSIX order of precedence.
std::string MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so LC_ALL="" lets LC_MESSAGES or LANG decide.
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}

class DesktopAppInfo final : public IAppInfo {
public:
    explicit DesktopAppInfo(std::string installerName)
        : m_installerName(std::move(installerName)), m_locale(MessagesLocale()) {}

    std::string Version() const override { return buildinfo::kVersion; }
    std::string ProductName() const override { return buildinfo::kProductName; }
    std::string Platform() const override { return "Linux"; }
    std::string InstallerName() const override { return m_installerName; }

    // Asks the system on each call, so the answer follows interfaces that come and go. It shows
    // that an address is configured, not that a server can be reached.
    NetworkReachability Reachability() const override {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
        NetworkReachability result = detail::ReachabilityFromInterfaces(list);
        // The list belongs to the caller of getifaddrs; the result is a plain enum value and keeps
        // no pointer into it.
        freeifaddrs(list);
        return result;
    }

    SystemLanguage Language() const override { return LanguageFromLocale(m_locale); }
    std::string LanguageCode() const override { return detail::LanguageCodeFromLocale(m_locale); }

private:
    std::string m_installerName;
    std::string m_locale;  // read once: the game picks its language at start
};

}  // namespace

std::unique_ptr<IAppInfo> MakeDesktopAppInfo(std::string installerName) {
    return std::make_unique<DesktopAppInfo>(std::move(installerName));
}

}  // namespace platform
