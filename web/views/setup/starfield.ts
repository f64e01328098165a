// The stars of the onboarding's art side: where each one is drawn at a frame.

export interface Star {
  x: number;
  y: number;
  /** Depth, 0.2 to 1: nearer stars are larger, brighter and drift faster. */
  z: number;
  /** Phase of the twinkle. */
  t: number;
}

export const STAR_COUNT = 260;

export function makeStars(random: () => number = Math.random, count = STAR_COUNT): Star[] {
  const stars: Star[] = [];
  for (let k = 0; k < count; k++) {
    stars.push({ x: random(), y: random(), z: 0.2 + random() * 0.8, t: random() * 6.28 });
  }
  return stars;
}

export function pixelRatio(devicePixelRatio: number | undefined): number {
  return Math.min(2, devicePixelRatio || 1);
}

export interface StarDot {
  x: number;
  y: number;
  radius: number;
  color: string;
}

/** One star at frame time `time` (ms) on a canvas of the given pixel size. */
export function starDot(star: Star, time: number, still: boolean, width: number, height: number, ratio: number): StarDot {
  const drift = still ? 0 : time * 0.000004 * star.z;
  const alpha = still ? 0.8 : 0.55 + 0.45 * Math.sin(time * 0.0012 * star.z + star.t);
  const color = star.z > 0.92 ? `rgba(157,180,255,${alpha})` : `rgba(220,230,255,${alpha * star.z})`;
  return { x: ((star.x + drift) % 1) * width, y: star.y * height, radius: star.z * 1.5 * ratio, color };
}
