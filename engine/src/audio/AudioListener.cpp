#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
// Enabled listeners in the order they were enabled; sources ask for the first
// on every gain update, so no scene walk.
std::vector<AudioListener*>& Enabled() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}
void Forget(AudioListener* listener) {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}
}  // namespace

AudioListener::~AudioListener() { Forget(this); }

AudioListener* AudioListener::current() { return Enabled().empty() ? nullptr : Enabled().front(); }

void AudioListener::OnEnabled() {
    Forget(this);
    Enabled().push_back(this);
}

void AudioListener::OnDisabled() {
    Forget(this);
}

}  // namespace Engine
