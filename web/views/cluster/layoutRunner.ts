// Runs the 3D map's layout where it keeps the page free: in a worker, or,
// where no worker can start, on the page in slices of a few milliseconds
// between which keys, clicks and frames go on.
import { LayoutSimulation, type LayoutGraph } from './layoutSimulation';
import type { LayoutReply, LayoutRequest } from './layoutProtocol';

/** The page's share per slice when the layout runs on it. */
export const SLICE_MS = 8;

/** The layout's positions: read them before the page's next `drew`, which hands the buffer back. */
export type PositionsCallback = (positions: Float32Array, done: boolean) => void;

function startWorker(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./layout.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
}

export class LayoutRunner {
  private worker: Worker | null;
  private generation = 0;
  private graph: LayoutGraph | null = null;
  // The page's own stepping, where there is no worker.
  private simulation: LayoutSimulation | null = null;
  private slice: ReturnType<typeof setTimeout> | undefined;
  /** Whether the page has drawn the positions given last; only then does it get newer ones. */
  private drawn = true;
  private unsent = false;
  /** The worker's buffer of the positions given last, to hand back. */
  private lent: Float32Array | null = null;

  constructor(
    private readonly onPositions: PositionsCallback,
    useWorker = true,
  ) {
    this.worker = useWorker ? startWorker() : null;
    this.worker?.addEventListener('message', (event: MessageEvent<LayoutReply>) => {
      if (event.data.generation !== this.generation) return;
      this.lent = event.data.positions;
      this.onPositions(event.data.positions, event.data.done);
    });
    // A worker that cannot run (its script refused, say): the page steps the layout itself.
    this.worker?.addEventListener('error', () => {
      this.worker?.terminate();
      this.worker = null;
      if (this.graph) this.start(this.graph);
    });
  }

  /** Lays out a new graph, from the positions it carries; the previous one stops. */
  start(graph: LayoutGraph): void {
    this.generation += 1;
    this.graph = graph;
    if (this.worker) {
      // The graph goes on being the fallback's, so the worker gets a copy of the positions.
      const sent: LayoutGraph = { ...graph, positions: graph.positions.slice() };
      this.worker.postMessage({ type: 'start', generation: this.generation, graph: sent } satisfies LayoutRequest);
      return;
    }
    clearTimeout(this.slice);
    this.simulation = new LayoutSimulation(graph, this.simulation ?? undefined);
    this.drawn = true;
    const generation = this.generation;
    const step = () => {
      const simulation = this.simulation;
      if (!simulation || generation !== this.generation) return;
      const done = simulation.run(SLICE_MS);
      this.unsent = true;
      if (this.drawn) this.give();
      if (!done) this.slice = setTimeout(step, 0);
    };
    this.slice = setTimeout(step, 0);
  }

  private give(): void {
    const simulation = this.simulation;
    if (!simulation) return;
    this.drawn = false;
    this.unsent = false;
    this.onPositions(simulation.positions(), simulation.done);
  }

  /** The page has drawn the positions it got last: newer ones may come. */
  drew(): void {
    if (this.worker) {
      const buffer = this.lent ?? new Float32Array(0);
      this.lent = null;
      this.worker.postMessage({ type: 'drawn', generation: this.generation, buffer } satisfies LayoutRequest, [buffer.buffer]);
      return;
    }
    this.drawn = true;
    if (this.unsent) this.give();
  }

  dispose(): void {
    this.generation += 1;
    clearTimeout(this.slice);
    this.simulation = null;
    this.graph = null;
    this.worker?.terminate();
    this.worker = null;
  }
}
