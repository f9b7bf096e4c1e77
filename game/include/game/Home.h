#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "framework/core/MonoCached.h"
#include "game/GameEvents.h"
#include "tween/Handle.h"

// The home screen: three mode buttons that hand over to play, and the banner
// start. Play's back button brings it back through EventBack.
class Home : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(Home)

public:
    // Each hides the screen, then posts EventStartGame with its mode.
    void BtnTunlo_Onclick();
    void BtnMonster_Onclick();
    void BtnVesko_Onclick();
    // Each posts EventModeAhead with its mode.
    void BtnTunlo_OnPress();
    void BtnMonster_OnPress();
    void BtnVesko_OnPress();

    void StaticBus_Back(EventBack* event);

    // Asks for the banner now, and keeps asking once a second of real time
    // while the ads layer does not allow banners yet.
    void ShowAds();
    void CheckFirstShowBanner();

    // The pending banner retry (inactive when none).
    const Tween::Handle& twShowBanner() const { return _twShowBanner; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroying() override;

private:
    void StartGame(Mode mode);
    // Posts EventModeAhead: a press on a mode button comes a moment before its click.
    void GetReady(Mode mode);
    void SetRootVisible(bool visible);

    Engine::Handle<Engine::Transform> _root;
    Engine::Handle<Engine::Button> _tunloBtn;
    Engine::Handle<Engine::Button> _monsterBtn;
    Engine::Handle<Engine::Button> _veskoBtn;
    // Authored with the screen for the ads layer's test buttons; not read here.
    Engine::Handle<Engine::Button> _bannerNative;
    Engine::Handle<Engine::Button> _iabBannerNative;
    Engine::Handle<Engine::Button> _smartBannerNative;
    Engine::Handle<Engine::Button> _mediumRectNative;
    Engine::Handle<Engine::Button> _leaderboardNative;
    Tween::Handle _twShowBanner;
    Engine::Subscription _onBack;
    // Buttons may outlive the screen (another owner, or a later destruction
    // order); these end with it, so a click never reaches a destroyed screen.
    Engine::Subscription _tunloClick;
    Engine::Subscription _monsterClick;
    Engine::Subscription _veskoClick;
    Engine::Subscription _tunloPress;
    Engine::Subscription _monsterPress;
    Engine::Subscription _veskoPress;
};

// Registers Home, AnimHand, Rotate and Loading with the content loader.
void RegisterHomeTypes();
