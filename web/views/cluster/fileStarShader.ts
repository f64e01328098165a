// The file stars of the 3D map as shaded discs: one point per star, as large
// on screen as its sphere would be, lit like a ball from above. One vertex a
// star instead of a mesh's hundreds of triangles keeps a map of 20,000 stars
// within what software painting draws in a frame.
import { BufferAttribute, BufferGeometry, Points, ShaderMaterial } from 'three';

export const fileStarVertexShader = /* glsl */ `
attribute vec3 color;
attribute float radius;
uniform float uViewHeight;
uniform float uMaxSize;
varying vec3 vColor;
void main() {
  vColor = color;
  vec4 mv = modelViewMatrix * vec4(position, 1.0);
  // Pixels per world unit at depth 1, from the vertical field of view.
  float perUnit = projectionMatrix[1][1] * 0.5 * uViewHeight;
  gl_PointSize = min(2.0 * radius * perUnit / max(-mv.z, 1.0), uMaxSize);
  gl_Position = projectionMatrix * mv;
}
`;

export const fileStarFragmentShader = /* glsl */ `
varying vec3 vColor;
void main() {
  vec2 p = 2.0 * gl_PointCoord - 1.0;
  float r2 = dot(p, p);
  if (r2 > 1.0) discard;
  // The ball's normal at this point of the disc; the light comes from above and in front.
  vec3 normal = vec3(p.x, -p.y, sqrt(1.0 - r2));
  float light = 0.72 + 0.28 * max(dot(normal, normalize(vec3(0.3, 0.6, 0.75))), 0.0);
  gl_FragColor = vec4(vColor * light, 1.0);
}
`;

/**
 * The largest a star's disc is drawn, device px: 48, less in a dense map,
 * where a camera close to the stars would have every disc cover hundreds.
 */
export function maxDiscPx(count: number): number {
  return Math.max(12, Math.min(48, 48 * Math.sqrt(2000 / Math.max(count, 1))));
}

/**
 * A point layer over the stars at `position` (an attribute shared with the
 * glow); colours (as written, unconverted) and radii filled by the caller,
 * radius 0 for a point not drawn. `count` sizes the discs' cap.
 */
export function fileStarLayer(position: BufferAttribute, count: number): Points<BufferGeometry, ShaderMaterial> {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', position);
  geometry.setAttribute('color', new BufferAttribute(new Float32Array(position.count * 3), 3));
  geometry.setAttribute('radius', new BufferAttribute(new Float32Array(position.count), 1));
  const material = new ShaderMaterial({
    vertexShader: fileStarVertexShader,
    fragmentShader: fileStarFragmentShader,
    uniforms: { uViewHeight: { value: 800 }, uMaxSize: { value: maxDiscPx(count) } },
  });
  const layer = new Points(geometry, material);
  layer.frustumCulled = false;
  return layer;
}
