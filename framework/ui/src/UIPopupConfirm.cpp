/*
 * Adds texts and answer buttons to a popup, and reports the stored answer through a callback. The
 * report comes from onClosed, which the base invokes while the popup is being destroyed, not from
 * the click itself. Construct runs after creation, so the callback is looked up only at report
 * time.
 */
#include "framework/ui/UIPopupConfirm.h"

#include "engine/FieldVisitor.h"
#include "engine/Listener.h"

namespace Korvel::Framework {

void UIPopupConfirm::OnPopupCreated() {
    if (_btnNo) _noClick = _btnNo->onClick.Listen(this, &UIPopupConfirm::BtnNo_Onclick);
    if (_btnYes) _yesClick = _btnYes->onClick.Listen(this, &UIPopupConfirm::BtnYes_Onclick);
    _onClosedReport = onClosed().Listen(Engine::Listener<>::Bind(this, &UIPopupConfirm::ReportConfirm));
}

void UIPopupConfirm::Construct(const std::string& header, const std::string& content, std::function<void(bool)> onConfirm) {
    if (_txtHeader) _txtHeader->SetText(header);
    if (_txtContent) _txtContent->SetText(content);
    _onConfirm = std::move(onConfirm);
}

void UIPopupConfirm::BtnYes_Onclick() {
    _confirmed = true;
    HandleClose();
}

// HandleClose is called directly, so _allowClose does not hold back either button.
void UIPopupConfirm::BtnNo_Onclick() { HandleClose(); }

// Also runs when the popup is destroyed without a button click; by then it has left the popup
// stack.
void UIPopupConfirm::ReportConfirm() {
    if (_onConfirm) _onConfirm(_confirmed);
}

void UIPopupConfirm::BindFields(Engine::FieldVisitor& v) {
    UIPopupBehaviour::BindFields(v);
    v.Field("_txtHeader", _txtHeader);
    v.Field("_txtContent", _txtContent);
    v.Field("_btnYes", _btnYes);
    v.Field("_btnNo", _btnNo);
}

void UIPopupMessage::Construct(const std::string& message) {
    if (_txtContent) _txtContent->SetText(message);
}

void UIPopupMessage::BindFields(Engine::FieldVisitor& v) {
    UIPopupBehaviour::BindFields(v);
    v.Field("_txtContent", _txtContent);
}

}  // namespace Korvel::Framework
