// What the page and the layout worker say to each other.
import type { LayoutGraph } from './layoutSimulation';

/** The longest the first picture of a new graph waits for warm-up steps. */
export const WARMUP_BUDGET_MS = 100;
/** How long the worker steps between looks at its messages. */
export const STEP_MS = 40;

/**
 * A new graph to lay out, which replaces the one before; or word that the
 * page has drawn the last positions it got, with their buffer back for the
 * next ones. The worker sends positions only after such word, so they never
 * pile up faster than the page draws them, and no message makes a new buffer.
 */
export type LayoutRequest =
  | { type: 'start'; generation: number; graph: LayoutGraph }
  | { type: 'drawn'; generation: number; buffer: Float32Array };

export interface LayoutReply {
  generation: number;
  /** x, y, z per node of that generation's graph. */
  positions: Float32Array;
  done: boolean;
}
