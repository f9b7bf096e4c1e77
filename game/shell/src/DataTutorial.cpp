#include "game/shell/DataTutorial.h"

namespace Game {

void DataTutorial::BindFields(Korvel::Framework::ObjectGraphVisitor& v) { v.Field("_tutDragItem", _tutDragItem); }

void DataTutorial::Init() {
    KDataBlock::Init();
    if (!_tutDragItem) _tutDragItem = std::make_unique<Korvel::Framework::KValue<bool>>(false);
}

}  // namespace Game
