// The flat cluster map: a graphology graph laid out from a circle of systems
// and rings of files, settled by ForceAtlas2 and drawn by sigma.
import Graph from 'graphology';
import forceAtlas2 from 'graphology-layout-forceatlas2';
import Sigma from 'sigma';
import { agentIdentity } from '../../shell/kit/identity';
import {
  endId,
  fileStarId,
  orbitDistance,
  systemId,
  type ClusterLink,
  type ClusterNode,
  type ClusterScene,
  type SceneCallbacks,
} from './graph';
import { flatLook, themedHover, type FlatLook } from './flatLook';

const AGENT_PREFIX = 'agent:';

/** The colour as a hex text, which the 2D library reads in any form (identities may be hsl). */
function hexColor(color: string): string {
  if (color.startsWith('#')) return color;
  const ctx = document.createElement('canvas').getContext('2d');
  if (!ctx) return color;
  ctx.fillStyle = color;
  return ctx.fillStyle;
}
const DIM_COLOR = '#2f3550';
/** From this many nodes on, the circle and rings stay as they are. */
export const LAYOUT_LIMIT = 4000;

export interface NodeAttributes {
  x: number;
  y: number;
  size: number;
  color: string;
  label: string;
  zIndex: number;
  highlighted?: boolean;
  forceLabel?: boolean;
}

export interface EdgeAttributes {
  hidden: boolean;
  size: number;
}

/** The circle and ring positions of the stars, before ForceAtlas2. */
export function flatPositions(nodes: readonly ClusterNode[]): Map<string, { x: number; y: number }> {
  const systems = nodes.filter((node) => node.kind === 'system');
  const n = systems.length;
  const radius = 260 + 40 * n;
  const at = new Map<string, { x: number; y: number }>();
  systems.forEach((node, i) => {
    const angle = (2 * Math.PI * i) / Math.max(n, 1);
    at.set(node.id, { x: radius * Math.cos(angle), y: radius * Math.sin(angle) });
  });
  let k = 0;
  for (const node of nodes) {
    if (node.kind !== 'file') continue;
    const centre = at.get(systemId(node.project)) ?? { x: 0, y: 0 };
    const angle = (k * 2.399) % (2 * Math.PI);
    const r = 0.9 * orbitDistance(node.type);
    at.set(node.id, { x: centre.x + r * Math.cos(angle), y: centre.y + r * Math.sin(angle) });
    k++;
  }
  return at;
}

/** Fills the graph with the stars and their links, laid out. */
export function fillGraph(graph: Graph<NodeAttributes, EdgeAttributes>, nodes: readonly ClusterNode[], links: readonly ClusterLink[]) {
  graph.clear();
  const at = flatPositions(nodes);
  for (const node of nodes) {
    const { x, y } = at.get(node.id) ?? { x: 0, y: 0 };
    const system = node.kind === 'system';
    graph.addNode(node.id, {
      x,
      y,
      size: system ? 14 : 2 + 1.6 * node.val,
      color: !system && node.dim ? DIM_COLOR : node.color,
      label: node.title,
      zIndex: system ? 2 : 1,
    });
  }
  for (const link of links) {
    const source = endId(link.source);
    const target = endId(link.target);
    if (!graph.hasNode(source) || !graph.hasNode(target) || graph.hasDirectedEdge(source, target)) continue;
    graph.addDirectedEdge(source, target, { hidden: link.kind === 'orbit', size: 0.5 });
  }
  if (graph.order < LAYOUT_LIMIT) {
    forceAtlas2.assign(graph, {
      iterations: 60,
      settings: { gravity: 0.4, scalingRatio: 6, slowDown: 4, barnesHutOptimize: graph.order > 500 },
    });
  }
}

type LayerOptions = Parameters<Sigma['createWebGLContext']>[1];

/**
 * The 2D library with antialiased drawing layers. It asks for layers without
 * antialiasing, and WebKitGTK does not show such a layer that was drawn only
 * once: the flat map, drawn on demand, showed its names but not its stars.
 */
class FlatRenderer extends Sigma<NodeAttributes, EdgeAttributes> {
  override createWebGLContext(id: string, options: LayerOptions = {}): WebGLRenderingContext {
    return super.createWebGLContext(id, { antialias: true, ...options } as LayerOptions);
  }
}

export class Flat2D implements ClusterScene {
  reducedMotion = false;
  private readonly el: HTMLElement;
  private byId = new Map<string, ClusterNode>();
  private readonly graph = new Graph<NodeAttributes, EdgeAttributes>();
  private readonly sigma: Sigma<NodeAttributes, EdgeAttributes>;
  private selected: string | null = null;
  private readonly theme: MutationObserver;
  private look: FlatLook;

  constructor(container: HTMLElement, callbacks: SceneCallbacks) {
    this.el = container;
    this.look = flatLook(container);
    const { labelColor, labelFont } = this.look;
    this.sigma = new FlatRenderer(this.graph, container, {
      zIndex: true,
      allowInvalidContainer: true,
      labelColor,
      labelFont,
      defaultDrawNodeHover: themedHover(() => this.look),
    });
    // Labels are drawn on a canvas, so they follow the theme by hand.
    this.theme = new MutationObserver(() => {
      this.look = flatLook(container);
      this.sigma.setSetting('labelColor', this.look.labelColor);
      this.sigma.setSetting('labelFont', this.look.labelFont);
    });
    this.theme.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    this.sigma.on('clickNode', ({ node }) => callbacks.onSelect(this.byId.get(node) ?? null));
    this.sigma.on('clickStage', () => callbacks.onSelect(null));
  }

  setData(nodes: ClusterNode[], links: ClusterLink[]): void {
    this.byId = new Map(nodes.map((node) => [node.id, node]));
    fillGraph(this.graph, nodes, links);
    if (this.selected !== null && this.graph.hasNode(this.selected)) {
      this.graph.setNodeAttribute(this.selected, 'highlighted', true);
    }
    this.sigma.refresh();
  }

  select(id: string | null): void {
    if (this.selected !== null && this.graph.hasNode(this.selected)) {
      this.graph.removeNodeAttribute(this.selected, 'highlighted');
    }
    this.selected = id;
    if (id === null || !this.graph.hasNode(id)) return;
    this.graph.setNodeAttribute(id, 'highlighted', true);
    const shown = this.sigma.getNodeDisplayData(id);
    if (shown) void this.sigma.getCamera().animate({ x: shown.x, y: shown.y, ratio: 0.5 }, { duration: this.duration(500) });
  }

  focus(id: string | null): void {
    this.select(id);
  }

  fit(): void {
    void this.sigma.getCamera().animate({ x: 0.5, y: 0.5, ratio: 1, angle: 0 }, { duration: this.duration(400) });
  }

  private duration(ms: number): number {
    return this.reducedMotion ? 0 : ms;
  }

  agentEvent(agent: string, project: string | undefined, fileId: string | undefined): void {
    if (!project) return;
    const file = fileId ? fileStarId(project, fileId) : null;
    const target = file && this.graph.hasNode(file) ? file : systemId(project);
    if (!this.graph.hasNode(target)) return;
    const { x, y } = this.graph.getNodeAttributes(target);
    const who = agentIdentity(agent);
    const marker: NodeAttributes = {
      x: x + 12,
      y: y + 12,
      size: 7,
      color: hexColor(who.color),
      label: `◉ ${who.label}`,
      zIndex: 3,
      forceLabel: true,
    };
    this.graph.mergeNode(AGENT_PREFIX + agent, marker);
  }

  agentGone(agent: string): void {
    if (this.graph.hasNode(AGENT_PREFIX + agent)) this.graph.dropNode(AGENT_PREFIX + agent);
  }

  dispose(): void {
    this.theme.disconnect();
    this.sigma.kill();
    this.el.remove();
  }
}
