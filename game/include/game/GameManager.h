#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "framework/core/MonoSingleton.h"
#include "game/BeatClock.h"
#include "game/CharacterConfig.h"
#include "game/GameEvents.h"
#include "game/HeardTimeline.h"
#include "game/Mode.h"
#include "game/Stage.h"
#include "game/State.h"
#include "skeleton/SkeletonUiView.h"
#include "tween/Handle.h"

// The stage's one conductor: mode and state, the performers, the global beat
// clock that keeps them in step, the eight-step bar, the speakers and lights
// that react to sound, and the two selections of a drag in progress. Lives in
// the game scene only (not kept across scene changes). The stage its
// performers ask (Stage).
class GameManager : public Korvel::Framework::MonoSingleton<GameManager>, public Stage {
    ENGINE_COMPONENT(GameManager)

public:
    static constexpr int TARGET_FRAME_RATE = 60;
    static constexpr int STEPS_PER_BEAT = 8;
    static constexpr float STEP_FILL = 0.125f;
    // Used when the beat-length asset is missing or authors a length that is
    // not positive: a zero beat would restart every clip on every frame.
    static constexpr float FALLBACK_TIME_BEAT = 2.0f;
    // Backgrounds got ready for a press on a mode button are let go when play
    // has not started this many frames later (the press slid off the button).
    static constexpr long READY_FRAMES = 120;

    Mode mode() const override { return _mode; }
    void SetMode(Mode mode) { _mode = mode; }
    State state() const { return _state; }
    void SetState(State state) { _state = state; }
    // The performer under the pointer during a drag.
    Engine::Handle<Character> characterSelected() const { return _characterSelected; }
    void SetCharacterSelected(Engine::Handle<Character> character) { _characterSelected = character; }
    // The sound being dragged (owned by CharacterManager).
    const CharacterConfig* itemSelected() const { return _itemSelected; }
    void SetItemSelected(const CharacterConfig* config) { _itemSelected = config; }
    // Every performer of the stage, in stage order.
    const std::vector<Engine::Handle<Character>>& characters() const override { return _characters; }
    void SetCharacters(std::vector<Engine::Handle<Character>> characters) { _characters = std::move(characters); }

    void StaticBus_StartGame(EventStartGame* e);
    void StaticBus_EquipCharacter(EventEquipCharacter* e);
    void StaticBus_Back(EventBack* e);
    // A mode is about to start: its backgrounds begin decoding and its clips
    // being read on worker threads, so the frame that first shows it does
    // neither.
    void StaticBus_ModeAhead(EventModeAhead* e);
    // A performer is about to take a sound or change skin (a sound is
    // pressed in the tray, a mode is about to start): the performers' atlases
    // stay in memory a while, so the parts the skin shows are copied without
    // a decode on the frame; with `decodeAhead` one not in memory decodes on a
    // worker. A mode's start leaves that out: its three backgrounds decode
    // then, and a fourth large decode beside them raises the peak.
    void GetPerformersReady(bool decodeAhead);

    // Beat 0 on the current moment's output sample, the step count back to the
    // start of a beat; the clock runs.
    void RestartBeat();
    // A performer took, lost or muted its sound on the current moment's sample:
    // the picture shows the change once the player hears that sample.
    void NoteSoundChange() override;
    // Mutes or unmutes every performer holding a sound; ends the solo of
    // every performer but `character`.
    void MuteAll(bool isMute, Character* character) override;
    // Whether some performer with a panel has solo on; the first such performer.
    bool IsHeadPhone() const override;
    Character* IsCharacterHeadPhone() const override;
    // OnHover(false) on every performer, in stage order.
    void CharacterNoHover();
    Character* GetCharacter(const Character* c) const;
    // The first performer holding exactly `config` (identity); the two are one query.
    Character* GetCharacterEquip(const CharacterConfig* config) const;
    Character* GetCharacterByConfig(const CharacterConfig* config) const;
    // characterSelected = the last performer that is not hovered, when there is one.
    Character* CharacterNoEquip();
    // Rebuilds the performer list from every performer in the loaded scenes.
    void LoadCharacter();

    // Read-outs of the clock, for tests and tools.
    float timeBeat() const { return _timeBeat; }
    // Seconds from the start of the current beat to the last frame of play.
    float countTimeBeat() const { return _countTimeBeat; }
    float countTimeStep() const { return _countTimeStep; }
    float indexStep() const { return _indexStep; }
    // What the step bar shows (0 without a bar).
    float stepFill() const;
    bool isPlayBeat() const { return _beatClock.isRunning(); }
    const BeatClock& beatClock() const { return _beatClock; }
    // The frame (Time::frameCount) that placed the current beat (where the
    // output looks ahead, the one before the beat's sample) or restarted the clock.
    long beatFrame() const { return _beatFrame; }
    // Beats from the heard grid's origin (a restart or a new length) to what
    // the player hears now; -1 before the first restart is heard.
    int64_t heardBeat() const { return _heardBeat; }
    int indexScreenShot() const { return _indexScreenShot; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    bool _dontDestroyOnLoad() const override { return false; }
    void OnSingletonCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnSingletonDestroying() override;

private:
    void Init();
    void RestartBeat(int64_t sample);
    // The mode's beat length from the settings asset, or FALLBACK_TIME_BEAT
    // (with an error in the log) when the asset is missing or the length is
    // not positive.
    static float BeatLength(Mode mode);
    void SetFill(float amount);
    void SetBG();
    // The three background pictures `mode` shows (null where not authored).
    std::array<const Engine::Texture*, 3> BackgroundsOf(Mode mode) const;
    bool IsShownBackground(const Engine::Texture* picture) const;
    // Begins decoding those of the mode's backgrounds that are not on screen.
    void GetBackgroundsReady(Mode mode);
    // Lets go of the decoded pixels of `pictures` that no background shows now.
    void LetGoOfHidden(const std::array<const Engine::Texture*, 3>& pictures);
    // The step bar for the beat as it is heard at `heard`.
    void ShowSteps(int64_t heard);
    void CheckAction(bool isAction);
    bool IsCheckAction() const;
    int CountEquipped() const;
    void HotKey();

    // Authored with the scene.
    Engine::Handle<Engine::ObjectTemplate> _characterPrefab;  // not read

public:
    // Every panel is moved under this container when shown or hidden.
    Engine::Handle<Engine::Transform> uiGroupButton;

private:
    Engine::Handle<Engine::Image> _fill;
    std::vector<Engine::Handle<Character>> _characters;
    Engine::Handle<Engine::Image> _bg, _bg1, _bg2;
    Engine::Handle<Engine::Sprite> _bgNormal, _bgNormal1, _bgNormal2;
    Engine::Handle<Engine::Sprite> _bgHorror, _bgHorror1, _bgHorror2;
    Engine::Handle<Engine::Image> _lightCircle;
    Engine::Handle<Engine::Image> _lightFlicker;
    Engine::Handle<Skeleton::SkeletonUiView> _speaker1, _speaker2;
    std::string _animIdle, _animAction;

    // Run-time state.
    Mode _mode = Mode::None;
    State _state = State::None;
    int _indexScreenShot = 0;
    Engine::Handle<Character> _characterSelected;
    const CharacterConfig* _itemSelected = nullptr;
    float _countTimeBeat = 0;
    float _timeBeat = 0;
    // Counts in output samples, so no frame's remainder is lost between beats.
    BeatClock _beatClock{BeatClock::SamplesOf(FALLBACK_TIME_BEAT)};
    long _beatFrame = -1;
    bool _isAction = false;
    bool _isLightFlicker = false;
    bool _isSpeaker = false;
    float _countTimeStep = 0;
    float _indexStep = 0;
    // The beat grid and the stage's state as the player hears them: the
    // picture follows these, the sound the clock above.
    struct Grid {
        bool running = false;
        int64_t origin = 0;  // beat 0
        int64_t length = 1;
    };
    HeardTimeline<Grid> _heardGrid;
    HeardTimeline<bool> _heardAction{false};
    HeardTimeline<bool> _heardEquipped{false};
    int64_t _heardBeat = -1;
    Tween::Handle _twFlicker;  // the endless flicker loop
    Tween::Handle _twFade;     // the newest fade to dark (one is made every silent frame)
    Engine::Subscription _onStartGame;
    Engine::Subscription _onEquipCharacter;
    Engine::Subscription _onBack;
    Engine::Subscription _onModeAhead;
    // Backgrounds decoded ahead for a press that has not become play yet.
    Mode _readyMode = Mode::None;
    long _readyFrame = 0;
    // When what play got ready and has not used is let go (0: nothing to do).
    long _untakenCheckFrame = 0;
};
