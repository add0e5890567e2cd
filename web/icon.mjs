// The home-screen icon, drawn here: a route swept across the page's night blue, with the car at
// its end. Shapes are distance fields, so every size is drawn sharp and smooth.
import zlib from "node:zlib";

export const background = [0x14, 0x1a, 0x24];
const route = [0xf2, 0xb5, 0x44];
const car = [0xe8, 0x55, 0x4a];

// The route: a cubic curve in unit coordinates (y down), sampled finely.
const curve = (() => {
  const p = [[0.2, 0.8], [0.25, 0.3], [0.75, 0.7], [0.78, 0.24]];
  const out = [];
  for (let i = 0; i <= 64; ++i) {
    const t = i / 64, u = 1 - t;
    const w = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
    out.push([0, 1].map((k) => w.reduce((s, wi, j) => s + wi * p[j][k], 0)));
  }
  return out;
})();

function segmentDistance(x, y, [ax, ay], [bx, by]) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - ax - t * dx, y - ay - t * dy);
}

function roundedBoxDistance(x, y, half, radius) {
  const qx = Math.abs(x - 0.5) - half + radius, qy = Math.abs(y - 0.5) - half + radius;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - radius;
}

// RGBA pixels. A maskable icon fills its whole square and keeps the drawing inside the middle
// 80 % the launcher may crop to; the plain one is a rounded square on transparency.
export function drawIcon(size, maskable) {
  const pixels = Buffer.alloc(size * size * 4);
  const scale = maskable ? 0.72 : 0.9;
  const px = 1 / size;
  const cover = (d) => Math.max(0, Math.min(1, 0.5 - d / px));  // signed distance to coverage
  for (let j = 0; j < size; ++j) {
    for (let i = 0; i < size; ++i) {
      const x = (i + 0.5) / size, y = (j + 0.5) / size;
      const base = maskable ? 1 : cover(roundedBoxDistance(x, y, 0.47, 0.1));
      // The drawing's own coordinates, shrunk about the centre.
      const u = 0.5 + (x - 0.5) / scale, v = 0.5 + (y - 0.5) / scale;
      let d = Infinity;
      for (let k = 1; k < curve.length; ++k) d = Math.min(d, segmentDistance(u, v, curve[k - 1], curve[k]));
      const stroke = cover((d - 0.055) * scale);
      const [cx, cy] = curve[curve.length - 1];
      const body = cover((Math.hypot(u - cx, v - cy) - 0.1) * scale);
      let c = background;
      c = c.map((b, n) => b + (route[n] - b) * stroke);
      c = c.map((b, n) => b + (car[n] - b) * body);
      const o = (j * size + i) * 4;
      pixels[o] = Math.round(c[0]);
      pixels[o + 1] = Math.round(c[1]);
      pixels[o + 2] = Math.round(c[2]);
      pixels[o + 3] = Math.round(255 * base);
    }
  }
  return pixels;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An 8-bit RGBA PNG, the same bytes for the same pixels.
export function encodePng(width, height, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, chunk("IHDR", header), chunk("IDAT", zlib.deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}
