#pragma once

// The texels a turned picture's row reads, nearest texel, positions stepping
// in 16.16 fixed point: out[i] = texels[((v + i * dv) >> 16) * pitch + ((u + i * du) >> 16)].

#include <cstdint>

namespace Engine::TexelFetch {

// Every position of the row must be inside the picture.
void Row(const uint32_t* texels, int pitch, int32_t u, int32_t v, int32_t du, int32_t dv, uint32_t* out, int count);

// The same a texel at a time, on any processor.
void RowPlain(const uint32_t* texels, int pitch, int32_t u, int32_t v, int32_t du, int32_t dv, uint32_t* out, int count);

}  // namespace Engine::TexelFetch
