/*
 * Keeps one process-wide sharing choice, Undecided until Set runs, and maps choices to and from
 * their text names.
 */
#include "sdk/server/DataSharing.h"

#include <atomic>

namespace Korvel {

namespace {
std::atomic<SharingChoice> s_choice{SharingChoice::Undecided};
}

SharingChoice DataSharing::choice() { return s_choice.load(std::memory_order_acquire); }

void DataSharing::Set(SharingChoice choice) { s_choice.store(choice, std::memory_order_release); }

std::string_view DataSharing::Name(SharingChoice choice) {
    switch (choice) {
        case SharingChoice::Allowed: return "allowed";
        case SharingChoice::Refused: return "refused";
        case SharingChoice::Undecided: return "undecided";
    }
    return "undecided";
}

// "yes" and "no" are read as aliases but never written: "yes" becomes Allowed, which Name turns
// into "allowed". Matching is case-sensitive, and other text gives nullopt, not Undecided.
std::optional<SharingChoice> DataSharing::FromName(std::string_view name) {
    if (name == "allowed" || name == "yes") return SharingChoice::Allowed;
    if (name == "refused" || name == "no") return SharingChoice::Refused;
    if (name == "undecided") return SharingChoice::Undecided;
    return std::nullopt;
}

}  // namespace Korvel
