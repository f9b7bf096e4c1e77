// Reads the 8-bit RGB/RGBA PNGs that chromium's screenshots are, enough to
// compare regions of them.
'use strict';
const zlib = require('zlib');

function decode(buffer) {
  let at = 8, width = 0, height = 0, colorType = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6)) throw new Error('only 8-bit RGB(A) PNGs are read');
      colorType = body[9];
    } else if (type === 'IDAT') data.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  const channels = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const line = Buffer.alloc(stride), previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    raw.copy(line, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0, up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += left;
      else if (filter === 2) v += up;
      else if (filter === 3) v += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        v += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = v & 255;
    }
    line.copy(previous);
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = line[x * channels];
      out[(y * width + x) * 4 + 1] = line[x * channels + 1];
      out[(y * width + x) * 4 + 2] = line[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
  }
  return { width, height, pixels: out };
}

// Mean colour, spread (how far from flat) and saturation of a square around (cx, cy).
function region(image, cx, cy, half) {
  let n = 0, r = 0, g = 0, b = 0, sat = 0, r2 = 0;
  for (let y = Math.max(0, Math.round(cy - half)); y < Math.min(image.height, Math.round(cy + half)); y++) {
    for (let x = Math.max(0, Math.round(cx - half)); x < Math.min(image.width, Math.round(cx + half)); x++) {
      const i = (y * image.width + x) * 4;
      const R = image.pixels[i], G = image.pixels[i + 1], B = image.pixels[i + 2];
      r += R; g += G; b += B; r2 += R * R;
      sat += Math.max(R, G, B) - Math.min(R, G, B);
      n++;
    }
  }
  return { r: r / n, g: g / n, b: b / n, saturation: sat / n, spread: Math.sqrt(r2 / n - (r / n) ** 2) };
}

// Mean absolute difference per channel between two same-sized images, over a square.
function difference(a, b, cx, cy, half) {
  let n = 0, d = 0;
  for (let y = Math.max(0, Math.round(cy - half)); y < Math.min(a.height, Math.round(cy + half)); y++) {
    for (let x = Math.max(0, Math.round(cx - half)); x < Math.min(a.width, Math.round(cx + half)); x++) {
      const i = (y * a.width + x) * 4;
      d += Math.abs(a.pixels[i] - b.pixels[i]) + Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) +
           Math.abs(a.pixels[i + 2] - b.pixels[i + 2]);
      n += 3;
    }
  }
  return d / n;
}

module.exports = { decode, region, difference };
