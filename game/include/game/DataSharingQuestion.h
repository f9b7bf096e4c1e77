#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "engine/Subscription.h"
#include "engine/ui/Button.h"
#include "framework/core/MonoCached.h"
#include "framework/ui/UIPopupBehaviour.h"

namespace Game {

// The first-start question: may the game share anonymous usage data and
// show personalised ads? Two buttons and nothing chosen beforehand; neither
// the back key nor a tap beside it answers (authored with "_allowClose"
// false). The answer is taken the moment a button is pressed, so a popup torn
// down any other way (the app quitting) answers nothing and the question
// comes again on the next start.
class DataSharingPopup : public Korvel::Framework::UIPopupBehaviour {
    ENGINE_COMPONENT(Game.DataSharingPopup)

public:
    void BtnYes_Onclick();
    void BtnNo_Onclick();

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnPopupCreated() override;

private:
    void Answer(bool allowed);
    // A press during the opening is answered at once; the popup closes when
    // the opening ends (a close asked for while opening is ignored).
    void CloseIfAnswered();

    Engine::Handle<Engine::Button> _btnYes;
    Engine::Handle<Engine::Button> _btnNo;
    bool _answered = false;
    // The buttons may outlive the popup; these end with it.
    Engine::Subscription _yesClick, _noClick;
    Engine::Subscription _onShown;
};

// Opens the question from `_popup` on the game scene's first frame when the
// SDK has started and the player has not answered yet (a scene played without
// the SDK has nothing to share).
class DataSharingQuestion : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(Game.DataSharingQuestion)

public:
    // The open question, or nullptr.
    DataSharingPopup* popup() const { return _open.get(); }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    Engine::Handle<Engine::ObjectTemplate> _popup;
    Engine::Handle<DataSharingPopup> _open;
};

void RegisterDataSharingTypes();

}  // namespace Game
