// The point shader of the glow layer and the background sky, and the sky itself.
import { AdditiveBlending, BufferAttribute, BufferGeometry, Points, ShaderMaterial } from 'three';

export const starVertexShader = /* glsl */ `
attribute float size;
attribute vec3 color;
attribute float alpha;
attribute float pulse;
uniform float uTime;
uniform float uScale;
uniform float uMaxSize;
varying vec3 vColor;
varying float vAlpha;
void main() {
  float p = pulse > 0.5 ? 0.82 + 0.18 * sin(2.6 * uTime + 0.05 * position.x) : 1.0;
  vColor = color;
  vAlpha = alpha * p;
  vec4 mv = modelViewMatrix * vec4(position, 1.0);
  gl_PointSize = min(size * p * uScale / max(-mv.z, 1.0), uMaxSize);
  gl_Position = projectionMatrix * mv;
}
`;

export const starFragmentShader = /* glsl */ `
varying vec3 vColor;
varying float vAlpha;
void main() {
  float d = 2.0 * length(gl_PointCoord - vec2(0.5));
  if (d > 1.0) discard;
  float core = smoothstep(0.22, 0.0, d);
  float halo = 0.55 * pow(1.0 - d, 2.6);
  vec3 c = mix(vColor, vec3(1.0, 0.98, 0.94), 0.8 * core);
  gl_FragColor = vec4(c, (halo + core) * vAlpha);
}
`;

export interface StarPoints {
  positions: Float32Array;
  colors: Float32Array;
  sizes: Float32Array;
  alphas: Float32Array;
  pulses: Float32Array;
}

export function starPoints(count: number): StarPoints {
  return {
    positions: new Float32Array(count * 3),
    colors: new Float32Array(count * 3),
    sizes: new Float32Array(count),
    alphas: new Float32Array(count),
    pulses: new Float32Array(count),
  };
}

/** The largest a glow point is drawn, px: 56, less in a dense map, where every halo overlaps hundreds of others. */
export function maxGlowPx(count: number): number {
  return Math.max(16, Math.min(56, 56 * Math.sqrt(2000 / Math.max(count, 1))));
}

/**
 * One point layer on the star shader: transparent, additive, no depth writes,
 * never culled. `position`, when given, is an attribute the layer shares with
 * another (the stars' places, written once for both).
 */
export function starLayer(points: StarPoints, scale: number, maxSize = 56, position?: BufferAttribute): Points<BufferGeometry, ShaderMaterial> {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', position ?? new BufferAttribute(points.positions, 3));
  geometry.setAttribute('color', new BufferAttribute(points.colors, 3));
  geometry.setAttribute('size', new BufferAttribute(points.sizes, 1));
  geometry.setAttribute('alpha', new BufferAttribute(points.alphas, 1));
  geometry.setAttribute('pulse', new BufferAttribute(points.pulses, 1));
  const material = new ShaderMaterial({
    vertexShader: starVertexShader,
    fragmentShader: starFragmentShader,
    uniforms: { uTime: { value: 0 }, uScale: { value: scale }, uMaxSize: { value: maxSize } },
    transparent: true,
    depthWrite: false,
    blending: AdditiveBlending,
  });
  const layer = new Points(geometry, material);
  layer.frustumCulled = false;
  return layer;
}

/** A Park–Miller generator: the same seed gives the same draws. */
export function parkMiller(seed: number): () => number {
  const M = 2147483647;
  let state = seed % M;
  return () => {
    state = (state * 16807) % M;
    return state / M;
  };
}

/** The fixed sky: `count` stars in a shell between radii 2600 and 4400, the same on every start. */
export function makeStarField(count: number): StarPoints {
  const draw = parkMiller(7);
  const points = starPoints(count);
  for (let i = 0; i < count; i++) {
    const h = 2 * draw() - 1;
    const a = 2 * Math.PI * draw();
    const r = 2600 + 1800 * draw();
    const tone = draw();
    const rgb = tone > 0.85 ? [1, 0.86, 0.6] : tone > 0.6 ? [0.75, 0.82, 1] : [0.9, 0.92, 1];
    const s = Math.sqrt(1 - h * h);
    points.positions.set([r * s * Math.cos(a), r * h, r * s * Math.sin(a)], i * 3);
    points.colors.set(rgb, i * 3);
    points.sizes[i] = 18 + 40 * draw();
    points.alphas[i] = 0.25 + 0.5 * draw();
  }
  return points;
}
