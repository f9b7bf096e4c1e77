#pragma once

#include <functional>
#include <string>

#include "engine/Subscription.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "framework/ui/UIPopupBehaviour.h"

namespace Korvel::Framework {

// A question with Yes and No. Both buttons close it (whatever allowClose
// says); the callback runs once, when the popup is destroyed, with true only
// when Yes was pressed, even during the opening when the close itself was ignored.
// Authored fields: those of UIPopupBehaviour, "_txtHeader", "_txtContent",
// "_btnYes", "_btnNo".
class UIPopupConfirm : public UIPopupBehaviour {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupConfirm)

    void Construct(const std::string& header, const std::string& content, std::function<void(bool)> onConfirm);
    bool confirmed() const { return _confirmed; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnPopupCreated() override;

private:
    void BtnYes_Onclick();
    void BtnNo_Onclick();
    void ReportConfirm();

    Engine::Handle<Engine::RichText> _txtHeader;
    Engine::Handle<Engine::RichText> _txtContent;
    Engine::Handle<Engine::Button> _btnYes;
    Engine::Handle<Engine::Button> _btnNo;
    std::function<void(bool)> _onConfirm;
    // The buttons may outlive the popup; these end with it.
    Engine::Subscription _noClick, _yesClick;
    Engine::Subscription _onClosedReport;
};

// A message with one label. Authored fields: those of UIPopupBehaviour, "_txtContent".
class UIPopupMessage : public UIPopupBehaviour {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupMessage)

    void Construct(const std::string& message);
    void BindFields(Engine::FieldVisitor& v) override;

private:
    Engine::Handle<Engine::RichText> _txtContent;
};

}  // namespace Korvel::Framework
