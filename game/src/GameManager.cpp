#include "game/GameManager.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "engine/DataFolder.h"
#include "engine/Drawing.h"
#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioSystem.h"
#include "framework/core/StaticBus.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/FactoryConfig.h"
#include "sdk/KorvelSdk.h"
#include "tween/Ease.h"
#include "tween/UiTweens.h"

using Korvel::Framework::StaticBus;

namespace {
constexpr float LIGHT_DEGREES_PER_FRAME = 1;
constexpr float FLICKER_ALPHA = 1;
constexpr float FLICKER_SECONDS = 1.5f;
constexpr float DARK_SECONDS = 0.5f;
constexpr float DARK_ENOUGH = 1.0f / 255;
constexpr const char* PLAY_EVENT = "play";

std::string Seconds(float seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

void SetShown(Engine::Component* component, bool shown) {
    if (component) component->sceneObject()->SetActive(shown);
}

const Engine::Texture* Picture(const Engine::Handle<Engine::Sprite>& sprite) {
    const Engine::Sprite* s = sprite.get();
    return s ? s->texture() : nullptr;
}
}  // namespace

void GameManager::OnSingletonCreated() {
    // A second conductor has already asked for its own destruction; it must not
    // answer the events meanwhile.
    if (sceneObject()->isDestroyPending()) return;
    Stage::SetCurrent(this, this);
    Engine::Time::SetTargetFrameRate(TARGET_FRAME_RATE);
    // The drag follows a single pointer.
    Engine::Input::SetMultiTouchEnabled(false);
    _onStartGame = StaticBus<EventStartGame>::Listen(this, &GameManager::StaticBus_StartGame);
    _onEquipCharacter = StaticBus<EventEquipCharacter>::Listen(this, &GameManager::StaticBus_EquipCharacter);
    _onBack = StaticBus<EventBack>::Listen(this, &GameManager::StaticBus_Back);
    _onModeAhead = StaticBus<EventModeAhead>::Listen(this, &GameManager::StaticBus_ModeAhead);
}

void GameManager::OnFirstFrame() {
    _state = State::Home;
}

void GameManager::OnSingletonDestroying() {
    Stage::ClearCurrent(this);
    _twFlicker.Kill();
    _twFade.Kill();
}

void GameManager::StaticBus_StartGame(EventStartGame* e) {
    if (!e) {
        Engine::Log::Warning("GameManager: EventStartGame posted without a mode; ignored");
        return;
    }
    // Play came back home and went on again before the last play's first
    // frames let go of what they did not use.
    if (_untakenCheckFrame != 0 && CharacterManager::hasInstance())
        if (CharacterManager* sounds = CharacterManager::instance()) sounds->ForgetModeAhead(_mode);
    _mode = e->mode();
    // What the first frame of play needs goes to the workers before this
    // thread reads the clips (unless a press already sent it).
    GetBackgroundsReady(_mode);
    GetPerformersReady(false);
    if (CharacterManager::hasInstance())
        if (CharacterManager* sounds = CharacterManager::instance()) {
            sounds->GetModeReady(_mode);
            sounds->KeepSoundsOf(_mode);
        }
    _untakenCheckFrame = Engine::Time::frameCount() + READY_FRAMES;
    _timeBeat = BeatLength(_mode);
    _beatClock.SetLength(BeatClock::SamplesOf(_timeBeat));
    if (_beatClock.isRunning())
        _heardGrid.Set(Engine::AudioSystem::CurrentSample(), {true, _beatClock.beatStart(), _beatClock.length()});
    Korvel::KorvelSdk::LogEvent(PLAY_EVENT, {std::string("mode"), ToString(_mode)});
    // All three decode at once on worker threads (unless a press already
    // began them) while this frame goes on; the set shown until now goes as
    // soon as it is no longer drawn.
    std::array<const Engine::Texture*, 3> before{};
    const Engine::Handle<Engine::Image>* layers[] = {&_bg, &_bg1, &_bg2};
    for (size_t i = 0; i < before.size(); ++i)
        if (const Engine::Image* image = layers[i]->get()) before[i] = Picture(image->sprite);
    Init();
    LetGoOfHidden(before);
    // A press got another mode's set ready, then a different button started play.
    if (_readyMode != Mode::None) LetGoOfHidden(BackgroundsOf(_readyMode));
    _readyMode = Mode::None;
    // The old backgrounds and the lights a mode hides keep copies in the
    // renderer; the new mode's first frame keeps what it draws.
    Engine::LetGoOfWhatTheNextFrameDoesNotDraw();
    _state = State::Gameplay;
}

void GameManager::StaticBus_ModeAhead(EventModeAhead* e) {
    if (!e || _state == State::Gameplay) return;
    GetBackgroundsReady(e->mode());
    if (CharacterManager::hasInstance())
        if (CharacterManager* sounds = CharacterManager::instance()) sounds->GetModeReady(e->mode());
    GetPerformersReady(false);
    _readyMode = e->mode();
    _readyFrame = Engine::Time::frameCount();
}

std::array<const Engine::Texture*, 3> GameManager::BackgroundsOf(Mode mode) const {
    const bool horror = mode == Mode::Horror;
    return {Picture(horror ? _bgHorror : _bgNormal), Picture(horror ? _bgHorror1 : _bgNormal1),
            Picture(horror ? _bgHorror2 : _bgNormal2)};
}

bool GameManager::IsShownBackground(const Engine::Texture* picture) const {
    for (const Engine::Handle<Engine::Image>* layer : {&_bg, &_bg1, &_bg2})
        if (const Engine::Image* image = layer->get(); image && Picture(image->sprite) == picture) return true;
    return false;
}

void GameManager::GetBackgroundsReady(Mode mode) {
    // What is on screen already is drawn from the renderer's copies: a decode
    // begun for it would never be taken and would only hold its pixels.
    for (const Engine::Texture* picture : BackgroundsOf(mode))
        if (picture && !IsShownBackground(picture)) picture->DecodeAhead();
}

void GameManager::GetPerformersReady(bool decodeAhead) {
    std::vector<const Engine::Texture*> atlases;
    for (const Engine::Handle<Character>& c : _characters)
        if (const Character* character = c.get())
            if (const Skeleton::SkeletonUiView* view = character->skeletonGraphic().get()) view->AddPicturesShown(atlases);
    for (const Engine::Texture* atlas : atlases) atlas->KeepPixelsAWhile(decodeAhead);
}

void GameManager::LetGoOfHidden(const std::array<const Engine::Texture*, 3>& pictures) {
    for (const Engine::Texture* picture : pictures)
        if (picture && !IsShownBackground(picture)) picture->ReleasePixels();
}

float GameManager::BeatLength(Mode mode) {
    Game::FactoryConfig* config = Game::FactoryConfig::instance();
    if (!config) {
        Engine::Log::Error("GameManager: the beat lengths (resource SingletonScriptableObjects/" +
                           std::string(Game::FactoryConfig::TYPE_NAME) + ") are missing; beating every " +
                           Seconds(FALLBACK_TIME_BEAT));
        return FALLBACK_TIME_BEAT;
    }
    const bool horror = mode == Mode::Horror;
    const float length = horror ? config->timeBeatHorror() : config->timeBeatNormal();
    if (!(length > 0)) {
        Engine::Log::Error(std::string("GameManager: ") + (horror ? "_timeBeatHorror" : "_timeBeatNormal") + " is " +
                           Seconds(length) + ", not a positive length; beating every " + Seconds(FALLBACK_TIME_BEAT));
        return FALLBACK_TIME_BEAT;
    }
    return length;
}

void GameManager::Init() {
    for (const Engine::Handle<Character>& c : _characters)
        if (Character* character = c.get()) character->OnDeselect();
    SetFill(0);
    SetBG();
    _state = State::Gameplay;
}

void GameManager::SetBG() {
    const bool horror = _mode == Mode::Horror;
    struct Layer {
        const Engine::Handle<Engine::Image>& image;
        const Engine::Handle<Engine::Sprite>& normal;
        const Engine::Handle<Engine::Sprite>& horror;
    };
    const Layer layers[] = {{_bg, _bgNormal, _bgHorror}, {_bg1, _bgNormal1, _bgHorror1}, {_bg2, _bgNormal2, _bgHorror2}};
    for (const Layer& layer : layers)
        if (Engine::Image* image = layer.image.get()) image->sprite = horror ? layer.horror : layer.normal;
    SetShown(_lightCircle.get(), !horror);
    SetShown(_lightFlicker.get(), !horror);
    SetShown(_speaker1.get(), !horror);
    SetShown(_speaker2.get(), !horror);
}

void GameManager::StaticBus_EquipCharacter(EventEquipCharacter* e) {
    if (!e) return;
    Character* character = e->character().get();
    if (!character) {
        Engine::Log::Warning("GameManager: a sound was given to a performer that no longer exists; ignored");
        return;
    }
    character->OnEquip(e->type());
    // A performer that could not take the sound stays empty; it neither starts
    // nor restarts the beat for the one other performer that may be sounding.
    if (character->isEquip() && CountEquipped() == 1) {
        // The sound and the beat start on one and the same sample.
        const int64_t now = Engine::AudioSystem::CurrentSample();
        character->AudioPlay(now);
        RestartBeat(now);
    } else if (character->isEquip() && _beatClock.isRunning() &&
               _beatClock.beatStart() > Engine::AudioSystem::CurrentSample()) {
        // The next beat was placed ahead already: a sound given before its
        // sample joins it, as it would have had the beat been placed on its own frame.
        character->PlayBeat(_beatClock.beatStart());
    }
    for (const Engine::Handle<Character>& c : _characters)
        if (Character* other = c.get()) other->OnDeselect();
}

void GameManager::StaticBus_Back(EventBack*) {
    _state = State::Home;
    // The bar stops being refreshed at home and would stand behind the home
    // screen at whatever step the beat had reached.
    SetFill(0);
    // The stage is out of sight: what it still sounds for a moment is not
    // shown when play starts again.
    _heardEquipped.Reset(false);
    _heardAction.Reset(false);
    for (const Engine::Handle<Character>& c : _characters)
        if (Character* character = c.get()) character->OnDefault();
}

void GameManager::RestartBeat() { RestartBeat(Engine::AudioSystem::CurrentSample()); }

void GameManager::RestartBeat(int64_t sample) {
    _beatClock.Restart(sample);
    _countTimeBeat = 0;
    _beatFrame = Engine::Time::frameCount();
    _heardGrid.Set(sample, {true, sample, _beatClock.length()});
}

void GameManager::OnFrame() {
    if (_state == State::Gameplay) {
        // The output's sample clock follows real time: a paused game (time
        // scale 0) keeps the beat going. A beat is due from the frame whose
        // foreseen sample reaches it (its moment, or a frame past it where the
        // output looks ahead); every clip of the beat is placed on the beat's
        // own sample, not on the frame that noticed it.
        const int64_t now = Engine::AudioSystem::CurrentSample();
        if (_beatClock.isRunning()) {
            if (const std::optional<int64_t> beat = _beatClock.Advance(Engine::AudioSystem::ForeseenSample())) {
                _beatFrame = Engine::Time::frameCount();
                for (const Engine::Handle<Character>& c : _characters)
                    if (Character* character = c.get()) character->PlayBeat(*beat);
            }
            // A beat placed ahead has not begun yet: the frame is still in the one before.
            int64_t since = now - _beatClock.beatStart();
            if (since < 0) since = std::max<int64_t>(0, since + _beatClock.length());
            _countTimeBeat = static_cast<float>(static_cast<double>(since) / Engine::AudioSystem::SAMPLE_RATE);
        }
        // What marks the beat on screen shows what the player hears now: the
        // sound of this frame reaches them only after the output's latency.
        NoteSoundChange();
        const int64_t heard = Engine::AudioSystem::HeardSample();
        ShowSteps(heard);
        if (!_heardEquipped.Heard(heard)) SetFill(0);
        CheckAction(_heardAction.Heard(heard));
    }
    // A press on a mode button that did not become play: what it got ready goes.
    if (_readyMode != Mode::None && _state != State::Gameplay &&
        Engine::Time::frameCount() - _readyFrame > READY_FRAMES) {
        LetGoOfHidden(BackgroundsOf(_readyMode));
        if (CharacterManager::hasInstance())
            if (CharacterManager* sounds = CharacterManager::instance()) sounds->ForgetModeAhead(_readyMode);
        _readyMode = Mode::None;
    }
    // Tray pictures got ready for play that its first frames did not draw go.
    if (_untakenCheckFrame != 0 && Engine::Time::frameCount() >= _untakenCheckFrame) {
        _untakenCheckFrame = 0;
        if (CharacterManager::hasInstance())
            if (CharacterManager* sounds = CharacterManager::instance()) sounds->ForgetModeAhead(_mode);
    }
    HotKey();
}

void GameManager::NoteSoundChange() {
    const int64_t now = Engine::AudioSystem::CurrentSample();
    const bool equipped = CountEquipped() > 0;
    if (equipped != _heardEquipped.newest()) _heardEquipped.Set(now, equipped);
    const bool action = IsCheckAction();
    if (action != _heardAction.newest()) _heardAction.Set(now, action);
}

void GameManager::ShowSteps(int64_t heard) {
    const Grid& grid = _heardGrid.Heard(heard);
    if (!grid.running) return;
    // Steps are cut from the heard sample itself, so each lasts exactly an
    // eighth of the beat whatever the frame rate, and step 1 shows on the
    // first frame that hears the beat.
    const int64_t since = std::max<int64_t>(0, heard - grid.origin);
    _heardBeat = since / grid.length;
    const int64_t within = since % grid.length;
    const int64_t step = within * STEPS_PER_BEAT / grid.length;
    _indexStep = static_cast<float>(step + 1);
    const int64_t stepStart = (step * grid.length + STEPS_PER_BEAT - 1) / STEPS_PER_BEAT;
    _countTimeStep = static_cast<float>(static_cast<double>(within - stepStart) / Engine::AudioSystem::SAMPLE_RATE);
    SetFill(_indexStep * STEP_FILL);
}

float GameManager::stepFill() const {
    const Engine::Image* fill = _fill.get();
    return fill ? fill->fillAmount : 0;
}

void GameManager::SetFill(float amount) {
    if (Engine::Image* fill = _fill.get()) fill->fillAmount = amount;
}

int GameManager::CountEquipped() const {
    int count = 0;
    for (const Engine::Handle<Character>& c : _characters)
        if (const Character* character = c.get(); character && character->isEquip()) ++count;
    return count;
}

bool GameManager::IsCheckAction() const {
    for (const Engine::Handle<Character>& c : _characters)
        if (const Character* character = c.get(); character && character->isEquip() && !character->isMute())
            return true;
    return false;
}

void GameManager::CheckAction(bool isAction) {
    if (_mode == Mode::Horror) return;
    _isAction = isAction;

    if (!_isAction) {
        _isSpeaker = false;
        for (Skeleton::SkeletonUiView* speaker : {_speaker1.get(), _speaker2.get()})
            if (speaker) speaker->SetAnimation(0, _animIdle, true);
    } else if (!_isSpeaker) {
        for (Skeleton::SkeletonUiView* speaker : {_speaker1.get(), _speaker2.get()})
            if (speaker) speaker->SetAnimation(0, _animAction, true);
        _isSpeaker = true;
    }

    // Once per frame, so the turn follows the frame rate.
    if (_isAction)
        if (Engine::Image* light = _lightCircle.get()) {
            Engine::Transform* t = light->transform();
            t->SetLocalRotation(t->localRotation() * Engine::Quat::AxisAngle({0, 0, 1}, LIGHT_DEGREES_PER_FRAME));
        }

    if (_isAction && !_isLightFlicker) {
        _isLightFlicker = true;
        if (_lightFlicker) {
            _twFlicker = Tween::Fade(Engine::Handle<Engine::UiGraphic>(_lightFlicker), FLICKER_ALPHA, FLICKER_SECONDS)
                             .SetEasing(Tween::Ease::Linear)
                             .SetLoopCount(-1, Tween::LoopStyle::Yoyo)
                             .StopWith(this);
        }
    } else if (!_isAction) {
        _isLightFlicker = false;
        _twFlicker.Kill();
        // A fresh fade from the alpha as it stands, on every silent frame. The
        // earlier ones are left to finish: a tween first moves on the frame
        // after it is made, so killing last frame's fade here would leave the
        // light stuck where it is. The newest fade writes last and so wins.
        // Below one step of an 8-bit channel the light is dark: no new fade,
        // and the newest one takes it to 0. Otherwise a silent stage would
        // start a tween on every frame for as long as it stays silent.
        if (_lightFlicker && _lightFlicker->color.a > DARK_ENOUGH)
            _twFade = Tween::Fade(Engine::Handle<Engine::UiGraphic>(_lightFlicker), 0, DARK_SECONDS).StopWith(this);
    }
}

void GameManager::MuteAll(bool isMute, Character* character) {
    for (const Engine::Handle<Character>& c : _characters) {
        Character* other = c.get();
        if (!other || !other->isEquip()) continue;
        other->SetIsMute(isMute);
        other->OnMute(isMute);
        if (other != character) other->SetIsHeadphone(false);
    }
}

bool GameManager::IsHeadPhone() const { return IsCharacterHeadPhone() != nullptr; }

Character* GameManager::IsCharacterHeadPhone() const {
    for (const Engine::Handle<Character>& c : _characters) {
        Character* character = c.get();
        if (!character) continue;
        if (character->groupButton() && character->isHeadphone()) return character;
    }
    return nullptr;
}

void GameManager::CharacterNoHover() {
    for (const Engine::Handle<Character>& c : _characters)
        if (Character* character = c.get()) character->OnHover(false);
}

Character* GameManager::GetCharacter(const Character* c) const {
    if (!c) return nullptr;
    for (const Engine::Handle<Character>& h : _characters)
        if (Character* character = h.get(); character == c) return character;
    return nullptr;
}

Character* GameManager::GetCharacterEquip(const CharacterConfig* config) const {
    for (const Engine::Handle<Character>& c : _characters)
        if (Character* character = c.get(); character && character->config() == config) return character;
    return nullptr;
}

Character* GameManager::GetCharacterByConfig(const CharacterConfig* config) const { return GetCharacterEquip(config); }

Character* GameManager::CharacterNoEquip() {
    for (auto it = _characters.rbegin(); it != _characters.rend(); ++it)
        if (Character* character = it->get(); character && !character->isSelected()) {
            _characterSelected = character;
            break;
        }
    return _characterSelected.get();
}

void GameManager::LoadCharacter() {
    _characters.clear();
    for (Character* character : Engine::FindAllActive<Character>()) _characters.emplace_back(character);
}

void GameManager::HotKey() {
    if (!Engine::Input::KeyWentDown(Engine::Key::Space)) return;
    // The numbers go on from the player's earlier sessions: a screenshot the
    // player already has is never replaced.
    auto name = [this] { return "screenshot" + std::to_string(_indexScreenShot) + ".png"; };
    std::error_code ec;
    while (std::filesystem::exists(std::filesystem::symlink_status(Engine::DataFolder::Resolve(name()), ec)))
        _indexScreenShot += 1;
    // A relative name: the capture lands in the app's data folder.
    Engine::ScreenCapture::CaptureToFile(name());
    _indexScreenShot += 1;
}

void GameManager::BindFields(Engine::FieldVisitor& v) {
    MonoSingleton::BindFields(v);
    v.Field("_characterPrefab", _characterPrefab);
    v.Field("uiGroupButton", uiGroupButton);
    v.Field("_fill", _fill);
    v.Field("_characters", _characters);
    v.Field("_bg", _bg);
    v.Field("_bg1", _bg1);
    v.Field("_bg2", _bg2);
    v.Field("_bgNormal", _bgNormal);
    v.Field("_bgNormal1", _bgNormal1);
    v.Field("_bgNormal2", _bgNormal2);
    v.Field("_bgHorror", _bgHorror);
    v.Field("_bgHorror1", _bgHorror1);
    v.Field("_bgHorror2", _bgHorror2);
    v.Field("_lightCircle", _lightCircle);
    v.Field("_lightFlicker", _lightFlicker);
    v.Field("_speaker1", _speaker1);
    v.Field("_speaker2", _speaker2);
    v.Field("_animIdle", _animIdle);
    v.Field("_animAction", _animAction);
}
