/*
 * Drives the home screen, where three buttons each start the game in one mode. Pressing a button
 * down announces its mode ahead, and the click then hides the screen and posts the start event; a
 * back event shows the screen again. Separately, the first frame asks for the ad banner and, if it
 * is not ready, keeps checking until it is.
 */
#include "game/Home.h"

#include "framework/core/StaticBus.h"
#include "game/AnimHand.h"
#include "game/Loading.h"
#include "game/Rotate.h"
#include "sdk/KorvelAdsSdk.h"
#include "tween/DelayedCall.h"

using Korvel::KorvelAdsSdk;
using Korvel::Framework::StaticBus;

namespace {
// Wait between two checks of the banner, in seconds.
constexpr float BANNER_RETRY_SECONDS = 1;
}

void Home::OnCreated() {
    _onBack = StaticBus<EventBack>::Listen(this, &Home::StaticBus_Back);
}

void Home::OnFirstFrame() {
    if (_tunloBtn) _tunloClick = _tunloBtn->onClick.Listen(this, &Home::BtnTunlo_Onclick);
    if (_monsterBtn) _monsterClick = _monsterBtn->onClick.Listen(this, &Home::BtnMonster_Onclick);
    if (_veskoBtn) _veskoClick = _veskoBtn->onClick.Listen(this, &Home::BtnVesko_Onclick);
    // Press is listened to apart from click, so other code hears of the mode before the click that
    // starts it.
    if (_tunloBtn) _tunloPress = _tunloBtn->onPress.Listen(this, &Home::BtnTunlo_OnPress);
    if (_monsterBtn) _monsterPress = _monsterBtn->onPress.Listen(this, &Home::BtnMonster_OnPress);
    if (_veskoBtn) _veskoPress = _veskoBtn->onPress.Listen(this, &Home::BtnVesko_OnPress);
    SetRootVisible(true);
    ShowAds();
}

void Home::OnDestroying() {
    // The pending call captures this, so it must not fire once the object is gone.
    if (_twShowBanner) _twShowBanner.Kill();
}

void Home::BtnTunlo_Onclick() { StartGame(Mode::Normal); }
void Home::BtnMonster_Onclick() { StartGame(Mode::Horror); }
void Home::BtnVesko_Onclick() { StartGame(Mode::Vesko); }
void Home::BtnTunlo_OnPress() { GetReady(Mode::Normal); }
void Home::BtnMonster_OnPress() { GetReady(Mode::Horror); }
void Home::BtnVesko_OnPress() { GetReady(Mode::Vesko); }

void Home::StartGame(Mode mode) {
    // The screen is hidden before the event goes out, so listeners to the start already find it
    // inactive.
    SetRootVisible(false);
    EventStartGame event(mode);
    StaticBus<EventStartGame>::Post(&event);
}

void Home::GetReady(Mode mode) {
    EventModeAhead event(mode);
    StaticBus<EventModeAhead>::Post(&event);
}

// Brings back the screen alone; the banner check is started from the first frame and is not
// repeated here.
void Home::StaticBus_Back(EventBack*) { SetRootVisible(true); }

void Home::ShowAds() {
    KorvelAdsSdk::ShowBanner();
    if (!KorvelAdsSdk::IsBannerOKToShow()) {
        CheckFirstShowBanner();
    } else {
        if (_twShowBanner) _twShowBanner.Kill();
        KorvelAdsSdk::ShowBanner();
    }
}

// Schedules one check and returns; a failed check calls this again from the timer, so the stack
// does not grow. If the banner becomes ready between the second and third checks, it is shown
// about 3 seconds after the first call. The real clock keeps the wait independent of game time.
void Home::CheckFirstShowBanner() {
    _twShowBanner = Tween::DelayedCall(
                        BANNER_RETRY_SECONDS,
                        [this] {
                            if (KorvelAdsSdk::IsBannerOKToShow()) {
                                if (_twShowBanner) _twShowBanner.Kill();
                                KorvelAdsSdk::ShowBanner();
                            } else {
                                CheckFirstShowBanner();
                            }
                        },
                        Tween::Clock::Real)
                        .StopWith(this);
}

void Home::SetRootVisible(bool visible) {
    if (_root) _root->sceneObject()->SetActive(visible);
}

void Home::BindFields(Engine::FieldVisitor& v) {
    v.Field("_root", _root);
    v.Field("_tunloBtn", _tunloBtn);
    v.Field("_monsterBtn", _monsterBtn);
    v.Field("_veskoBtn", _veskoBtn);
    v.Field("_bannerNative", _bannerNative);
    v.Field("_iabBannerNative", _iabBannerNative);
    v.Field("_smartBannerNative", _smartBannerNative);
    v.Field("_mediumRectNative", _mediumRectNative);
    v.Field("_leaderboardNative", _leaderboardNative);
}

void RegisterHomeTypes() {
    Engine::ComponentRegistry::Register<Home>();
    Engine::ComponentRegistry::Register<AnimHand>();
    Engine::ComponentRegistry::Register<Rotate>();
    Engine::ComponentRegistry::Register<Loading>();
}
