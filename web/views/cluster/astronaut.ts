// The figure of an AI agent at work in the 3D map: a sprite with a label that
// flies to the star it touched, bobs over it and trails a fading line.
import {
  AdditiveBlending,
  BufferAttribute,
  BufferGeometry,
  CanvasTexture,
  Color,
  Group,
  Line,
  LineBasicMaterial,
  SRGBColorSpace,
  Sprite,
  SpriteMaterial,
  Vector3,
} from 'three';
import { CSS2DObject } from 'three/examples/jsm/renderers/CSS2DRenderer.js';
import { agentIdentity } from '../../shell/kit/identity';

export const TRAIL_POINTS = 42;

export interface Astronaut {
  agent: string;
  group: Group;
  sprite: Sprite;
  label: CSS2DObject;
  trail: Line<BufferGeometry, LineBasicMaterial>;
  trailPts: Vector3[];
  from: Vector3;
  to: Vector3;
  targetId: string | null;
  start: number;
  dur: number;
  fade: number;
  leaving: boolean;
  phase: number;
}

/** The colour with the given opacity, for any colour form the identities use (hex or hsl). */
function withAlpha(color: string, alpha: number): string {
  const c = new Color();
  c.setStyle(color);
  const [r, g, b] = [c.r, c.g, c.b].map((v) => Math.round(v * 255));
  return `rgba(${r},${g},${b},${alpha})`;
}

function roundRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number, fill: string) {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
  ctx.fillStyle = fill;
  ctx.fill();
}

/** The 128 × 128 astronaut picture in the agent's colour. */
export function astronautTexture(color: string): CanvasTexture {
  const canvas = document.createElement('canvas');
  canvas.width = 128;
  canvas.height = 128;
  const ctx = canvas.getContext('2d');
  if (ctx) {
    const glow = ctx.createRadialGradient(64, 64, 10, 64, 64, 64);
    glow.addColorStop(0, withAlpha(color, 0.8));
    glow.addColorStop(1, withAlpha(color, 0));
    ctx.fillStyle = glow;
    ctx.fillRect(0, 0, 128, 128);
    roundRect(ctx, 40, 50, 48, 44, 10, '#c8d2ee');
    roundRect(ctx, 46, 56, 36, 40, 12, '#f4f7ff');
    ctx.beginPath();
    ctx.arc(64, 46, 20, 0, 2 * Math.PI);
    ctx.fillStyle = '#f4f7ff';
    ctx.fill();
    ctx.beginPath();
    ctx.ellipse(66, 46, 13, 10, 0, 0, 2 * Math.PI);
    ctx.fillStyle = color;
    ctx.fill();
    ctx.beginPath();
    ctx.ellipse(61, 42, 4, 2.6, -0.5, 0, 2 * Math.PI);
    ctx.fillStyle = 'rgba(255,255,255,.7)';
    ctx.fill();
  }
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  return texture;
}

/** A new figure at `start`, faded out, with its trail gathered there. */
export function makeAstronaut(agent: string, start: Vector3, texture: CanvasTexture, now: number): Astronaut {
  const who = agentIdentity(agent);
  const group = new Group();
  const sprite = new Sprite(new SpriteMaterial({ map: texture, transparent: true, depthWrite: false, opacity: 0 }));
  sprite.scale.set(24, 24, 1);
  group.add(sprite);

  const element = document.createElement('div');
  element.className = 'astronaut-label';
  element.style.background = who.color;
  element.style.color = '#050507';
  element.style.opacity = '0';
  const helmet = document.createElement('span');
  helmet.className = 'helmet';
  element.append(helmet, document.createTextNode(who.label));
  const label = new CSS2DObject(element);
  label.position.set(0, 8, 0);
  group.add(label);
  group.position.copy(start);

  const trailPts = Array.from({ length: TRAIL_POINTS }, () => start.clone());
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(new Float32Array(TRAIL_POINTS * 3), 3));
  const colors = new Float32Array(TRAIL_POINTS * 3);
  const linear = new Color().setStyle(who.color);
  for (let i = 0; i < TRAIL_POINTS; i++) {
    const k = 1 - i / TRAIL_POINTS;
    colors.set([linear.r * k, linear.g * k, linear.b * k], i * 3);
  }
  geometry.setAttribute('color', new BufferAttribute(colors, 3));
  const trail = new Line(
    geometry,
    new LineBasicMaterial({ vertexColors: true, transparent: true, opacity: 0.9, blending: AdditiveBlending, depthWrite: false }),
  );
  trail.frustumCulled = false;
  writeTrail(trail, trailPts);

  return {
    agent,
    group,
    sprite,
    label,
    trail,
    trailPts,
    from: start.clone(),
    to: start.clone(),
    targetId: null,
    start: now,
    dur: 0,
    fade: 0,
    leaving: false,
    phase: Math.random() * 2 * Math.PI,
  };
}

function writeTrail(trail: Line<BufferGeometry, LineBasicMaterial>, points: Vector3[]) {
  const attribute = trail.geometry.getAttribute('position') as BufferAttribute;
  points.forEach((p, i) => attribute.setXYZ(i, p.x, p.y, p.z));
  attribute.needsUpdate = true;
}

/** Flight time: instant with reduced motion, else by distance, at most 1.4 s. */
export function flightMs(from: Vector3, to: Vector3, reducedMotion: boolean): number {
  return reducedMotion ? 0 : Math.min(1400, 500 + 1.2 * from.distanceTo(to));
}

/**
 * One frame of a figure at page clock t (ms) and scene time s (seconds).
 * Returns false once it has faded out after leaving.
 */
export function stepAstronaut(a: Astronaut, t: number, s: number, reducedMotion: boolean): boolean {
  const p = a.dur === 0 ? 1 : Math.min(1, (t - a.start) / a.dur);
  const e = 1 - (1 - p) ** 3;
  const pos = a.group.position;
  if (reducedMotion) {
    pos.copy(a.to);
  } else {
    pos.lerpVectors(a.from, a.to, e);
    pos.y += Math.sin(Math.PI * e) * Math.min(60, 0.18 * a.from.distanceTo(a.to));
    if (p >= 1) {
      pos.x += 3 * Math.cos(0.9 * s + a.phase);
      pos.z += 3 * Math.sin(0.9 * s + a.phase);
      pos.y += 1.4 * Math.sin(1.7 * s + a.phase);
    }
  }
  if (a.leaving) a.fade = Math.max(0, a.fade - 0.03);
  else a.fade = Math.min(1, a.fade + (reducedMotion ? 0.08 : 0.05));
  a.sprite.material.opacity = a.fade;
  a.label.element.style.opacity = String(a.fade);

  const tail = a.trailPts.pop() ?? pos.clone();
  a.trailPts.unshift(tail.copy(pos));
  writeTrail(a.trail, a.trailPts);
  a.trail.material.opacity = reducedMotion ? 0 : 0.85 * a.fade;
  return !(a.leaving && a.fade === 0);
}

export function disposeAstronaut(a: Astronaut): void {
  a.group.removeFromParent();
  a.trail.removeFromParent();
  a.trail.geometry.dispose();
  a.trail.material.dispose();
  a.sprite.material.dispose();
  a.label.element.remove();
}

/**
 * What an astronaut's next frames show: a flight or a fade ("moving", every
 * frame), the slow bob over its star ("bobbing", a few frames a second will
 * do), or nothing that changes ("still").
 */
export function astronautMotion(a: Astronaut, t: number, reducedMotion: boolean): 'moving' | 'bobbing' | 'still' {
  const flying = a.dur > 0 && t - a.start < a.dur;
  const fading = a.leaving ? a.fade > 0 : a.fade < 1;
  if (flying || fading) return 'moving';
  return reducedMotion ? 'still' : 'bobbing';
}
