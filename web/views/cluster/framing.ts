// Where the 3D map's camera goes to show a set of stars, and how it keeps
// them in view while the layout still moves them.
import { Vector3, type PerspectiveCamera } from 'three';

export interface Placed {
  x?: number;
  y?: number;
  z?: number;
}

export interface View {
  position: Vector3;
  lookAt: Vector3;
}

/** The direction the camera looks from, toward the stars it frames. */
const FROM = new Vector3(0.28, 0.42, 1).normalize();

/** Distances of one framing, kept from call to call: a map of thousands frames often while it settles. */
let scratch = new Float64Array(1024);

const isPlaced = (s: Placed): s is Required<Placed> =>
  Number.isFinite(s.x) && Number.isFinite(s.y) && Number.isFinite(s.z);

/**
 * The view that fits the placed stars that `include` accepts: looking at
 * their centroid, far enough that 97 % of them lie within the narrower field
 * of view, times `margin`. Null when none is placed.
 */
export function frameView<T extends Placed>(
  stars: readonly T[],
  camera: PerspectiveCamera,
  margin: number,
  include: (star: T) => boolean = () => true,
): View | null {
  let count = 0;
  const centre = new Vector3();
  for (const s of stars) {
    if (!isPlaced(s) || !include(s)) continue;
    centre.set(centre.x + s.x, centre.y + s.y, centre.z + s.z);
    count++;
  }
  if (count === 0) return null;
  centre.divideScalar(count);
  if (scratch.length < count) scratch = new Float64Array(count * 2);
  let k = 0;
  for (const s of stars) {
    if (isPlaced(s) && include(s)) scratch[k++] = Math.hypot(s.x - centre.x, s.y - centre.y, s.z - centre.z);
  }
  const distances = scratch.subarray(0, count).sort();
  const radius = Math.max(60, distances[Math.min(count - 1, Math.floor(0.97 * count))] ?? 0);
  const v = (camera.fov * Math.PI) / 180;
  const h = 2 * Math.atan(Math.tan(v / 2) * camera.aspect);
  const distance = (radius * margin) / Math.sin(Math.min(v, h) / 2);
  return { position: FROM.clone().multiplyScalar(distance).add(centre), lookAt: centre };
}

/** How long the following camera takes to close most of its way to a moving view. */
const FOLLOW_MS = 250;

/**
 * One step of a camera following a view: closes a share of the way that
 * grows with the time since the last step. Answers whether it is there.
 */
export function followStep(current: View, target: View, dtMs: number): boolean {
  const k = 1 - Math.exp(-Math.min(dtMs, 200) / FOLLOW_MS);
  current.position.lerp(target.position, k);
  current.lookAt.lerp(target.lookAt, k);
  const near = 0.002 * target.position.distanceTo(target.lookAt) + 0.05;
  return current.position.distanceTo(target.position) < near && current.lookAt.distanceTo(target.lookAt) < near;
}
