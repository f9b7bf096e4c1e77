/*
 * Binds the shading mode by name, Normal or Greyscale, so content need not hold the enum's number.
 */
#include "engine/ui/UiMaterial.h"

#include "engine/FieldVisitor.h"

namespace Engine {

namespace {
constexpr EnumName<Material> SHADING_NAMES[] = {{"Normal", Material::Normal}, {"Greyscale", Material::Greyscale}};
}  // namespace

void UiMaterial::BindFields(FieldVisitor& v) { v.Field("shading", shading, SHADING_NAMES); }

}  // namespace Engine
