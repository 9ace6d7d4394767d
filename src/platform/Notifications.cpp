#include "platform/Notifications.hpp"

#include <algorithm>
#include <cctype>

namespace platform {

DesktopNotificationStyle StyleForChannel(const NotificationChannel& channel) {
    DesktopNotificationStyle style;
    // Critical notifications never expire on the desktop: too loud for a reminder, so only the top
    // of the scale asks for it.
    style.urgency = channel.importance >= 5 ? 2 : channel.importance >= 3 ? 1 : 0;
    std::string name;
    for (char c : channel.name.empty() ? channel.id : channel.name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '_' || c == '-') name += static_cast<char>(std::tolower(u));
    }
    style.category = "x-vexa-dorrin-dorrin." + (name.empty() ? std::string("reminder") : name);
    return style;
}

void FakeNotifications::RegisterChannel(const NotificationChannel& channel) {
    std::erase_if(channels, [&](const NotificationChannel& c) { return c.id == channel.id; });
    channels.push_back(channel);
}

}  // namespace platform
