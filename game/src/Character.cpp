#include "game/Character.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSystem.h"
#include "game/BeatClock.h"
#include "game/CharacterManager.h"
#include "game/Stage.h"
#include "tween/DelayedCall.h"
#include "tween/Ease.h"
#include "tween/TransformTweens.h"

namespace {
constexpr float VOLUME_ON = 1;
constexpr float VOLUME_OFF = 0;
// A delayed clip start wakes this much before its sample, so float rounding of
// its wait cannot push it into the frame after; the sample is set anyway.
constexpr int64_t WAKE_EARLY_SAMPLES = 24;

void NoteSoundChange() {
    if (Stage* stage = Stage::current()) stage->NoteSoundChange();
}

Mode ConductorMode() {
    Stage* stage = Stage::current();
    return stage ? stage->mode() : Mode::None;
}
}  // namespace

void Character::OnCreated() {
    _audioSource = sceneObject()->GetComponent<Engine::AudioSource>();
}

void Character::OnFirstFrame() {
    if (_skeletonGraphic) _yOrigin = _skeletonGraphic->transform()->localPosition().y;
}

void Character::OnFrame() {
    if (_danceSample) DanceWhenHeard(*_danceSample);
}

void Character::OnDestroying() {
    _twDelay.Kill();
    _twDip.Kill();
    _twBody.Kill();
}

void Character::OnDefault() {
    _config = nullptr;
    _isEquip = false;
    _isSelected = false;
    _isWaitingBeat = false;
    _isMute = false;
    // The pending start belongs to a sound this performer no longer holds.
    _twDelay.Kill();
    _danceSample.reset();
    // A clip that is playing runs on silently to its end.
    if (_audioSource) _audioSource->SetVolume(VOLUME_OFF);
    if (CharacterManager* manager = CharacterManager::instance())
        ApplySkin(ConductorMode() == Mode::Horror ? manager->skinDefaultHorror : manager->skinDefaultNormal);
    SetTint(_colorDefault);
    if (PerformerPanel* panel = _groupButton.get()) panel->Show(false, nullptr);
    _isHeadphone = false;
    NoteSoundChange();
}

void Character::OnEquip(CharacterType characterType) {
    CharacterManager* manager = CharacterManager::instance();
    const Mode mode = ConductorMode();
    const CharacterConfig* config = manager ? manager->GetCharacterConfig(characterType, mode) : nullptr;
    if (!config) {
        // Holding "a sound" without a record would fail on the next beat.
        Engine::Log::Warning("Character '" + sceneObject()->name() + "': mode " + ToString(mode) +
                             " has no sound of kind " + ToString(characterType) + "; the performer stays empty");
        OnDefault();
        return;
    }
    _isEquip = true;
    _isWaitingBeat = true;
    // A start still pending from the previous sound would play the new one
    // before its first beat.
    _twDelay.Kill();
    _danceSample.reset();
    _config = config;
    ApplySkin(_config->skin);

    _indexClip = 0;
    if (_audioSource) {
        _audioSource->SetClip(_config->clips.empty() ? nullptr : _config->clips.front().get());
        _audioSource->SetLoop(false);
        _audioSource->SetVolume(VOLUME_OFF);
    }
    if (_skeletonGraphic) _skeletonGraphic->SetAnimation(0, _config->animIdle, true);
    Anim();
    if (PerformerPanel* panel = _groupButton.get()) panel->Show(true, this);

    Stage* stage = Stage::current();
    _isMute = stage && stage->IsHeadPhone();
    if (stage && stage->IsCharacterHeadPhone() == this) {
        _isMute = false;
        SetTint(_colorSelect);
    } else {
        SetTint(RuleColor());
    }
    NoteSoundChange();
}

void Character::OnUnequip() {
    if (_isHeadphone) {
        _isHeadphone = false;
        if (Stage* stage = Stage::current()) stage->MuteAll(false, this);
    }
    _config = nullptr;
    _isEquip = false;
    OnDefault();
    Anim();
    if (PerformerPanel* panel = _groupButton.get()) panel->Show(false, nullptr);

    if (!_skeletonGraphic) return;
    const Engine::Handle<Engine::Transform> body(_skeletonGraphic->transform());
    _twBody.Kill();
    _twBody = Tween::MoveLocalY(body, EMPTY_OUT_Y, EMPTY_OUT_SECONDS)
                  .SetEasing(Tween::Ease::Linear)
                  .WhenCompleted([this, body] {
                      _twBody = Tween::MoveLocalY(body, _yOrigin, EMPTY_OUT_SECONDS)
                                    .SetEasing(Tween::Ease::Linear)
                                    .StopWith(this);
                  })
                  .StopWith(this);
}

void Character::OnDeselect() {
    if (!_isEquip) OnDefault();
}

void Character::OnSelect() {
    _isSelected = true;
    if (!_isMute) SetTint(_colorSelect);
}

void Character::OnMute(bool isMute) {
    _isMute = isMute;
    if (_isEquip) {
        if (_audioSource) _audioSource->SetVolume(isMute ? VOLUME_OFF : VOLUME_ON);
        SetTint(isMute ? _colorMute : _colorSelect);
    } else if (_audioSource) {
        _audioSource->SetVolume(VOLUME_OFF);
    }
    if (PerformerPanel* panel = _groupButton.get()) {
        panel->SetUIHeadphone();
        panel->SetUISound();
    }
    NoteSoundChange();
}

void Character::OnHover(bool isHover) {
    _isSelected = isHover;
    SetTint(RuleColor());
    if (!isHover) return;
    Stage* stage = Stage::current();
    if (!stage) return;
    for (const Engine::Handle<Character>& c : stage->characters())
        if (Character* other = c.get(); other && other != this) other->OnHover(false);
}

void Character::PlayBeat(int64_t beatSample) {
    if (_isEquip) AudioPlay(beatSample);
}

void Character::AudioPlay() { AudioPlay(Engine::AudioSystem::CurrentSample()); }

void Character::AudioPlay(int64_t beatSample) {
    if (!_config) return;
    _isWaitingBeat = false;
    _twDelay.Kill();
    const int64_t startSample = beatSample + BeatClock::SamplesOf(_config->timeDelay);
    // Measured to the sample the frame places foreseen changes up to, so the
    // start goes out on the last frame before its sample where the output
    // looks ahead.
    const int64_t wait = startSample - Engine::AudioSystem::ForeseenSample();
    // A start whose sample is within reach already (a beat noticed late, its
    // delay over too) goes out now: left for the next update it could reach
    // the mixer after its sample when frames are long.
    if (wait < 0) {
        StartClip(startSample);
        return;
    }
    // Real time, so a paused game keeps the beat.
    _twDelay = Tween::DelayedCall(
                   static_cast<float>(static_cast<double>(std::max<int64_t>(0, wait - WAKE_EARLY_SAMPLES)) /
                                      Engine::AudioSystem::SAMPLE_RATE),
                   [this, startSample] { StartClip(startSample); }, Tween::Clock::Real)
                   .StopWith(this);
}

void Character::StartClip(int64_t startSample) {
    if (!_config) return;
    DanceWhenHeard(startSample);
    if (!_audioSource) return;
    // The volume and the clip both land on the start's own sample.
    Engine::AudioMomentScope at(Engine::AudioSampleMoment{startSample});
    _audioSource->SetVolume(_isMute ? VOLUME_OFF : VOLUME_ON);
    const auto& clips = _config->clips;
    if (!clips.empty()) _audioSource->SetClip(clips[static_cast<size_t>(_indexClip) % clips.size()].get());
    _indexClip += 1;
    _audioSource->Play();
}

void Character::DanceWhenHeard(int64_t sample) {
    // The clip reaches the player the output's latency after its sample; the
    // dance that goes with it waits as long, so it never comes before the sound.
    if (Engine::AudioSystem::HeardSample() < sample) {
        _danceSample = sample;
        return;
    }
    _danceSample.reset();
    if (_config && _skeletonGraphic) _skeletonGraphic->SetAnimation(0, _config->animDance, false);
}

void Character::ApplySkin(const std::string& skin) {
    Skeleton::SkeletonUiView* view = _skeletonGraphic.get();
    if (!view) return;
    view->initialSkinName = skin;
    view->Initialize(true);
}

void Character::SetTint(Engine::Color color) {
    if (_skeletonGraphic) _skeletonGraphic->color = color;
}

Engine::Color Character::RuleColor() const {
    if (!_isEquip) return _isSelected ? _colorSelect : _colorDefault;
    return _isMute ? _colorMute : _colorSelect;
}

void Character::Anim() {
    Engine::Transform* self = transform();
    // A dip still running would leave its offset behind and the performer would
    // creep down with every quick drop; start the new one from where it began.
    if (_twDip) {
        _twDip.Kill();
        Engine::Vec3 p = self->position();
        p.y = _dipBaseY;
        self->SetPosition(p);
    }
    const Engine::Handle<Engine::Transform> target(self);
    _dipBaseY = self->position().y;
    _twDip = Tween::MoveY(target, _dipBaseY - DIP_DEPTH, DIP_SECONDS)
                 .WhenCompleted([this, target] {
                     _twDip = Tween::MoveY(target, target->position().y + DIP_DEPTH, DIP_SECONDS).StopWith(this);
                 })
                 .StopWith(this);
}

void Character::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_skeletonGraphic", _skeletonGraphic);
    v.Field("_groupButton", _groupButton);
    v.Field("_colorDefault", _colorDefault);
    v.Field("_colorSelect", _colorSelect);
    v.Field("_colorMute", _colorMute);
}
