// The 3D map's stars and links as three.js objects: the file stars as one
// point layer, the wiki links as one batch of segments, and the system stars
// as a pale sphere each with its name over it.
import {
  BufferAttribute,
  BufferGeometry,
  Color,
  Group,
  LinearSRGBColorSpace,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshBasicMaterial,
  SphereGeometry,
  type Points,
  type Scene,
  type ShaderMaterial,
} from 'three';
import { CSS2DObject } from 'three/examples/jsm/renderers/CSS2DRenderer.js';
import { fileStarLayer } from './fileStarShader';
import type { ClusterNode } from './graph';

export const STAR_RADIUS = 2.4;
export const SYSTEM_RADIUS = 5.5;

/** A file star's sphere radius: the cube root of its size weight, times the relative size. */
export const fileRadius = (node: ClusterNode): number => Math.cbrt(node.val || 1) * STAR_RADIUS;

/** The colour mixed 72% of the way toward #0a0b10 in linear light. */
export function dimColor(color: string): string {
  let dim = dimmed.get(color);
  if (dim === undefined) {
    dim = `#${new Color(color).lerp(new Color('#0a0b10'), 0.72).getHexString()}`;
    dimmed.set(color, dim);
  }
  return dim;
}
const dimmed = new Map<string, string>();

/**
 * A colour's channels as written in the text (`raw`, what a shader shows
 * unconverted) or in linear light, looked up once per colour: a map has
 * thousands of stars and only a handful of colours.
 */
export function colorChannels(color: string, raw: boolean): Color {
  const key = `${raw ? 'raw' : 'linear'} ${color}`;
  let held = channels.get(key);
  if (!held) {
    held = raw ? new Color().setStyle(color, LinearSRGBColorSpace) : new Color(color);
    channels.set(key, held);
  }
  return held;
}
const channels = new Map<string, Color>();

export const placed = (node: ClusterNode | undefined): node is ClusterNode & { x: number; y: number; z: number } =>
  node !== undefined && Number.isFinite(node.x) && Number.isFinite(node.y) && Number.isFinite(node.z);

/**
 * The file stars: one point layer over all the stars' places, each file star
 * a shaded disc the size of its sphere (system stars have objects of their own).
 */
export class FileStars {
  private layer: Points<BufferGeometry, ShaderMaterial> | null = null;
  private nodes: ClusterNode[] = [];

  constructor(private readonly scene: Scene) {}

  /** `position` holds the places of `nodes`, in their order. */
  set(nodes: ClusterNode[], position: BufferAttribute): void {
    this.clear();
    this.nodes = nodes;
    const files = nodes.filter((node) => node.kind === 'file').length;
    if (files === 0) return;
    this.layer = fileStarLayer(position, files);
    this.recolor();
    this.scene.add(this.layer);
  }

  /** Colours and sizes, after a change of looks or of which stars are placed. */
  recolor(): void {
    const layer = this.layer;
    if (!layer) return;
    const colors = layer.geometry.getAttribute('color') as BufferAttribute;
    const radii = layer.geometry.getAttribute('radius') as BufferAttribute;
    this.nodes.forEach((node, i) => {
      const color = colorChannels(node.dim ? dimColor(node.color) : node.color, true);
      colors.setXYZ(i, color.r, color.g, color.b);
      radii.setX(i, node.kind === 'file' && placed(node) ? fileRadius(node) : 0);
    });
    colors.needsUpdate = true;
    radii.needsUpdate = true;
  }

  /** The view's height in device pixels, which sizes the discs. */
  resize(heightPx: number): void {
    if (this.layer) (this.layer.material.uniforms as { uViewHeight: { value: number } }).uViewHeight.value = heightPx;
  }

  private clear(): void {
    if (!this.layer) return;
    this.scene.remove(this.layer);
    this.layer.geometry.dispose();
    this.layer.material.dispose();
    this.layer = null;
  }

  dispose(): void {
    this.clear();
  }
}

/** The wiki links as one batch of plain line segments between stars given by index. */
export class LinkLines {
  private batch: LineSegments<BufferGeometry, LineBasicMaterial> | null = null;
  private ends: Uint32Array = new Uint32Array(0);

  constructor(private readonly scene: Scene) {}

  /** `ends` holds two star indices a link. */
  set(ends: Uint32Array): void {
    this.clear();
    this.ends = ends;
    if (ends.length === 0) return;
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(new Float32Array(ends.length * 3), 3));
    const material = new LineBasicMaterial({
      color: new Color(157 / 255, 180 / 255, 1).convertSRGBToLinear(),
      transparent: true,
      opacity: 0.22 * 0.22,
      depthWrite: false,
    });
    this.batch = new LineSegments(geometry, material);
    this.batch.frustumCulled = false;
    this.scene.add(this.batch);
  }

  /** Moves the segments' ends to the stars' places (x, y, z per star). */
  place(places: ArrayLike<number>): void {
    const batch = this.batch;
    if (!batch) return;
    const attribute = batch.geometry.getAttribute('position') as BufferAttribute;
    const out = attribute.array as Float32Array;
    for (let i = 0; i < this.ends.length; i++) {
      const from = 3 * (this.ends[i] ?? 0);
      out[3 * i] = places[from] ?? 0;
      out[3 * i + 1] = places[from + 1] ?? 0;
      out[3 * i + 2] = places[from + 2] ?? 0;
    }
    attribute.needsUpdate = true;
  }

  private clear(): void {
    if (!this.batch) return;
    this.scene.remove(this.batch);
    this.batch.geometry.dispose();
    this.batch.material.dispose();
    this.batch = null;
  }

  dispose(): void {
    this.clear();
  }
}

/** The system stars: a flat pale sphere each, its name 14 units above; its own colour shows in its glow. */
export class SystemStars {
  private readonly groups = new Map<string, { group: Group; label: HTMLElement; node: ClusterNode }>();
  private readonly geometry = new SphereGeometry(SYSTEM_RADIUS, 24, 16);
  private readonly material = new MeshBasicMaterial({ color: '#dce4ff' });

  constructor(
    private readonly scene: Scene,
    private readonly onLabelGone: (label: HTMLElement) => void,
  ) {}

  /** Keeps one object per system star of `nodes`: new ones made, gone ones removed, the rest renamed. */
  set(nodes: readonly ClusterNode[]): void {
    const systems = new Map(nodes.filter((node) => node.kind === 'system').map((node) => [node.id, node]));
    for (const [id, held] of this.groups) {
      if (systems.has(id)) continue;
      held.group.removeFromParent();
      held.label.remove();
      this.onLabelGone(held.label);
      this.groups.delete(id);
    }
    for (const [id, node] of systems) {
      const held = this.groups.get(id);
      if (held) {
        held.node = node;
        continue;
      }
      const group = new Group();
      group.add(new Mesh(this.geometry, this.material));
      const label = document.createElement('div');
      label.className = 'star-label system';
      const text = new CSS2DObject(label);
      text.position.set(0, 14, 0);
      group.add(text);
      group.visible = false;
      this.scene.add(group);
      this.groups.set(id, { group, label, node });
    }
    this.rename();
  }

  rename(): void {
    for (const { label, node } of this.groups.values()) if (label.textContent !== node.title) label.textContent = node.title;
  }

  place(): void {
    for (const { group, node } of this.groups.values()) {
      group.visible = placed(node);
      if (placed(node)) group.position.set(node.x, node.y, node.z);
    }
  }

  /** The name labels now on the page. */
  labels(): HTMLElement[] {
    return [...this.groups.values()].map(({ label }) => label).filter((e) => e.isConnected && e.style.display !== 'none');
  }

  dispose(): void {
    for (const { group, label } of this.groups.values()) {
      group.removeFromParent();
      label.remove();
    }
    this.groups.clear();
    this.geometry.dispose();
    this.material.dispose();
  }
}
