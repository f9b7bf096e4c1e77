/*
 * Lookup tables that pair the text used in content with enum values of the tweening library, for a
 * field visitor to use when a component binds its settings. AnimationSequence binds its loop type
 * and update stage through two of them.
 */
#pragma once

#include "engine/FieldVisitor.h"
#include "tween/Ease.h"
#include "tween/Options.h"

namespace Korvel::Framework {

// The names content uses for the tweening package's settings.
inline constexpr Engine::EnumName<Tween::Ease> EASE_NAMES[] = {
    {"Linear", Tween::Ease::Linear},       {"InSine", Tween::Ease::InSine},       {"OutSine", Tween::Ease::OutSine},
    {"InOutSine", Tween::Ease::InOutSine}, {"InQuad", Tween::Ease::InQuad},       {"OutQuad", Tween::Ease::OutQuad},
    {"InOutQuad", Tween::Ease::InOutQuad}, {"InCubic", Tween::Ease::InCubic},     {"OutCubic", Tween::Ease::OutCubic},
    {"InOutCubic", Tween::Ease::InOutCubic}, {"InQuart", Tween::Ease::InQuart},   {"OutQuart", Tween::Ease::OutQuart},
    {"InOutQuart", Tween::Ease::InOutQuart}, {"InBack", Tween::Ease::InBack},     {"OutBack", Tween::Ease::OutBack},
    {"InOutBack", Tween::Ease::InOutBack},
};
inline constexpr Engine::EnumName<Tween::LoopStyle> LOOP_NAMES[] = {
    {"Restart", Tween::LoopStyle::Restart}, {"Yoyo", Tween::LoopStyle::Yoyo}, {"Incremental", Tween::LoopStyle::Incremental}};
// The text differs from the enumerators here: content says Normal for Frame and Late for
// LateFrame, so changing an entry's text would break content that already uses it.
inline constexpr Engine::EnumName<Tween::UpdateStage> UPDATE_NAMES[] = {
    {"Normal", Tween::UpdateStage::Frame}, {"Late", Tween::UpdateStage::LateFrame}};
inline constexpr Engine::EnumName<Tween::AngleMode> ANGLE_NAMES[] = {
    {"Shortest", Tween::AngleMode::Shortest}, {"AsGiven", Tween::AngleMode::AsGiven}};

}  // namespace Korvel::Framework
