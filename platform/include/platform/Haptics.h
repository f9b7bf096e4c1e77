#pragma once

#include <string>
#include <vector>

namespace Platform {

// The haptics package as the game sees it: one global switch that lets
// vibrations through or silences them all.
class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void SetHapticsActive(bool active) = 0;
    virtual bool hapticsActive() const = 0;
};

// Stand-in for the haptics package. There is no motor to drive here, so it
// keeps the switch and records every change, in memory and as one JSON line
// in the data folder's "platform/haptics.jsonl":
//   {"time_ms": ..., "kind": "active", "active": false}
// Vibrations are let through until told otherwise. Main thread.
class Haptics : public IHaptics {
public:
    static constexpr const char* RECORDS_FILE = "platform/haptics.jsonl";

    // The one the game talks to.
    static Haptics& instance();

    void SetHapticsActive(bool active) override;
    bool hapticsActive() const override { return _active; }

    // Every state it was told, in order (repeats included).
    const std::vector<bool>& history() const { return _history; }
    static std::string recordsFilePath();

    // Forgets the switch and the history (not the file).
    static void ResetForTests();

private:
    bool _active = true;
    std::vector<bool> _history;
};

}  // namespace Platform
