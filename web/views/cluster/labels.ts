// Keeps the 3D map's page labels apart: system labels spaced downward, the
// astronauts' labels stacked upward, the focus label put where it hides nothing.
import { Vector3, type Camera } from 'three';

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Offset {
  x: number;
  y: number;
}

/** Boxes that come closer than `gap` px on both axes. */
export function collide(a: Box, b: Box, gap: number): boolean {
  return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

export function shifted(box: Box, dx: number, dy: number): Box {
  return { left: box.left + dx, right: box.right + dx, top: box.top + dy, bottom: box.bottom + dy };
}

export interface LabelItem {
  element: HTMLElement;
}

export interface AstronautItem {
  element: HTMLElement;
  position: Vector3;
}

const scratch = new Vector3();
const up = new Vector3();

export class LabelLayout {
  /** Label element → the offset last applied to it. */
  readonly offsets = new Map<HTMLElement, Offset>();

  constructor(
    private readonly container: HTMLElement,
    private readonly camera: () => Camera,
  ) {}

  /** The page square of `size` world units around the point, or null when the point is not in front. */
  screenBox(point: Vector3, size: number): Box | null {
    const camera = this.camera();
    const p = scratch.copy(point).project(camera);
    if (p.z > 1) return null;
    const rect = this.container.getBoundingClientRect();
    const cx = rect.left + ((p.x + 1) / 2) * rect.width;
    const cy = rect.top + ((1 - p.y) / 2) * rect.height;
    up.set(0, 1, 0).applyQuaternion(camera.quaternion).multiplyScalar(size).add(point).project(camera);
    const projected = Math.abs(up.y - p.y) * (rect.height / 2);
    const half = Math.max(4, projected / 2);
    return { left: cx - half, right: cx + half, top: cy - half, bottom: cy + half };
  }

  place(element: HTMLElement, dx: number, dy: number): void {
    const held = this.offsets.get(element) ?? { x: 0, y: 0 };
    if (held.x === dx && held.y === dy && this.offsets.has(element)) return;
    this.offsets.set(element, { x: dx, y: dy });
    element.style.translate = dx === 0 && dy === 0 ? '' : `${dx}px ${dy}px`;
  }

  forget(element: HTMLElement): void {
    this.offsets.delete(element);
  }

  baseRect(element: HTMLElement): Box {
    const r = element.getBoundingClientRect();
    const o = this.offsets.get(element) ?? { x: 0, y: 0 };
    return { left: r.left - o.x, right: r.right - o.x, top: r.top - o.y, bottom: r.bottom - o.y };
  }

  /** Spaces the system labels on the page downward so that none covers another. */
  separateSystemLabels(labels: readonly HTMLElement[]): void {
    if (labels.length < 2) return;
    const items = labels.map((element) => ({ element, base: this.baseRect(element) }));
    items.sort((a, b) => a.base.top - b.base.top || a.base.left - b.base.left);
    const placed: Box[] = [];
    for (const { element, base } of items) {
      let shift = 0;
      for (let step = 0; step < 6; step++) {
        const moved = shifted(base, 0, shift);
        const hit = placed.find((box) => collide(moved, box, 3));
        if (!hit) break;
        shift = hit.bottom + 3 - base.top;
      }
      this.place(element, 0, shift);
      placed.push(shifted(base, 0, shift));
    }
  }

  /**
   * Stacks the visible astronauts' labels upward off each other's figures
   * and labels, then puts the focus label (when shown) at the first of 16
   * places around its star where it hides no label or figure.
   */
  layoutAstronauts(
    astronauts: readonly AstronautItem[],
    focus: { element: HTMLElement; position: Vector3 | null } | null,
    systemLabels: readonly HTMLElement[],
  ): void {
    if (!focus && astronauts.length < 2) {
      for (const a of astronauts) this.place(a.element, 0, 0);
      return;
    }
    const sprites = astronauts.map((a) => this.screenBox(a.position, 12));
    const bases = astronauts.map((a) => this.baseRect(a.element));
    const order = astronauts.map((_, i) => i).sort((i, j) => (bases[i]?.left ?? 0) - (bases[j]?.left ?? 0));
    const placed: Box[] = [];
    for (const i of order) {
      const base = bases[i];
      const element = astronauts[i]?.element;
      if (!base || !element) continue;
      const height = base.bottom - base.top;
      let lift = 0;
      for (let step = 0; step < 8; step++) {
        const box = shifted(base, 0, -lift);
        const blocked =
          sprites.some((sprite, k) => k !== i && sprite !== null && collide(box, sprite, 4)) ||
          placed.some((other) => collide(box, other, 4));
        if (!blocked) break;
        lift += height + 4;
      }
      this.place(element, 0, -lift);
      placed.push(shifted(base, 0, -lift));
    }
    if (!focus) return;
    const obstacles: Box[] = [...placed, ...sprites.filter((box): box is Box => box !== null)];
    for (const label of systemLabels) obstacles.push(label.getBoundingClientRect());
    const star = focus.position ? this.screenBox(focus.position, 4) : null;
    const m = (star ? (star.right - star.left) / 2 : 4) + 6;
    const base = this.baseRect(focus.element);
    const w = base.right - base.left;
    const h = base.bottom - base.top;
    const candidates: Offset[] = [];
    for (let k = 0; k < 4; k++) {
      candidates.push(
        { x: 0, y: -(h / 2 + m + k * (h + 4)) },
        { x: 0, y: h / 2 + m + k * (h + 4) },
        { x: w / 2 + m + 24 * k, y: 0 },
        { x: -(w / 2 + m + 24 * k), y: 0 },
      );
    }
    const free = candidates.find((c) => !obstacles.some((box) => collide(shifted(base, c.x, c.y), box, 4)));
    const chosen = free ?? candidates[0] ?? { x: 0, y: 0 };
    this.place(focus.element, chosen.x, chosen.y);
  }
}
