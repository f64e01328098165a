// The 3D cluster map. 3d-force-graph is its stage: the three.js renderer, the
// camera with its orbit controls and animated moves, the page labels' renderer
// and the click that is no drag. The stars are this renderer's own objects
// (file stars one point layer, links one batch, a glow layer, the sky);
// the force layout runs off the page's thread (layoutRunner), and the
// renderer draws only when something changed (frameLoop).
import ForceGraph3D, { type ForceGraph3DInstance } from '3d-force-graph';
import {
  AmbientLight,
  BufferAttribute,
  Vector3,
  type BufferGeometry,
  type CanvasTexture,
  type PerspectiveCamera,
  type Points,
  type ShaderMaterial,
} from 'three';
import type { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { CSS2DObject, CSS2DRenderer } from 'three/examples/jsm/renderers/CSS2DRenderer.js';
import { agentIdentity } from '../../shell/kit/identity';
import { astronautMotion, astronautTexture, disposeAstronaut, flightMs, makeAstronaut, stepAstronaut, type Astronaut } from './astronaut';
import { FrameLoop, type Motion } from './frameLoop';
import { followStep, frameView, type View } from './framing';
import {
  endId,
  fileStarId,
  orbitDistance,
  systemId,
  type ClusterLink,
  type ClusterNode,
  type ClusterScene,
  type FrameStats,
  type SceneCallbacks,
} from './graph';
import { LabelLayout } from './labels';
import { LayoutRunner } from './layoutRunner';
import type { LayoutGraph } from './layoutSimulation';
import { pickStar } from './picking';
import { FileStars, LinkLines, SYSTEM_RADIUS, SystemStars, colorChannels, fileRadius, placed } from './starObjects';
import { makeStarField, maxGlowPx, starLayer, starPoints } from './starShader';

export { dimColor } from './starObjects';

const MAX_INTERVALS = 600;
const LAYOUT_FIELDS: ReadonlySet<string> = new Set(['x', 'y', 'z', 'vx', 'vy', 'vz', 'fx', 'fy', 'fz']);

/** Every field of `from` but its place and motion into `to`: a held star keeps where it is. */
function copyLooks(from: ClusterNode, to: ClusterNode): void {
  const source = from as unknown as Record<string, unknown>;
  const target = to as unknown as Record<string, unknown>;
  for (const key in source) if (!LAYOUT_FIELDS.has(key)) target[key] = source[key];
}
/** How often the pointer's star is looked for while it moves, ms. */
const HOVER_MS = 50;
/** Longer than the library takes to apply a new size (it waits a millisecond, then clears the canvas). */
const RESIZE_SETTLE_MS = 50;

export function lookSignature(node: ClusterNode): string {
  return `${node.color}${node.dim ? 'd' : ''}${node.val}${node.recency.toFixed(2)}${node.title}`;
}

export function shapeKey(nodes: readonly ClusterNode[], links: readonly ClusterLink[]): string {
  const ids = nodes.map((node) => node.id).join('|');
  const edges = links.map((link) => `${endId(link.source)}>${endId(link.target)}`).join('|');
  return `${ids}#${edges}`;
}

/** The frame-interval statistics of the meter. */
export function frameStats(dts: readonly number[], nodes: number, drawCalls: number): FrameStats {
  const sorted = [...dts].sort((a, b) => a - b);
  const count = sorted.length;
  const q = (f: number) => (count === 0 ? 0 : (sorted[Math.min(count - 1, Math.floor(count * f))] ?? 0));
  const avg = sorted.reduce((sum, v) => sum + v, 0) / Math.max(count, 1);
  const two = (v: number) => Math.round(v * 100) / 100;
  return {
    frames: count,
    avgMs: two(avg),
    p95Ms: two(q(0.95)),
    p99Ms: two(q(0.99)),
    maxMs: two(sorted[count - 1] ?? 0),
    fps: Math.round((1000 / (avg === 0 ? 1 : avg)) * 10) / 10,
    nodes,
    drawCalls,
  };
}

/**
 * How far from its system star a new file star starts, on each axis: 10
 * units, more when many arrive at once, so that thousands start no denser
 * than fifty do (a dense ball near the camera costs every frame a fortune).
 */
export function newStarReach(arrivingInSystem: number): number {
  return 10 * Math.max(1, Math.cbrt(arrivingInSystem / 50));
}

/** The most wiki links drawn: each is a faint line, and thousands of them cost software painting most of a frame. */
export const MAX_DRAWN_LINKS = 4000;

/** The wiki links to draw: all of them up to the limit, else an even share of them (all still act in the layout). */
export function drawnLinks<T>(links: readonly T[]): T[] {
  if (links.length <= MAX_DRAWN_LINKS) return [...links];
  const every = links.length / MAX_DRAWN_LINKS;
  return Array.from({ length: MAX_DRAWN_LINKS }, (_, i) => links[Math.floor(i * every)] as T);
}

/** Each node's index in the list, by id. */
export function indexById(nodes: readonly ClusterNode[]): Map<string, number> {
  const index = new Map<string, number>();
  nodes.forEach((node, i) => index.set(node.id, i));
  return index;
}

/**
 * The layout's view of the graph: node kinds and positions, link ends and
 * forces, and for each node its index in the graph laid out before
 * (`previous`), whose motion it carries on.
 */
export function layoutGraph(
  nodes: readonly ClusterNode[],
  links: readonly ClusterLink[],
  index: ReadonlyMap<string, number> = indexById(nodes),
  previous: ReadonlyMap<string, number> = new Map(),
): LayoutGraph {
  const systems = new Uint8Array(nodes.length);
  const carried = new Int32Array(nodes.length);
  const positions = new Float32Array(nodes.length * 3).fill(Number.NaN);
  nodes.forEach((node, i) => {
    systems[i] = node.kind === 'system' ? 1 : 0;
    carried[i] = previous.get(node.id) ?? -1;
    if (placed(node)) {
      positions[3 * i] = node.x;
      positions[3 * i + 1] = node.y;
      positions[3 * i + 2] = node.z;
    }
  });
  const sources: number[] = [];
  const targets: number[] = [];
  const distances: number[] = [];
  const strengths: number[] = [];
  for (const link of links) {
    const source = index.get(endId(link.source));
    const target = index.get(endId(link.target));
    if (source === undefined || target === undefined) continue;
    const orbit = link.kind === 'orbit';
    sources.push(source);
    targets.push(target);
    distances.push(orbit ? orbitDistance(nodes[target]?.type ?? '') : 40);
    strengths.push(orbit ? 0.85 : 0.03);
  }
  return {
    systems,
    carried,
    positions,
    sources: Uint32Array.from(sources),
    targets: Uint32Array.from(targets),
    distances: Float32Array.from(distances),
    strengths: Float32Array.from(strengths),
  };
}

/** The drawn wiki links as pairs of node indices (two entries a link). */
export function wikiPairs(links: readonly ClusterLink[], index: ReadonlyMap<string, number>): Uint32Array {
  const pairs: number[] = [];
  for (const link of drawnLinks(links.filter((l) => l.kind === 'wiki'))) {
    const source = index.get(endId(link.source));
    const target = index.get(endId(link.target));
    if (source !== undefined && target !== undefined) pairs.push(source, target);
  }
  return Uint32Array.from(pairs);
}

export class Scene3D implements ClusterScene {
  reducedMotion = false;
  private readonly el: HTMLElement;
  private readonly cb: SceneCallbacks;
  private readonly graph: ForceGraph3DInstance;
  private nodes: ClusterNode[] = [];
  private byId = new Map<string, ClusterNode>();
  private shape = '';
  /** Index of each node of the latest shape, by id. */
  private index = new Map<string, number>();
  private glow: Points<BufferGeometry, ShaderMaterial> | null = null;
  private pulsing = false;
  private readonly stars: Points<BufferGeometry, ShaderMaterial>;
  private readonly files: FileStars;
  private readonly links: LinkLines;
  private readonly systems: SystemStars;
  private readonly focusLabel: CSS2DObject;
  private focusId: string | null = null;
  private readonly astronauts = new Map<string, Astronaut>();
  private readonly textures = new Map<string, CanvasTexture>();
  private readonly loop: FrameLoop;
  private readonly layout: LayoutRunner;
  /** Whether the layout is still moving the stars of the latest shape. */
  private laying = false;
  /** Positions changed since the last frame. */
  private moved = true;
  private last = 0;
  private readonly dts: number[] = [];
  private settled = false;
  private framed = false;
  private home: string | null = null;
  /** Whose stars the camera keeps in view while the layout moves them: a slug, null for all, undefined for none. */
  private follow: string | null | undefined = undefined;
  private camera: View | null = null;
  private followTarget: View | null = null;
  /** The stars' places (x, y, z each, in node order), shared by the glow and the file stars. */
  private places: BufferAttribute | null = null;
  /** Whether every star of the latest shape has a place; the ones without are hidden until they do. */
  private allPlaced = false;
  /** Positions came from the layout since the last frame. */
  private given = false;
  private cameraUntil = 0;
  private controlsMoved = false;
  private readonly ro: ResizeObserver;
  private height = 800;
  private readonly t0 = performance.now();
  private readonly labels: LabelLayout;
  private systemTick = 0;
  private hoverTimer: ReturnType<typeof setTimeout> | undefined;
  private resizeTimer: ReturnType<typeof setTimeout> | undefined;
  private pointer: { x: number; y: number } | null = null;

  constructor(container: HTMLElement, callbacks: SceneCallbacks) {
    this.el = container;
    this.cb = callbacks;
    const graph = new ForceGraph3D(container, {
      controlType: 'orbit',
      extraRenderers: [new CSS2DRenderer() as never],
      rendererConfig: { antialias: true, alpha: true, powerPreference: 'high-performance' },
    });
    this.graph = graph;
    // This renderer's frame loop draws; the library's own stops at once.
    graph.pauseAnimation();
    // The library shows its mouse help until its first update; it never reaches the screen.
    for (const help of container.querySelectorAll<HTMLElement>('.scene-nav-info')) help.style.display = 'none';
    graph.renderer().setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    const controls = graph.controls() as OrbitControls;
    controls.enableDamping = true;
    controls.dampingFactor = 0.08;
    // The user takes the camera: it stops following the layout.
    controls.addEventListener('start', () => {
      this.follow = undefined;
      this.controlsMoved = true;
      this.loop.wake();
    });
    controls.addEventListener('change', () => {
      this.controlsMoved = true;
      this.loop.wake();
    });
    graph
      .backgroundColor('rgba(0,0,0,0)')
      .showNavInfo(false)
      .enableNodeDrag(false)
      .onBackgroundClick((event: MouseEvent) => this.cb.onSelect(this.starAt(event.clientX, event.clientY)));

    const scene = graph.scene();
    scene.add(new AmbientLight(0xbfcfff, 1.2));
    this.stars = starLayer(makeStarField(2200), 300);
    scene.add(this.stars);
    this.files = new FileStars(scene);
    this.links = new LinkLines(scene);
    this.systems = new SystemStars(scene, (label) => this.labels.forget(label));
    const focusElement = document.createElement('div');
    focusElement.className = 'star-label';
    this.focusLabel = new CSS2DObject(focusElement);
    this.focusLabel.visible = false;
    scene.add(this.focusLabel);
    this.labels = new LabelLayout(container, () => graph.camera());

    container.addEventListener('pointermove', this.hover, { passive: true });
    this.layout = new LayoutRunner((positions, done) => this.placeAll(positions, done));
    this.loop = new FrameLoop((t, consecutive) => this.frame(t, consecutive));
    this.ro = new ResizeObserver(() => this.resize());
    this.ro.observe(container);
    this.resize();
  }

  private resize(): void {
    const height = this.el.clientHeight;
    this.height = height || 800;
    if (this.el.clientWidth > 0 && height > 0) this.graph.width(this.el.clientWidth).height(height);
    // The library resizes its canvas a moment later, which clears it: draw after that too.
    clearTimeout(this.resizeTimer);
    this.resizeTimer = setTimeout(this.loop.wake, RESIZE_SETTLE_MS);
    this.loop.wake();
  }

  private get cam(): PerspectiveCamera {
    return this.graph.camera() as PerspectiveCamera;
  }

  private get controls(): OrbitControls {
    return this.graph.controls() as OrbitControls;
  }

  /** The star under a page point, or null for the empty sky. */
  private starAt(clientX: number, clientY: number): ClusterNode | null {
    const rect = this.graph.renderer().domElement.getBoundingClientRect();
    const radius = (i: number) => {
      const node = this.nodes[i];
      return node?.kind === 'file' ? fileRadius(node) : SYSTEM_RADIUS;
    };
    const i = pickStar(this.nodes, radius, this.cam, rect.width, rect.height, clientX - rect.left, clientY - rect.top);
    return this.nodes[i] ?? null;
  }

  private readonly hover = (event: PointerEvent): void => {
    this.pointer = { x: event.clientX, y: event.clientY };
    if (this.hoverTimer !== undefined) return;
    this.hoverTimer = setTimeout(() => {
      this.hoverTimer = undefined;
      if (this.pointer) this.el.style.cursor = this.starAt(this.pointer.x, this.pointer.y) ? 'pointer' : 'grab';
    }, HOVER_MS);
  };

  setData(nodes: ClusterNode[], links: ClusterLink[]): void {
    const key = shapeKey(nodes, links);
    if (key === this.shape) {
      this.patch(nodes);
      return;
    }
    this.shape = key;
    const held = this.byId;
    const arriving = new Map<string, number>();
    for (const node of nodes) if (!held.has(node.id)) arriving.set(node.project, (arriving.get(node.project) ?? 0) + 1);
    const next = nodes.map((node) => {
      const old = held.get(node.id);
      if (old) {
        copyLooks(node, old);
        return old;
      }
      const copy: ClusterNode = { ...node };
      const system = node.kind === 'file' ? held.get(systemId(node.project)) : undefined;
      if (placed(system)) {
        const reach = newStarReach(arriving.get(node.project) ?? 1);
        copy.x = system.x + (Math.random() * 2 - 1) * reach;
        copy.y = system.y + (Math.random() * 2 - 1) * reach;
        copy.z = system.z + (Math.random() * 2 - 1) * reach;
      }
      return copy;
    });
    this.nodes = next;
    this.byId = new Map(next.map((node) => [node.id, node]));
    this.settled = false;
    this.framed = false;
    const index = indexById(next);
    const graph = layoutGraph(next, links, index, this.index);
    this.index = index;
    // The stars' places, written once for the glow and the file stars both; a star not yet placed is hidden.
    const places = graph.positions.slice();
    for (let i = 0; i < places.length; i++) if (!Number.isFinite(places[i])) places[i] = 0;
    this.places = new BufferAttribute(places, 3);
    this.systems.set(next);
    this.files.set(next, this.places);
    this.links.set(wikiPairs(links, index));
    this.buildGlow();
    this.laying = true;
    this.layout.start(graph);
    // The first picture does not wait for the layout: where every star has a place, it is framed now.
    this.allPlaced = next.every(placed);
    if (this.allPlaced) this.firstFraming();
    this.moved = true;
    this.loop.wake();
  }


  /** Data of the same shape: new looks in place; no new layout, no camera move. */
  private patch(nodes: ClusterNode[]): void {
    let changed = false;
    for (const node of nodes) {
      const old = this.byId.get(node.id);
      if (!old || lookSignature(old) === lookSignature(node)) continue;
      copyLooks(node, old);
      changed = true;
    }
    if (!changed) return;
    this.systems.rename();
    this.files.recolor();
    this.buildGlow();
    this.moved = true;
    this.loop.wake();
  }

  /** The layout's positions for the nodes of the latest shape. */
  private placeAll(positions: Float32Array, done: boolean): void {
    this.nodes.forEach((node, i) => {
      node.x = positions[3 * i];
      node.y = positions[3 * i + 1];
      node.z = positions[3 * i + 2];
    });
    (this.places?.array as Float32Array | undefined)?.set(positions);
    this.given = true;
    if (!this.allPlaced) {
      // Stars that had no place yet show from now on.
      this.allPlaced = true;
      this.files.recolor();
      this.buildGlow();
    }
    this.moved = true;
    if (!this.framed) this.firstFraming();
    this.aimFollow();
    if (done) {
      this.laying = false;
      this.settled = true;
      // The camera that followed the layout ends on its final picture.
      const view = this.follow === undefined ? null : this.followedView();
      if (view) this.moveCamera(view.position, view.lookAt, this.duration(600));
      this.follow = undefined;
    }
    this.loop.wake();
  }

  private buildGlow(): void {
    const scene = this.graph.scene();
    if (this.glow) {
      scene.remove(this.glow);
      // A geometry's disposal frees the buffers of all its attributes; the file
      // stars still draw from the places, so they stay out of it.
      if (this.glow.geometry.getAttribute('position') === this.places) this.glow.geometry.deleteAttribute('position');
      this.glow.geometry.dispose();
      this.glow.material.dispose();
    }
    const points = starPoints(this.nodes.length);
    this.pulsing = false;
    this.nodes.forEach((node, i) => {
      const color = colorChannels(node.color, false);
      points.colors[i * 3] = color.r;
      points.colors[i * 3 + 1] = color.g;
      points.colors[i * 3 + 2] = color.b;
      if (!placed(node)) {
        points.sizes[i] = 0;
      } else if (node.kind === 'system') {
        points.sizes[i] = 210 + 3 * node.val;
        points.alphas[i] = 0.9;
      } else {
        points.sizes[i] = (16 + 10 * node.val) * (1 + 0.9 * node.recency);
        points.alphas[i] = node.dim ? 0.12 : 0.42 + 0.5 * node.recency;
      }
      const pulse = node.type === 'task' && node.status === 'active';
      points.pulses[i] = pulse ? 1 : 0;
      this.pulsing ||= pulse;
    });
    const glow = starLayer(points, this.height, maxGlowPx(this.nodes.length), this.places ?? undefined);
    glow.renderOrder = 2;
    this.glow = glow;
    scene.add(glow);
  }

  setHome(slug: string | null): void {
    this.home = slug;
  }

  private homeNodes(): ClusterNode[] {
    return this.home === null ? [] : this.nodes.filter((node) => node.project === this.home);
  }

  /**
   * The first picture of a new shape: the home project when it has more than
   * one star, else everything. While the layout still moves the stars, the
   * camera keeps them in view until it stops.
   */
  private firstFraming(): void {
    this.framed = true;
    const slug = this.homeNodes().length > 1 ? this.home : null;
    if (this.laying) {
      this.follow = slug;
      this.startFollowing();
      return;
    }
    this.frameNodes(slug === null ? this.nodes : this.homeNodes(), this.duration(900), slug === null ? 1.18 : 1.05);
  }

  /** The view of the followed stars as they are placed now. */
  private followedView(): View | null {
    const slug = this.follow;
    const include = slug === null || slug === undefined ? undefined : (node: ClusterNode) => node.project === slug;
    return frameView(this.nodes, this.cam, this.followMargin(), include);
  }

  private followMargin(): number {
    return this.follow === null ? 1.18 : 1.05;
  }

  private startFollowing(): void {
    this.cameraUntil = 0;
    this.camera = { position: this.cam.position.clone(), lookAt: this.controls.target.clone() };
    this.aimFollow();
    this.loop.wake();
  }

  private duration(ms: number): number {
    return this.reducedMotion ? 0 : ms;
  }

  /** Moves the camera so that the nodes fill the view. */
  private frameNodes(nodes: readonly ClusterNode[], duration: number, margin = 1.18): void {
    const view = frameView(nodes, this.cam, margin);
    if (!view) return;
    this.moveCamera(view.position, view.lookAt, duration);
  }

  private moveCamera(position: Vector3, lookAt: Vector3, duration: number): void {
    this.graph.cameraPosition(position, lookAt, duration);
    this.cameraUntil = performance.now() + duration;
    this.loop.wake();
  }

  select(id: string | null): void {
    this.focus(id);
  }

  focus(id: string | null): void {
    this.focusId = id;
    const node = id === null ? undefined : this.byId.get(id);
    const element = this.focusLabel.element;
    this.loop.wake();
    if (!node) {
      this.focusLabel.visible = false;
      return;
    }
    const system = node.kind === 'system';
    element.textContent = node.title;
    element.className = system ? 'star-label focus system' : 'star-label focus';
    this.focusLabel.visible = !system;
    if (!placed(node)) return;
    if (system) {
      this.show(node.project);
      return;
    }
    this.follow = undefined;
    const r = Math.hypot(node.x, node.y, node.z) || 1;
    this.moveCamera(
      new Vector3(node.x + (90 * node.x) / r + 45, node.y + 52.5, node.z + (90 * node.z) / r + 105),
      new Vector3(node.x, node.y, node.z),
      this.duration(900),
    );
  }

  fit(): void {
    this.show(null);
  }

  /**
   * Frames a project's stars (null: all of them). While the layout still
   * moves them the camera keeps them in view until it stops; else it moves
   * there once.
   */
  private show(slug: string | null): void {
    this.follow = slug;
    if (this.laying) {
      this.startFollowing();
      return;
    }
    this.follow = undefined;
    if (slug === null) this.frameNodes(this.nodes, this.duration(700), 1.18);
    else this.frameNodes(this.nodes.filter((n) => n.project === slug), this.duration(900), 1.05);
  }

  private lifted(node: ClusterNode & { x: number; y: number; z: number }): Vector3 {
    return new Vector3(node.x, node.y + (node.kind === 'system' ? 18 : 7), node.z);
  }

  agentEvent(agent: string, project: string | undefined, fileId: string | undefined): void {
    if (!project) return;
    const fileStar = fileId ? this.byId.get(fileStarId(project, fileId)) : undefined;
    const target = fileStar ?? this.byId.get(systemId(project));
    if (!placed(target)) return;
    const now = performance.now();
    let a = this.astronauts.get(agent);
    if (!a) {
      const color = agentIdentity(agent).color;
      let texture = this.textures.get(color);
      if (!texture) {
        texture = astronautTexture(color);
        this.textures.set(color, texture);
      }
      const start = new Vector3(target.x + 160, target.y + 120, target.z + 160);
      a = makeAstronaut(agent, start, texture, now);
      this.graph.scene().add(a.group, a.trail);
      this.astronauts.set(agent, a);
    }
    a.from = a.group.position.clone();
    a.to = this.lifted(target);
    a.targetId = target.id;
    a.start = now;
    a.leaving = false;
    a.dur = flightMs(a.from, a.to, this.reducedMotion);
    this.loop.wake();
  }

  agentGone(agent: string): void {
    const a = this.astronauts.get(agent);
    if (a) a.leaving = true;
    this.loop.wake();
  }

  stats(): FrameStats {
    return frameStats(this.dts, this.nodes.length, this.graph.renderer().info.render.calls);
  }

  /** One frame at time t; says whether the next must come at once, soon, or only when woken. */
  private frame(t: number, consecutive: boolean): Motion {
    if (consecutive && this.last !== 0) {
      this.dts.push(t - this.last);
      if (this.dts.length > MAX_INTERVALS) this.dts.shift();
    }
    const dt = this.last === 0 ? 16 : t - this.last;
    this.last = t;
    const s = (t - this.t0) / 1000;
    const glow = this.glow;
    if (this.moved && this.places) {
      this.moved = false;
      this.places.needsUpdate = true;
      this.links.place(this.places.array);
      this.systems.place();
    }
    // The layout's latest positions are on their way to the screen: it may send newer ones.
    if (this.given) {
      this.given = false;
      this.layout.drew();
    }
    if (glow) {
      const uniforms = glow.material.uniforms as { uTime: { value: number }; uScale: { value: number } };
      uniforms.uTime.value = s;
      uniforms.uScale.value = this.height;
    }
    (this.stars.material.uniforms as { uScale: { value: number } }).uScale.value = this.height;
    this.files.resize(this.height * this.graph.renderer().getPixelRatio());
    const following = this.followCamera(dt);
    const focused = this.focusId === null ? undefined : this.byId.get(this.focusId);
    if (placed(focused)) this.focusLabel.position.set(focused.x, focused.y, focused.z);
    let astronauts: Motion = 'still';
    for (const a of this.astronauts.values()) {
      const target = a.targetId === null ? undefined : this.byId.get(a.targetId);
      if (placed(target)) a.to.copy(this.lifted(target));
      if (!stepAstronaut(a, t, s, this.reducedMotion)) {
        disposeAstronaut(a);
        this.labels.forget(a.label.element);
        this.astronauts.delete(a.agent);
        continue;
      }
      const motion = astronautMotion(a, t, this.reducedMotion);
      if (motion === 'moving') astronauts = 'moving';
      else if (motion === 'bobbing' && astronauts === 'still') astronauts = 'slow';
    }
    this.controlsMoved = false;
    this.draw();
    this.layoutLabels(focused);
    if (following || this.controlsMoved || t < this.cameraUntil || astronauts === 'moving') return 'moving';
    return astronauts === 'slow' || this.pulsing ? 'slow' : 'still';
  }

  /** One picture through the library's own frame step: controls, camera moves, both renderers. */
  private draw(): void {
    this.graph.resumeAnimation();
    this.graph.pauseAnimation();
  }

  /** Where the following camera heads: the view of the followed stars as the layout has them now. */
  private aimFollow(): void {
    this.followTarget = this.follow === undefined ? null : this.followedView();
  }

  /** Moves the camera toward the view of the followed stars; answers whether it still moves. */
  private followCamera(dt: number): boolean {
    const target = this.followTarget;
    if (this.follow === undefined || !this.laying || !this.camera || !target) return false;
    const there = this.reducedMotion
      ? (this.camera = { position: target.position.clone(), lookAt: target.lookAt.clone() }, true)
      : followStep(this.camera, target, dt);
    this.graph.cameraPosition(this.camera.position.clone(), this.camera.lookAt.clone(), 0);
    return !there;
  }

  private layoutLabels(focused: ClusterNode | undefined): void {
    const systems = this.systems.labels();
    if (this.systemTick++ % 8 === 0) this.labels.separateSystemLabels(systems);
    const visible = [...this.astronauts.values()]
      .filter((a) => a.fade > 0.02)
      .map((a) => ({ element: a.label.element, position: a.group.position }));
    const shown = this.focusLabel.visible && this.focusLabel.element.style.display !== 'none';
    const focus = shown
      ? { element: this.focusLabel.element, position: placed(focused) ? new Vector3(focused.x, focused.y, focused.z) : null }
      : null;
    this.labels.layoutAstronauts(visible, focus, systems);
  }

  dispose(): void {
    this.loop.dispose();
    this.layout.dispose();
    this.ro.disconnect();
    clearTimeout(this.hoverTimer);
    clearTimeout(this.resizeTimer);
    this.el.removeEventListener('pointermove', this.hover);
    for (const texture of this.textures.values()) texture.dispose();
    this.textures.clear();
    for (const a of this.astronauts.values()) disposeAstronaut(a);
    this.astronauts.clear();
    this.files.dispose();
    this.links.dispose();
    this.systems.dispose();
    const scene = this.graph.scene();
    const renderer = this.graph.renderer();
    this.graph._destructor();
    renderer.dispose();
    renderer.forceContextLoss();
    // The library leaves its last scene on the window; it is this one's.
    const global = window as { scene?: unknown };
    if (global.scene === scene) delete global.scene;
    this.el.remove();
  }
}
