// The 3D cluster map: 3d-force-graph lays the stars out and draws them with
// three.js; this renderer adds the glow layer, the sky, the astronauts, the
// page labels kept apart, the camera moves and the frame meter.
import ForceGraph3D, { type ForceGraph3DInstance } from '3d-force-graph';
import {
  AmbientLight,
  BufferAttribute,
  BufferGeometry,
  Color,
  Group,
  InstancedMesh,
  LineBasicMaterial,
  LineSegments,
  Matrix4,
  Mesh,
  MeshBasicMaterial,
  MeshLambertMaterial,
  Object3D,
  PerspectiveCamera,
  SphereGeometry,
  Vector3,
  type CanvasTexture,
  type Points,
  type ShaderMaterial,
} from 'three';
import { CSS2DObject, CSS2DRenderer } from 'three/examples/jsm/renderers/CSS2DRenderer.js';
import { agentIdentity } from '../../shell/identity';
import { astronautTexture, disposeAstronaut, flightMs, makeAstronaut, stepAstronaut, type Astronaut } from './astronaut';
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
import { makeStarField, starLayer, starPoints } from './starShader';

/** A link as the library holds it: its ends become the node objects once the layout has read them. */
type LayoutLink = { source: string | ClusterNode; target: string | ClusterNode; kind: ClusterLink['kind'] };
type Graph = ForceGraph3DInstance<ClusterNode, LayoutLink>;

const MAX_INTERVALS = 600;
const STAR_RADIUS = 2.4;
const LAYOUT_FIELDS = ['x', 'y', 'z', 'vx', 'vy', 'vz', 'fx', 'fy', 'fz'] as const;

/** The colour mixed 72% of the way toward #0a0b10 in linear light. */
export function dimColor(color: string): string {
  return `#${new Color(color).lerp(new Color('#0a0b10'), 0.72).getHexString()}`;
}

export function lookSignature(node: ClusterNode): string {
  return `${node.color}${node.dim ? 'd' : ''}${node.val}${node.recency.toFixed(2)}${node.title}`;
}

export function shapeKey(nodes: readonly ClusterNode[], links: readonly ClusterLink[]): string {
  const ids = nodes.map((node) => node.id).join('|');
  const edges = links.map((link) => `${endId(link.source)}>${endId(link.target)}`).join('|');
  return `${ids}#${edges}`;
}

const placed = (node: ClusterNode | undefined): node is ClusterNode & { x: number; y: number; z: number } =>
  node !== undefined && Number.isFinite(node.x) && Number.isFinite(node.y) && Number.isFinite(node.z);

const nodeRadius = (node: ClusterNode) => Math.cbrt(node.val || 1) * STAR_RADIUS;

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

export class Scene3D implements ClusterScene {
  reducedMotion = false;
  private readonly el: HTMLElement;
  private readonly cb: SceneCallbacks;
  private readonly graph: Graph;
  private nodes: ClusterNode[] = [];
  private byId = new Map<string, ClusterNode>();
  private wiki: LayoutLink[] = [];
  private shape = '';
  private glow: Points<BufferGeometry, ShaderMaterial> | null = null;
  private readonly stars: Points<BufferGeometry, ShaderMaterial>;
  private fileMesh: InstancedMesh | null = null;
  private fileNodes: ClusterNode[] = [];
  private linkBatch: LineSegments<BufferGeometry, LineBasicMaterial> | null = null;
  private readonly focusLabel: CSS2DObject;
  private focusId: string | null = null;
  private readonly astronauts = new Map<string, Astronaut>();
  private readonly textures = new Map<string, CanvasTexture>();
  private readonly systemLabels = new Map<string, HTMLElement>();
  private raf = 0;
  private last = 0;
  private readonly dts: number[] = [];
  private settled = false;
  private home: string | null = null;
  private readonly ro: ResizeObserver;
  private height = 800;
  private readonly t0 = performance.now();
  private readonly labels: LabelLayout;
  private systemTick = 0;
  private readonly sphere = new SphereGeometry(1, 10, 10);
  private readonly hitMaterial = new MeshBasicMaterial({ visible: false });
  private readonly systemGeometry = new SphereGeometry(5.5, 24, 16);
  private readonly systemMaterial = new MeshBasicMaterial({ color: '#dce4ff' });
  private readonly matrix = new Matrix4();

  constructor(container: HTMLElement, callbacks: SceneCallbacks) {
    this.el = container;
    this.cb = callbacks;
    const graph = new ForceGraph3D(container, {
      controlType: 'orbit',
      extraRenderers: [new CSS2DRenderer() as never],
      rendererConfig: { antialias: true, alpha: true, powerPreference: 'high-performance' },
    }) as unknown as Graph;
    this.graph = graph;
    graph.renderer().setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    const controls = graph.controls() as { enableDamping?: boolean; dampingFactor?: number };
    controls.enableDamping = true;
    controls.dampingFactor = 0.08;
    graph
      .backgroundColor('rgba(0,0,0,0)')
      .showNavInfo(false)
      .nodeId('id')
      .nodeLabel(() => '')
      .nodeVal('val')
      .nodeRelSize(STAR_RADIUS)
      .nodeColor((node) => (node.dim ? dimColor(node.color) : node.color))
      .nodeOpacity(0.95)
      .nodeResolution(10)
      .nodeThreeObject((node) => (node.kind === 'system' ? this.systemObject(node) : this.hitObject(node)))
      .linkVisibility(false)
      .linkColor(() => 'rgba(157,180,255,0.22)')
      .linkOpacity(0.22)
      .linkWidth(0)
      .enableNodeDrag(false)
      .warmupTicks(80)
      .cooldownTicks(160)
      .d3AlphaDecay(0.035)
      .d3VelocityDecay(0.35)
      .onEngineStop(() => this.firstFraming())
      .onNodeClick((node) => this.cb.onSelect(node))
      .onNodeHover((node) => {
        this.el.style.cursor = node ? 'pointer' : 'grab';
      })
      .onBackgroundClick(() => this.cb.onSelect(null));
    const link = graph.d3Force('link');
    link?.distance?.((l: LayoutLink) => (l.kind === 'orbit' ? orbitDistance(this.endNode(l.target)?.type ?? '') : 40));
    link?.strength?.((l: LayoutLink) => (l.kind === 'orbit' ? 0.85 : 0.03));
    const charge = graph.d3Force('charge');
    charge?.strength?.((node: ClusterNode) => (node.kind === 'system' ? -2600 : -14));
    charge?.distanceMax?.(900);

    const scene = graph.scene();
    scene.add(new AmbientLight(0xbfcfff, 1.2));
    this.stars = starLayer(makeStarField(2200), 300);
    scene.add(this.stars);
    const focusElement = document.createElement('div');
    focusElement.className = 'star-label';
    this.focusLabel = new CSS2DObject(focusElement);
    this.focusLabel.visible = false;
    scene.add(this.focusLabel);
    this.labels = new LabelLayout(container, () => graph.camera());

    this.ro = new ResizeObserver(() => this.resize());
    this.ro.observe(container);
    this.resize();
    this.raf = requestAnimationFrame(this.frame);
  }

  private resize(): void {
    const height = this.el.clientHeight;
    this.height = height || 800;
    if (this.el.clientWidth > 0 && height > 0) this.graph.width(this.el.clientWidth).height(height);
  }

  private endNode(end: string | ClusterNode): ClusterNode | undefined {
    return typeof end === 'string' ? this.byId.get(end) : end;
  }

  /** A system star: a flat pale sphere with its name above it; its own colour shows in its glow. */
  private systemObject(node: ClusterNode): Object3D {
    const group = new Group();
    group.add(new Mesh(this.systemGeometry, this.systemMaterial));
    const element = document.createElement('div');
    element.className = 'star-label system';
    element.textContent = node.title;
    const label = new CSS2DObject(element);
    label.position.set(0, 14, 0);
    label.addEventListener('removed', () => {
      if (this.systemLabels.get(node.id) === element) this.systemLabels.delete(node.id);
      this.labels.forget(element);
    });
    group.add(label);
    this.systemLabels.set(node.id, element);
    return group;
  }

  /** A file star's pick target for the library; the star itself is drawn by the instanced batch. */
  private hitObject(node: ClusterNode): Object3D {
    const mesh = new Mesh(this.sphere, this.hitMaterial);
    mesh.scale.setScalar(nodeRadius(node));
    return mesh;
  }

  setData(nodes: ClusterNode[], links: ClusterLink[]): void {
    const key = shapeKey(nodes, links);
    if (key === this.shape) {
      this.patch(nodes);
      return;
    }
    this.shape = key;
    const held = this.byId;
    const next = nodes.map((node) => {
      const old = held.get(node.id);
      if (old) {
        Object.assign(old, this.withoutLayout(node));
        return old;
      }
      const copy: ClusterNode = { ...node };
      const system = node.kind === 'file' ? held.get(systemId(node.project)) : undefined;
      if (placed(system)) {
        copy.x = system.x + (Math.random() * 20 - 10);
        copy.y = system.y + (Math.random() * 20 - 10);
        copy.z = system.z + (Math.random() * 20 - 10);
      }
      return copy;
    });
    this.nodes = next;
    this.byId = new Map(next.map((node) => [node.id, node]));
    this.settled = false;
    const layoutLinks: LayoutLink[] = links.map((l) => ({ source: endId(l.source), target: endId(l.target), kind: l.kind }));
    this.wiki = layoutLinks.filter((l) => l.kind === 'wiki');
    this.graph.graphData({ nodes: next, links: layoutLinks });
    this.buildFiles();
    this.buildLinks();
    this.buildGlow();
  }

  private withoutLayout(node: ClusterNode): Partial<ClusterNode> {
    const fields: Partial<ClusterNode> = { ...node };
    for (const name of LAYOUT_FIELDS) delete fields[name];
    return fields;
  }

  /** Data of the same shape: new looks in place; no new layout, no camera move. */
  private patch(nodes: ClusterNode[]): void {
    let changed = false;
    for (const node of nodes) {
      const old = this.byId.get(node.id);
      if (!old || lookSignature(old) === lookSignature(node)) continue;
      Object.assign(old, this.withoutLayout(node));
      const pick = (old as { __threeObj?: Object3D }).__threeObj;
      if (pick && old.kind === 'file') pick.scale.setScalar(nodeRadius(old));
      const label = this.systemLabels.get(old.id);
      if (label) label.textContent = old.title;
      changed = true;
    }
    if (!changed) return;
    this.graph.nodeColor(this.graph.nodeColor());
    this.colorFiles();
    this.buildGlow();
  }

  /** The file stars as one instanced draw. */
  private buildFiles(): void {
    const scene = this.graph.scene();
    if (this.fileMesh) {
      scene.remove(this.fileMesh);
      this.fileMesh.dispose();
      (this.fileMesh.material as MeshLambertMaterial).dispose();
    }
    this.fileNodes = this.nodes.filter((node) => node.kind === 'file');
    this.fileMesh = null;
    if (this.fileNodes.length === 0) return;
    const mesh = new InstancedMesh(
      this.sphere,
      new MeshLambertMaterial({ transparent: true, opacity: 0.95 }),
      this.fileNodes.length,
    );
    mesh.frustumCulled = false;
    this.fileMesh = mesh;
    this.colorFiles();
    this.placeFiles();
    scene.add(mesh);
  }

  private colorFiles(): void {
    const mesh = this.fileMesh;
    if (!mesh) return;
    const color = new Color();
    this.fileNodes.forEach((node, i) => mesh.setColorAt(i, color.set(node.dim ? dimColor(node.color) : node.color)));
    if (mesh.instanceColor) mesh.instanceColor.needsUpdate = true;
  }

  /** Moves the instances to their stars; the batch shows once the layout has placed them. */
  private placeFiles(): void {
    const mesh = this.fileMesh;
    if (!mesh) return;
    let shown = false;
    this.fileNodes.forEach((node, i) => {
      const r = placed(node) ? nodeRadius(node) : 0;
      shown ||= r > 0;
      this.matrix.makeScale(r, r, r).setPosition(node.x ?? 0, node.y ?? 0, node.z ?? 0);
      mesh.setMatrixAt(i, this.matrix);
    });
    mesh.visible = shown;
    mesh.instanceMatrix.needsUpdate = true;
  }

  /** The wiki links as one batch of line segments. */
  private buildLinks(): void {
    const scene = this.graph.scene();
    if (this.linkBatch) {
      scene.remove(this.linkBatch);
      this.linkBatch.geometry.dispose();
      this.linkBatch.material.dispose();
      this.linkBatch = null;
    }
    if (this.wiki.length === 0) return;
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(new Float32Array(this.wiki.length * 6), 3));
    const batch = new LineSegments(
      geometry,
      new LineBasicMaterial({ color: new Color(157 / 255, 180 / 255, 1).convertSRGBToLinear(), transparent: true, opacity: 0.22 * 0.22, depthWrite: false }),
    );
    batch.frustumCulled = false;
    this.linkBatch = batch;
    scene.add(batch);
  }

  private placeLinks(): void {
    const batch = this.linkBatch;
    if (!batch) return;
    const attribute = batch.geometry.getAttribute('position') as BufferAttribute;
    this.wiki.forEach((link, i) => {
      const a = this.endNode(link.source);
      const b = this.endNode(link.target);
      attribute.setXYZ(2 * i, a?.x ?? 0, a?.y ?? 0, a?.z ?? 0);
      attribute.setXYZ(2 * i + 1, b?.x ?? 0, b?.y ?? 0, b?.z ?? 0);
    });
    attribute.needsUpdate = true;
  }

  private buildGlow(): void {
    const scene = this.graph.scene();
    if (this.glow) {
      scene.remove(this.glow);
      this.glow.geometry.dispose();
      this.glow.material.dispose();
    }
    const points = starPoints(this.nodes.length);
    const color = new Color();
    this.nodes.forEach((node, i) => {
      color.set(node.color);
      points.colors.set([color.r, color.g, color.b], i * 3);
      if (node.kind === 'system') {
        points.sizes[i] = 210 + 3 * node.val;
        points.alphas[i] = 0.9;
      } else {
        points.sizes[i] = (16 + 10 * node.val) * (1 + 0.9 * node.recency);
        points.alphas[i] = node.dim ? 0.12 : 0.42 + 0.5 * node.recency;
      }
      points.pulses[i] = node.type === 'task' && node.status === 'active' ? 1 : 0;
    });
    const glow = starLayer(points, this.height);
    glow.renderOrder = 2;
    this.glow = glow;
    scene.add(glow);
  }

  setHome(slug: string | null): void {
    this.home = slug;
  }

  private firstFraming(): void {
    if (this.settled) return;
    this.settled = true;
    const duration = this.reducedMotion ? 0 : 900;
    const home = this.home === null ? [] : this.nodes.filter((node) => node.project === this.home);
    if (home.length > 1) this.frameNodes(home, duration, 1.05);
    else this.frameNodes(this.nodes, duration, 1.18);
  }

  /** Moves the camera so that the nodes fill the view. */
  private frameNodes(nodes: readonly ClusterNode[], duration: number, margin = 1.18): void {
    const shown = nodes.filter(placed);
    if (shown.length === 0) return;
    const centre = new Vector3();
    for (const node of shown) centre.add(new Vector3(node.x, node.y, node.z));
    centre.divideScalar(shown.length);
    const distances = shown.map((node) => centre.distanceTo(new Vector3(node.x, node.y, node.z))).sort((a, b) => a - b);
    const radius = Math.max(60, distances[Math.min(distances.length - 1, Math.floor(0.97 * distances.length))] ?? 0);
    const camera = this.graph.camera() as PerspectiveCamera;
    const v = (camera.fov * Math.PI) / 180;
    const h = 2 * Math.atan(Math.tan(v / 2) * camera.aspect);
    const distance = (radius * margin) / Math.sin(Math.min(v, h) / 2);
    const position = new Vector3(0.28, 0.42, 1).normalize().multiplyScalar(distance).add(centre);
    this.graph.cameraPosition(position, centre, duration);
  }

  select(id: string | null): void {
    this.focus(id);
  }

  focus(id: string | null): void {
    this.focusId = id;
    const node = id === null ? undefined : this.byId.get(id);
    const element = this.focusLabel.element;
    if (!node) {
      this.focusLabel.visible = false;
      return;
    }
    const system = node.kind === 'system';
    element.textContent = node.title;
    element.className = system ? 'star-label focus system' : 'star-label focus';
    this.focusLabel.visible = !system;
    if (!placed(node)) return;
    const duration = this.reducedMotion ? 0 : 900;
    if (system) {
      this.frameNodes(
        this.nodes.filter((n) => n.project === node.project),
        duration,
        1.05,
      );
      return;
    }
    const r = Math.hypot(node.x, node.y, node.z) || 1;
    this.graph.cameraPosition(
      { x: node.x + (90 * node.x) / r + 45, y: node.y + 52.5, z: node.z + (90 * node.z) / r + 105 },
      { x: node.x, y: node.y, z: node.z },
      duration,
    );
  }

  fit(): void {
    this.frameNodes(this.nodes, this.reducedMotion ? 0 : 700, 1.18);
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
  }

  agentGone(agent: string): void {
    const a = this.astronauts.get(agent);
    if (a) a.leaving = true;
  }

  stats(): FrameStats {
    return frameStats(this.dts, this.nodes.length, this.graph.renderer().info.render.calls);
  }

  private readonly frame = (t: number): void => {
    this.raf = requestAnimationFrame(this.frame);
    if (this.last !== 0) {
      this.dts.push(t - this.last);
      if (this.dts.length > MAX_INTERVALS) this.dts.shift();
    }
    this.last = t;
    const s = (t - this.t0) / 1000;
    const glow = this.glow;
    if (glow) {
      const attribute = glow.geometry.getAttribute('position') as BufferAttribute;
      this.nodes.forEach((node, i) => attribute.setXYZ(i, node.x ?? 0, node.y ?? 0, node.z ?? 0));
      attribute.needsUpdate = true;
      const uniforms = glow.material.uniforms as { uTime: { value: number }; uScale: { value: number } };
      uniforms.uTime.value = s;
      uniforms.uScale.value = this.height;
    }
    (this.stars.material.uniforms as { uScale: { value: number } }).uScale.value = this.height;
    this.placeFiles();
    this.placeLinks();
    const focused = this.focusId === null ? undefined : this.byId.get(this.focusId);
    if (placed(focused)) this.focusLabel.position.set(focused.x, focused.y, focused.z);
    for (const a of this.astronauts.values()) {
      const target = a.targetId === null ? undefined : this.byId.get(a.targetId);
      if (placed(target)) a.to.copy(this.lifted(target));
      if (!stepAstronaut(a, t, s, this.reducedMotion)) {
        disposeAstronaut(a);
        this.labels.forget(a.label.element);
        this.astronauts.delete(a.agent);
      }
    }
    this.layoutLabels(focused);
  };

  private layoutLabels(focused: ClusterNode | undefined): void {
    const systems = [...this.systemLabels.values()].filter((e) => e.isConnected && e.style.display !== 'none');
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
    cancelAnimationFrame(this.raf);
    this.ro.disconnect();
    for (const texture of this.textures.values()) texture.dispose();
    this.textures.clear();
    for (const a of this.astronauts.values()) disposeAstronaut(a);
    this.astronauts.clear();
    const renderer = this.graph.renderer();
    this.graph._destructor();
    renderer.dispose();
    renderer.forceContextLoss();
    this.sphere.dispose();
    this.systemGeometry.dispose();
    this.el.remove();
  }
}
