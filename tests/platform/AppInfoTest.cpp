/*
 * Checks how the app's facts are worked out: the language from POSIX locale names and locale
 * variables, the build facts, and network reachability from a list of interfaces. Most tests walk
 * a table of cases and print the case's input or name when one fails. Locale variables are set
 * through ScopedEnv before the app info object is made. Reachability is judged on a hand-built
 * ifaddrs chain, so the result does not depend on the network of the machine that runs the test.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <string>
#include <vector>

#include "BuildInfo.hpp"
#include "platform/AppInfo.hpp"
#include "platform/TestSupport.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace platform {
namespace {

TEST(PlatformAppInfo, LanguageAndCodeFromLocaleNames) {
    struct Case {
        const char* locale;
        SystemLanguage language;
        const char* code;
    };
    // The code is what stands before the first '_', '.' or '@', in lower case: "EN_us" gives "en"
    // and "de@euro" gives "de". Two and three letters pass, while one letter, seven letters or
    // digits give Unknown with an empty code. The empty name, "C" and "POSIX" count as English,
    // not as Unknown.
    const Case cases[] = {
        {"ko_KR.UTF-8", SystemLanguage::Korean, "ko"},
        {"ko", SystemLanguage::Korean, "ko"},
        {"ja_JP.eucJP", SystemLanguage::Japanese, "ja"},
        {"en_GB.UTF-8@euro", SystemLanguage::English, "en"},
        {"EN_us", SystemLanguage::English, "en"},
        {"C", SystemLanguage::English, "en"},
        {"C.UTF-8", SystemLanguage::English, "en"},
        {"POSIX", SystemLanguage::English, "en"},
        {"", SystemLanguage::English, "en"},
        {"fr_FR.UTF-8", SystemLanguage::Other, "fr"},
        {"de@euro", SystemLanguage::Other, "de"},
        {"fil_PH", SystemLanguage::Other, "fil"},
        {"_KR", SystemLanguage::Unknown, ""},
        {"x_KR", SystemLanguage::Unknown, ""},
        {"12_34", SystemLanguage::Unknown, ""},
        {"english", SystemLanguage::Unknown, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << '"' << c.locale << '"';
        EXPECT_EQ(detail::LanguageCodeFromLocale(c.locale), c.code) << '"' << c.locale << '"';
    }
}

TEST(PlatformAppInfo, LocaleVariablesInPosixPrecedence) {
    struct Case {
        std::optional<std::string> lcAll, lcMessages, lang;
        SystemLanguage language;
    };
    // An empty variable counts as unset: in the second row the empty LC_ALL is passed over and
    // LC_MESSAGES gives Japanese. With nothing set the answer is English, as for the "C" locale.
    const Case cases[] = {
        {"ko_KR.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8", SystemLanguage::Korean},
        {"", "ja_JP.UTF-8", "ko_KR.UTF-8", SystemLanguage::Japanese},
        {std::nullopt, std::nullopt, "ko_KR.UTF-8", SystemLanguage::Korean},
        {std::nullopt, "", "fr_FR", SystemLanguage::Other},
        {std::nullopt, std::nullopt, std::nullopt, SystemLanguage::English},
    };
    for (const auto& c : cases) {
        // All three variables are given in every row, because one inherited from the shell could
        // otherwise outrank the row's own value.
        testing::ScopedEnv env{{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
        auto info = MakeDesktopAppInfo("");
        EXPECT_EQ(info->Language(), c.language)
            << c.lcAll.value_or("(unset)") << " / " << c.lcMessages.value_or("(unset)") << " / "
            << c.lang.value_or("(unset)");
    }
}

TEST(PlatformAppInfo, BuildFactsAndInstaller) {
    // LC_ALL alone is enough here, since it outranks the other two variables.
    testing::ScopedEnv env{{"LC_ALL", "ja_JP.UTF-8"}};
    auto info = MakeDesktopAppInfo("flathub");
    EXPECT_EQ(info->Version(), buildinfo::kVersion);
    EXPECT_EQ(info->ProductName(), "Vexa Dorrin Dorrin");
    EXPECT_EQ(info->Platform(), "Linux");
    EXPECT_EQ(info->InstallerName(), "flathub");
    EXPECT_EQ(info->LanguageCode(), "ja");
}

// A hand-built interface list, as getifaddrs would answer it. Copyable: the links between entries
// and addresses are made when the list is asked for.
class Interfaces {
public:
    Interfaces& Add(const char* name, unsigned flags, const char* address) {
        // Growing the vector can move the earlier slots, so no pointer into a slot is stored here;
        // List makes them later.
        auto& slot = m_slots.emplace_back();
        // ifa_name is a plain char*, so the const is cast away. Only the pointer is kept: the name
        // must outlive the list, as string literals do, and must not be written through.
        slot.entry.ifa_name = const_cast<char*>(name);
        slot.entry.ifa_flags = flags;
        if (address == nullptr) {
            slot.family = AF_UNSPEC;
        } else if (inet_pton(AF_INET, address, &slot.v4.sin_addr) == 1) {
            slot.family = slot.v4.sin_family = AF_INET;
        } else if (inet_pton(AF_INET6, address, &slot.v6.sin6_addr) == 1) {
            slot.family = slot.v6.sin6_family = AF_INET6;
        } else {
            // Text that parses as neither IPv4 nor IPv6 ends up here; the table uses "link" for
            // it.
            slot.family = slot.link.sa_family = AF_PACKET;
        }
        // In the table the chain runs on a temporary, and the returned reference is copied into
        // the Case before that temporary dies.
        return *this;
    }

    // Rebuilds every link on each call, so a copied list does not point into the slots of its
    // source. The result holds until the next Add or the end of this object.
    const ifaddrs* List() {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot& slot = m_slots[i];
            // With two slots, the first points to the second and the second gets null, which ends
            // the chain.
            slot.entry.ifa_next = i + 1 < m_slots.size() ? &m_slots[i + 1].entry : nullptr;
            switch (slot.family) {
                case AF_INET:
                    slot.entry.ifa_addr = reinterpret_cast<sockaddr*>(&slot.v4);
                    break;
                case AF_INET6:
                    slot.entry.ifa_addr = reinterpret_cast<sockaddr*>(&slot.v6);
                    break;
                case AF_PACKET:
                    slot.entry.ifa_addr = &slot.link;
                    break;
                default:
                    slot.entry.ifa_addr = nullptr;
            }
        }
        return m_slots.empty() ? nullptr : &m_slots.front().entry;
    }

private:
    // Holds all three address forms side by side; family tells which one List should point to, and
    // AF_UNSPEC means none.
    struct Slot {
        ifaddrs entry{};
        int family = AF_UNSPEC;
        sockaddr_in v4{};
        sockaddr_in6 v6{};
        sockaddr link{};
    };
    std::vector<Slot> m_slots;
};

TEST(PlatformAppInfo, ReachabilityNeedsARoutableAddressOnALiveInterface) {
    constexpr unsigned kLive = IFF_UP | IFF_RUNNING;
    const auto kNot = NetworkReachability::NotReachable;
    const auto kLan = NetworkReachability::ReachableViaLocalAreaNetwork;
    struct Case {
        const char* name;
        Interfaces interfaces;
        NetworkReachability expected;
    };
    // Not const, because List writes the links into the slots. In the last row the entry with a
    // null address has to be passed over so that wlan0 further down the chain is still found.
    Case cases[] = {
        {"no interfaces", Interfaces(), kNot},
        {"loopback only",
         Interfaces().Add("lo", kLive | IFF_LOOPBACK, "127.0.0.1").Add("lo", kLive | IFF_LOOPBACK, "::1"),
         kNot},
        {"ethernet with IPv4",
         Interfaces().Add("lo", kLive | IFF_LOOPBACK, "127.0.0.1").Add("eth0", kLive, "192.168.1.20"), kLan},
        {"ethernet with global IPv6", Interfaces().Add("eth0", kLive, "2001:db8::5"), kLan},
        {"ethernet with link-local IPv6 only", Interfaces().Add("eth0", kLive, "fe80::1"), kNot},
        {"interface down", Interfaces().Add("eth0", 0, "192.168.1.20"), kNot},
        {"up without carrier", Interfaces().Add("eth0", IFF_UP, "192.168.1.20"), kNot},
        {"link layer entry only", Interfaces().Add("eth0", kLive, "link"), kNot},
        {"entry without address", Interfaces().Add("tun0", kLive, nullptr).Add("wlan0", kLive, "10.0.0.2"),
         kLan},
    };
    for (auto& c : cases)
        EXPECT_EQ(detail::ReachabilityFromInterfaces(c.interfaces.List()), c.expected) << c.name;
}

}  // namespace
}  // namespace platform
