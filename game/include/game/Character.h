#pragma once

#include <cstdint>
#include <optional>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/audio/AudioSource.h"
#include "framework/core/MonoCached.h"
#include "game/CharacterConfig.h"
#include "game/CharacterType.h"
#include "game/PerformerPanel.h"
#include "skeleton/SkeletonUiView.h"
#include "tween/Handle.h"

// One performer on the stage: empty (default skin, silent) until a sound is
// dropped on it; then it wears the sound's skin and, driven by the conductor's
// beat, starts one clip of the sound per beat after the sound's delay. It keeps
// its own mute and solo flags; its panel and the conductor ask it for them.
class Character : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(Character)

public:
    static constexpr float DIP_DEPTH = 0.25f;       // world units
    static constexpr float DIP_SECONDS = 0.1f;      // each way
    static constexpr float EMPTY_OUT_Y = -300.0f;   // body's local height
    static constexpr float EMPTY_OUT_SECONDS = 0.2f;  // each way

    // Back to the empty performer.
    void OnDefault();
    // Takes the current mode's sound of that kind. A kind the mode lacks leaves
    // the performer empty.
    void OnEquip(CharacterType characterType);
    // Drops the sound, with the empty-out animation.
    void OnUnequip();
    // An empty performer returns to default; one with a sound keeps everything.
    void OnDeselect();
    void OnSelect();
    void OnMute(bool isMute);
    // Hover highlight; at most one performer is hovered at a time.
    void OnHover(bool isHover);
    // On every beat: starts the next clip when holding a sound. `beatSample`
    // is the beat's output sample (AudioSystem's, before the latency).
    void PlayBeat(int64_t beatSample);
    // Schedules the next clip on `beatSample` plus the sound's delay: the clip
    // starts on exactly that sample, in real time, and the dance on the first
    // frame that hears it.
    void AudioPlay(int64_t beatSample);
    // The same from the current moment's sample.
    void AudioPlay();

    Engine::Handle<PerformerPanel> groupButton() const { return _groupButton; }
    bool isEquip() const { return _isEquip; }
    bool isSelected() const { return _isSelected; }
    bool isMute() const { return _isMute; }
    void SetIsMute(bool isMute) { _isMute = isMute; }
    // Solo is on for this performer (its panel's headphone button).
    bool isHeadphone() const { return _isHeadphone; }
    void SetIsHeadphone(bool isHeadphone) { _isHeadphone = isHeadphone; }
    const CharacterConfig* config() const { return _config; }
    // Read-outs for tests and tools.
    bool isWaitingBeat() const { return _isWaitingBeat; }
    int indexClip() const { return _indexClip; }
    Engine::Handle<Skeleton::SkeletonUiView> skeletonGraphic() const { return _skeletonGraphic; }
    Engine::Handle<Engine::AudioSource> audioSource() const { return _audioSource; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroying() override;

private:
    // The dance of the clip that starts on `sample`, once the player hears it.
    void DanceWhenHeard(int64_t sample);
    void ApplySkin(const std::string& skin);
    void SetTint(Engine::Color color);
    // The tint the colour rule gives for the current flags.
    Engine::Color RuleColor() const;
    void Anim();
    // The delayed part of AudioPlay: the dance and the clip on `startSample`.
    void StartClip(int64_t startSample);

    // Authored with the scene.
    Engine::Handle<Skeleton::SkeletonUiView> _skeletonGraphic;
    Engine::Handle<PerformerPanel> _groupButton;
    Engine::Color _colorDefault = Engine::Color::White();
    Engine::Color _colorSelect = Engine::Color::White();
    Engine::Color _colorMute = Engine::Color::White();

    // Run-time state.
    Engine::Handle<Engine::AudioSource> _audioSource;
    bool _isEquip = false;
    bool _isSelected = false;
    bool _isWaitingBeat = false;
    bool _isMute = false;
    bool _isHeadphone = false;
    int _indexClip = 0;
    float _yOrigin = 0;
    const CharacterConfig* _config = nullptr;
    Tween::Handle _twDelay;
    std::optional<int64_t> _danceSample;  // a started clip not heard yet
    Tween::Handle _twDip;
    float _dipBaseY = 0;  // world height the running dip started from
    Tween::Handle _twBody;
};
