#pragma once

#include <optional>
#include <string_view>

namespace Korvel {

// The player's answer to "may we share anonymous usage data and show ads
// picked for you?". Until the player answers nothing leaves the device: the
// log client keeps its calls queued, and analytics, attribution and the
// session service get nothing. Refused, they get nothing at all and the ad
// network is asked for non-personalised ads.
enum class SharingChoice { Undecided, Allowed, Refused };

// The current answer for this process. Read from any thread (the analytics
// client's continuations run on its worker threads); set on the main thread.
class DataSharing {
public:
    static SharingChoice choice();
    static bool allowed() { return choice() == SharingChoice::Allowed; }
    static bool refused() { return choice() == SharingChoice::Refused; }
    static void Set(SharingChoice choice);

    // "allowed" / "refused" / "undecided" and back; "yes"/"no" are taken too.
    static std::string_view Name(SharingChoice choice);
    static std::optional<SharingChoice> FromName(std::string_view name);
};

}  // namespace Korvel
