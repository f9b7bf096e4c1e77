#include "game/shell/DataTutorial.h"

namespace Game {

void DataTutorial::BindFields(Korvel::Framework::ObjectGraphVisitor& v) { v.Field("_tutDragItem", _tutDragItem); }

void DataTutorial::OnInit() {
    if (!_tutDragItem) _tutDragItem = std::make_unique<Korvel::Framework::KValue<bool>>(false);
    _onTutDragItem = _tutDragItem->eventValueChanged.Listen(this, &DataTutorial::TutDragItemChanged);
}

// A finished tutorial is stored at once: a player who is killed or runs out
// of battery right after it must not be shown the hand again.
void DataTutorial::TutDragItemChanged(bool done) {
    if (done) TrySave();
}

}  // namespace Game
