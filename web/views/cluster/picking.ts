// Which star lies under the pointer on the 3D map: every star projected to
// the screen once per question, the nearest whose disc holds the point. Stars
// are drawn in one batch, so there is no object per star to cast a ray at.
import { Matrix4, Vector4, type PerspectiveCamera } from 'three';

export interface PickableStar {
  x?: number;
  y?: number;
  z?: number;
}

/** Smallest disc, in px, that a star answers to: a far star stays easy to hit. */
export const MIN_PICK_PX = 6;

const clipMatrix = new Matrix4();
const point = new Vector4();

/**
 * The index of the star under (px, py) — px and py in pixels from the top
 * left of a view of width × height — or -1. A star answers within its
 * sphere's radius on screen (`radius` in world units), at least MIN_PICK_PX;
 * of several, the one nearest the camera.
 */
export function pickStar(
  stars: readonly PickableStar[],
  radius: (index: number) => number,
  camera: PerspectiveCamera,
  width: number,
  height: number,
  px: number,
  py: number,
): number {
  camera.updateMatrixWorld();
  clipMatrix.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse);
  // Pixels per world unit at depth 1.
  const scale = (height / 2) * camera.projectionMatrix.elements[5]!;
  let best = -1;
  let bestDepth = Infinity;
  stars.forEach((star, i) => {
    if (star.x === undefined || star.y === undefined || star.z === undefined) return;
    point.set(star.x, star.y, star.z, 1).applyMatrix4(clipMatrix);
    const depth = point.w;
    if (depth <= camera.near || depth >= bestDepth || point.z / depth > 1) return;
    const sx = ((point.x / depth + 1) / 2) * width;
    const sy = ((1 - point.y / depth) / 2) * height;
    const r = Math.max(MIN_PICK_PX, (radius(i) * scale) / depth);
    if ((sx - px) ** 2 + (sy - py) ** 2 > r * r) return;
    best = i;
    bestDepth = depth;
  });
  return best;
}
