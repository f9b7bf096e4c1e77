/*
 * Asks the player about data sharing and hands the answer to the SDK. The question opens its popup
 * on the first frame, and only while the SDK still holds no choice. Both buttons lead to Answer,
 * which passes the choice on and closes the popup.
 */
#include "game/DataSharingQuestion.h"

#include "engine/Log.h"
#include "framework/core/UIPopupHelper.h"
#include "sdk/KorvelSdk.h"

namespace Game {

void DataSharingPopup::OnPopupCreated() {
    if (_btnYes) _yesClick = _btnYes->onClick.Listen(this, &DataSharingPopup::BtnYes_Onclick);
    if (_btnNo) _noClick = _btnNo->onClick.Listen(this, &DataSharingPopup::BtnNo_Onclick);
    _onShown = onShow().Listen(Engine::Listener<>::Bind(this, &DataSharingPopup::CloseIfAnswered));
}

void DataSharingPopup::BtnYes_Onclick() { Answer(true); }
void DataSharingPopup::BtnNo_Onclick() { Answer(false); }

// The first answer counts: a later click on either button changes nothing.
void DataSharingPopup::Answer(bool allowed) {
    if (_answered) return;
    _answered = true;
    Korvel::KorvelSdk::SetDataSharing(allowed);
    ForceClose();
}

// Runs when the popup reports itself shown, so one answered before that moment is closed then.
void DataSharingPopup::CloseIfAnswered() {
    if (_answered) ForceClose();
}

void DataSharingPopup::BindFields(Engine::FieldVisitor& v) {
    UIPopupBehaviour::BindFields(v);
    v.Field("_btnYes", _btnYes);
    v.Field("_btnNo", _btnNo);
}

void DataSharingQuestion::OnFirstFrame() {
    // The stored choice is read only from an initialized SDK; without one the question is skipped.
    if (!Korvel::KorvelSdk::isInitialized) return;
    if (Korvel::KorvelSdk::dataSharing() != Korvel::SharingChoice::Undecided) return;
    if (!_popup) {
        Engine::Log::Warning("DataSharingQuestion: no popup template; the question is not asked");
        return;
    }
    _open = Korvel::Framework::UIPopupHelper::Create<DataSharingPopup>(_popup.get());
}

void DataSharingQuestion::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_popup", _popup);
}

void RegisterDataSharingTypes() {
    Engine::ComponentRegistry::Register<DataSharingPopup>();
    Engine::ComponentRegistry::Register<DataSharingQuestion>();
}

}  // namespace Game
