#include "game/DataSharingQuestion.h"

#include "engine/Log.h"
#include "framework/core/UIPopupHelper.h"
#include "sdk/KorvelSdk.h"

namespace Game {

void DataSharingPopup::OnCreated() {
    UIPopupBehaviour::OnCreated();
    if (_btnYes) _btnYes->onClick.Add(Engine::Listener<>::Bind(this, &DataSharingPopup::BtnYes_Onclick));
    if (_btnNo) _btnNo->onClick.Add(Engine::Listener<>::Bind(this, &DataSharingPopup::BtnNo_Onclick));
    _wired = true;
    onShow().AddListener(Engine::Listener<>::Bind(this, &DataSharingPopup::CloseIfAnswered));
}

void DataSharingPopup::OnDestroying() {
    UIPopupBehaviour::OnDestroying();
    if (!_wired) return;
    if (_btnYes) _btnYes->onClick.Remove(Engine::Listener<>::Bind(this, &DataSharingPopup::BtnYes_Onclick));
    if (_btnNo) _btnNo->onClick.Remove(Engine::Listener<>::Bind(this, &DataSharingPopup::BtnNo_Onclick));
    _wired = false;
}

void DataSharingPopup::BtnYes_Onclick() { Answer(true); }
void DataSharingPopup::BtnNo_Onclick() { Answer(false); }

void DataSharingPopup::Answer(bool allowed) {
    if (_answered) return;
    _answered = true;
    Korvel::KorvelSdk::SetDataSharing(allowed);
    ForceClose();
}

void DataSharingPopup::CloseIfAnswered() {
    if (_answered) ForceClose();
}

void DataSharingPopup::BindFields(Engine::FieldVisitor& v) {
    UIPopupBehaviour::BindFields(v);
    v.Field("_btnYes", _btnYes);
    v.Field("_btnNo", _btnNo);
}

void DataSharingQuestion::OnFirstFrame() {
    MonoCached::OnFirstFrame();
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
