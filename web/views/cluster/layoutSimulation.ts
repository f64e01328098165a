// The 3D map's force layout: d3-force-3d with the map's forces, stepped by
// whoever holds it (the layout worker, or the page in short slices where
// there is no worker). It knows nodes by index and id only; what they look
// like stays with the renderer.
import {
  forceCenter,
  forceLink,
  forceManyBody,
  forceSimulation,
  type ForceSimulation,
  type SimulationNodeDatum,
} from 'd3-force-3d';

/** Ticks run before the first picture of a new graph where the budget allows, and after it. */
export const WARMUP_TICKS = 80;
export const COOLDOWN_TICKS = 160;

/** A graph for the layout: flat arrays, so it crosses to a worker cheaply. */
export interface LayoutGraph {
  /** 1 for a system star, 0 for a file star. */
  systems: Uint8Array;
  /** Each node's index in the graph laid out before, whose motion it carries on; -1 for a new node. */
  carried: Int32Array;
  /** x, y, z of each node; NaN where the layout is to place the node itself. */
  positions: Float32Array;
  /** Link ends (node indices), rest lengths and strengths. */
  sources: Uint32Array;
  targets: Uint32Array;
  distances: Float32Array;
  strengths: Float32Array;
}

interface LayoutNode extends SimulationNodeDatum {
  system: boolean;
}

interface LayoutLink {
  source: number | LayoutNode;
  target: number | LayoutNode;
  distance: number;
  strength: number;
}

export class LayoutSimulation {
  private readonly simulation: ForceSimulation<LayoutNode>;
  private readonly nodes: LayoutNode[];
  private ticks = 0;

  /** `previous` lends its velocities to the nodes that carry on, so a restart does not jolt them. */
  constructor(graph: LayoutGraph, previous?: LayoutSimulation) {
    this.nodes = Array.from(graph.systems, (system, i) => {
      const node: LayoutNode = { system: system === 1 };
      const [x, y, z] = [graph.positions[3 * i], graph.positions[3 * i + 1], graph.positions[3 * i + 2]];
      if (Number.isFinite(x) && Number.isFinite(y) && Number.isFinite(z)) Object.assign(node, { x, y, z });
      const old = previous?.nodes[graph.carried[i] ?? -1];
      if (old && node.x !== undefined) Object.assign(node, { vx: old.vx, vy: old.vy, vz: old.vz });
      return node;
    });
    const links: LayoutLink[] = Array.from(graph.sources, (source, i) => ({
      source,
      target: graph.targets[i] ?? 0,
      distance: graph.distances[i] ?? 40,
      strength: graph.strengths[i] ?? 0.03,
    }));
    this.simulation = forceSimulation<LayoutNode>([], 3)
      .alphaDecay(0.035)
      .velocityDecay(0.35)
      .nodes(this.nodes)
      .force(
        'link',
        forceLink<LayoutNode, LayoutLink>(links)
          .distance((link) => link.distance)
          .strength((link) => link.strength),
      )
      .force(
        'charge',
        forceManyBody<LayoutNode>()
          .strength((node) => (node.system ? -2600 : -14))
          .distanceMax(900),
      )
      .force('center', forceCenter<LayoutNode>())
      .stop();
  }

  get done(): boolean {
    return this.ticks >= WARMUP_TICKS + COOLDOWN_TICKS;
  }

  get size(): number {
    return this.nodes.length;
  }

  get tickCount(): number {
    return this.ticks;
  }

  /** One step of the layout; nothing once it is done. */
  tick(): void {
    if (this.done) return;
    this.simulation.tick();
    this.ticks += 1;
  }

  /** Steps for up to `ms` milliseconds (at least one step); answers whether the layout is done. */
  run(ms: number, until = WARMUP_TICKS + COOLDOWN_TICKS): boolean {
    const end = performance.now() + ms;
    do this.tick();
    while (!this.done && this.ticks < until && performance.now() < end);
    return this.done;
  }

  /** x, y, z of every node, in graph order. */
  positions(into: Float32Array = new Float32Array(this.nodes.length * 3)): Float32Array {
    this.nodes.forEach((node, i) => {
      into[3 * i] = node.x ?? 0;
      into[3 * i + 1] = node.y ?? 0;
      into[3 * i + 2] = node.z ?? 0;
    });
    return into;
  }
}
