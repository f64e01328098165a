// Reads the 8-bit RGB or RGBA PNG files that Chromium's screenshots are, so
// tests can count what was drawn. Node's zlib does the inflating.
import { inflateSync } from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/** { width, height, channels, data } with the rows unfiltered. */
export function readPng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const parts = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8];
      const colour = body[9];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || body[12] !== 0) throw new Error('only 8-bit RGB(A) PNGs without interlacing');
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      parts.push(body);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? data[out + x - channels] : 0;
      const b = y > 0 ? data[out - stride + x] : 0;
      const c = x >= channels && y > 0 ? data[out - stride + x - channels] : 0;
      const v = line[x];
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`bad PNG filter ${filter}`);
      data[out + x] = (v + predictor) & 0xff;
    }
  }
  return { width, height, channels, data };
}

/** How many pixels are brighter than `threshold` (the sum of R, G and B). */
export function brightPixels(png, threshold = 360) {
  let count = 0;
  for (let i = 0; i < png.data.length; i += png.channels) {
    if (png.data[i] + png.data[i + 1] + png.data[i + 2] > threshold) count++;
  }
  return count;
}

/** The mean brightness of a picture, 0 to 765 (the sum over R, G and B). */
export function meanBrightness(png) {
  let sum = 0;
  for (let i = 0; i < png.data.length; i += png.channels) sum += png.data[i] + png.data[i + 1] + png.data[i + 2];
  return Math.round(sum / (png.width * png.height));
}

/** How many pixels of two pictures of one size differ by more than `threshold` (the sum over R, G and B). */
export function differingPixels(a, b, threshold = 60) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('pictures of different sizes');
  let count = 0;
  for (let i = 0; i < a.width * a.height; i++) {
    const [p, q] = [i * a.channels, i * b.channels];
    const diff = Math.abs(a.data[p] - b.data[q]) + Math.abs(a.data[p + 1] - b.data[q + 1]) + Math.abs(a.data[p + 2] - b.data[q + 2]);
    if (diff > threshold) count++;
  }
  return count;
}
