#pragma once

#include <memory>

#include "engine/Subscription.h"
#include "framework/core/KDataBlock.h"
#include "framework/core/KValue.h"
#include "framework/core/ObjectGraph.h"

namespace Game {

// Whether the player has already been shown how to drag a sound. The block
// is saved as soon as the flag turns true, besides the usual pause and quit.
class DataTutorial : public Korvel::Framework::KDataBlock<DataTutorial> {
public:
    static constexpr const char* TYPE_NAME = "Game.DataTutorial";

    static Korvel::Framework::KValue<bool>& tutDragItem() { return *instance()._tutDragItem; }

    void BindFields(Korvel::Framework::ObjectGraphVisitor& v);

protected:
    void OnInit() override;

private:
    void TutDragItemChanged(bool done);

    std::unique_ptr<Korvel::Framework::KValue<bool>> _tutDragItem;
    Engine::Subscription _onTutDragItem;
};

}  // namespace Game
