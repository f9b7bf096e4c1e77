#pragma once

// The blend loops built for wider lanes than the plain ones (see
// PixelBlend.h for the arithmetic they share). Only x86-64 has them; the
// dispatch in PixelBlend.cpp picks among them.

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ENGINE_PIXEL_BLEND_X86 1
#else
#define ENGINE_PIXEL_BLEND_X86 0
#endif

namespace Engine::PixelBlend::Lanes {

#if ENGINE_PIXEL_BLEND_X86
// Four pixels a step, every x86-64 processor has these.
void OverSse2(const uint32_t* src, uint32_t* dst, int count);
void OverTintedSse2(const uint32_t* src, uint32_t* dst, int count, const uint16_t (&factors)[4]);
// Eight pixels a step, for processors with AVX2 only.
void OverAvx2(const uint32_t* src, uint32_t* dst, int count);
void OverTintedAvx2(const uint32_t* src, uint32_t* dst, int count, const uint16_t (&factors)[4]);
#endif

}  // namespace Engine::PixelBlend::Lanes
