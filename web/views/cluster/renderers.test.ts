// The renderers' own computations, without drawing.
import Graph from 'graphology';
import { describe, expect, test } from 'vitest';
import { fillGraph, flatPositions, LAYOUT_LIMIT, type EdgeAttributes, type NodeAttributes } from './Flat2D';
import type { ClusterLink, ClusterNode } from './graph';
import { collide, LabelLayout, type Box } from './labels';
import { dimColor, frameStats, lookSignature, shapeKey } from './Scene3D';
import { makeStarField, parkMiller } from './starShader';
import { PerspectiveCamera, Vector3, type Camera } from 'three';
import { DEFAULT_SETTINGS } from 'sigma/settings';
import { flatLook, themedHover } from './flatLook';
import { followStep, frameView } from './framing';
import { MIN_PICK_PX, pickStar } from './picking';

const system = (slug: string): ClusterNode =>
  ({ id: `sys:${slug}`, kind: 'system', project: slug, type: 'system', status: 'active', title: slug, val: 14, color: '#9db4ff', dim: false, recency: 0 }) as ClusterNode;
const star = (slug: string, id: string, type = 'note'): ClusterNode =>
  ({ id: `${slug}/${id}`, kind: 'file', project: slug, fileId: id, type, status: 'active', title: id, val: 2, color: '#34b7c6', dim: false, recency: 0.5 }) as ClusterNode;

describe('frame statistics', () => {
  test('no intervals: zeros and 1000 fps', () => {
    expect(frameStats([], 3, 7)).toEqual({ frames: 0, avgMs: 0, p95Ms: 0, p99Ms: 0, maxMs: 0, fps: 1000, nodes: 3, drawCalls: 7 });
  });

  test('quantiles are the sorted entries at floor(count·q), times with two decimals, fps with one', () => {
    const dts = Array.from({ length: 100 }, (_, i) => 100 - i + 0.004); // 100.004 down to 1.004
    const stats = frameStats(dts, 0, 0);
    expect(stats).toMatchObject({ frames: 100, avgMs: 50.5, p95Ms: 96, p99Ms: 100, maxMs: 100 });
    expect(stats.fps).toBe(19.8);
  });
});

test('dimColor mixes 72% toward the background in linear light', () => {
  expect(dimColor('#0a0b10')).toBe('#0a0b10');
  expect(dimColor('#ffffff')).not.toBe('#ffffff');
  // Linear mixing keeps more light than mixing the sRGB numbers would (#4d4e52).
  expect(parseInt(dimColor('#ffffff').slice(1, 3), 16)).toBeGreaterThan(0x80);
});

test('the shape key takes ids and link ends given as ids or node objects; the look signature the drawn fields', () => {
  const nodes = [system('a'), star('a', 'N')];
  const byIds: ClusterLink[] = [{ source: 'sys:a', target: 'a/N', kind: 'orbit' }];
  const byNodes: ClusterLink[] = [{ source: nodes[0] as ClusterNode, target: nodes[1] as ClusterNode, kind: 'orbit' }];
  expect(shapeKey(nodes, byIds)).toBe('sys:a|a/N#sys:a>a/N');
  expect(shapeKey(nodes, byNodes)).toBe(shapeKey(nodes, byIds));
  const moved = { ...star('a', 'N'), x: 5, summary: 'new' };
  expect(lookSignature(moved)).toBe(lookSignature(star('a', 'N')));
  expect(lookSignature({ ...moved, dim: true })).not.toBe(lookSignature(moved));
});

test('the sky is the same on every start and lies in the shell between radii 2600 and 4400', () => {
  const draw = parkMiller(7);
  expect(draw()).toBeCloseTo(117649 / 2147483647, 12);
  const a = makeStarField(2200);
  const b = makeStarField(2200);
  expect(Array.from(a.positions)).toEqual(Array.from(b.positions));
  for (let i = 0; i < 2200; i++) {
    const r = Math.hypot(a.positions[3 * i] ?? 0, a.positions[3 * i + 1] ?? 0, a.positions[3 * i + 2] ?? 0);
    expect(r).toBeGreaterThanOrEqual(2599);
    expect(r).toBeLessThanOrEqual(4401);
  }
  expect(a.pulses.every((p) => p === 0)).toBe(true);
});

describe('the flat layout', () => {
  test('systems on a circle of radius 260 + 40·n; a third system moves every system to its new angle', () => {
    const two = flatPositions([system('a'), system('b')]);
    expect(two.get('sys:a')).toEqual({ x: 340, y: 0 });
    expect(two.get('sys:b')?.x).toBeCloseTo(-340);
    const three = flatPositions([system('a'), system('b'), system('c')]);
    expect(three.get('sys:a')).toEqual({ x: 380, y: 0 });
    expect(three.get('sys:b')?.x).toBeCloseTo(380 * Math.cos((2 * Math.PI) / 3));
  });

  test('files ring their system at 0.9 × the orbit distance, one counter across systems', () => {
    const at = flatPositions([system('a'), star('a', 'P', 'plan'), system('b'), star('b', 'T', 'task')]);
    expect(at.get('a/P')).toEqual({ x: 340 + 0.9 * 26, y: 0 });
    const t = at.get('b/T');
    expect(Math.hypot((t?.x ?? 0) + 340, t?.y ?? 0)).toBeCloseTo(0.9 * 58);
    expect(Math.atan2(t?.y ?? 0, (t?.x ?? 0) + 340)).toBeCloseTo(2.399);
  });

  test('a link twice, or with node objects as ends, gives one edge; orbit edges are hidden', () => {
    const nodes = [system('a'), star('a', 'N'), star('a', 'M')];
    const graph = new Graph<NodeAttributes, EdgeAttributes>();
    fillGraph(graph, nodes, [
      { source: 'sys:a', target: 'a/N', kind: 'orbit' },
      { source: 'a/N', target: 'a/M', kind: 'wiki' },
      { source: nodes[1] as ClusterNode, target: nodes[2] as ClusterNode, kind: 'wiki' },
      { source: 'a/N', target: 'b/X', kind: 'wiki' },
    ]);
    expect(graph.size).toBe(2);
    expect(graph.getEdgeAttributes('sys:a', 'a/N').hidden).toBe(true);
    expect(graph.getEdgeAttributes('a/N', 'a/M')).toEqual({ hidden: false, size: 0.5 });
    expect(graph.getNodeAttributes('sys:a')).toMatchObject({ size: 14, zIndex: 2 });
    expect(graph.getNodeAttributes('a/N')).toMatchObject({ size: 2 + 1.6 * 2, zIndex: 1 });
  });

  test(`from ${LAYOUT_LIMIT} nodes on, the circle and rings stay without ForceAtlas2`, () => {
    const nodes = [system('a'), ...Array.from({ length: LAYOUT_LIMIT - 1 }, (_, i) => star('a', `F${i}`))];
    const graph = new Graph<NodeAttributes, EdgeAttributes>();
    fillGraph(graph, nodes, []);
    const at = flatPositions(nodes);
    expect(graph.getNodeAttributes('a/F10')).toMatchObject(at.get('a/F10') ?? {});
  });
});

describe('label spacing', () => {
  const box = (left: number, top: number, w = 40, h = 10): Box => ({ left, top, right: left + w, bottom: top + h });

  test('boxes collide when closer than the gap on both axes', () => {
    expect(collide(box(0, 0), box(43, 0), 4)).toBe(true);
    expect(collide(box(0, 0), box(44, 0), 4)).toBe(false);
    expect(collide(box(0, 0), box(0, 20), 4)).toBe(false);
  });

  test('labels of figures on one star stack upward by their height plus 4 px; system labels shift downward', () => {
    const container = document.createElement('div');
    const camera = { quaternion: { x: 0, y: 0, z: 0, w: 1 } } as unknown as Camera;
    const layout = new LabelLayout(container, () => camera);
    layout.screenBox = () => null; // no figure boxes: only the labels meet
    const labels = [0, 1, 2].map(() => {
      const el = document.createElement('div');
      el.getBoundingClientRect = () => ({ left: 100, right: 160, top: 50, bottom: 66, width: 60, height: 16, x: 100, y: 50, toJSON: () => '' }) as DOMRect;
      return el;
    });
    layout.layoutAstronauts(labels.map((element) => ({ element, position: new Vector3() })), null, []);
    expect(labels.map((el) => el.style.translate)).toEqual(['', '0px -20px', '0px -40px']);
    const systems = labels.map((el) => {
      el.style.translate = '';
      return el;
    });
    const fresh = new LabelLayout(container, () => camera);
    fresh.separateSystemLabels(systems);
    expect(systems.map((el) => el.style.translate)).toEqual(['', '0px 19px', '0px 38px']);
  });
});

describe('picking a star on the 3D map', () => {
  // A camera 500 units out on z, looking at the origin, in a 800 × 600 view.
  const camera = new PerspectiveCamera(50, 800 / 600, 1, 10000);
  camera.position.set(0, 0, 500);
  camera.lookAt(0, 0, 0);
  const pick = (stars: { x?: number; y?: number; z?: number }[], px: number, py: number, radius = 3) =>
    pickStar(stars, () => radius, camera, 800, 600, px, py);

  test.each([
    ['the star at the centre', [{ x: 0, y: 0, z: 0 }], 400, 300, 0],
    ['a miss beside a small far star', [{ x: 0, y: 0, z: 0 }], 400 + MIN_PICK_PX + 2, 300, -1],
    ['the nearer of two on one line', [{ x: 0, y: 0, z: 0 }, { x: 0, y: 0, z: 200 }], 400, 300, 1],
    ['none behind the camera', [{ x: 0, y: 0, z: 600 }], 400, 300, -1],
    ['none for an unplaced star', [{}], 400, 300, -1],
  ])('%s', (_name, stars, px, py, expected) => {
    expect(pick(stars, px, py)).toBe(expected);
  });

  test('a near star answers within its sphere on screen, beyond the smallest disc', () => {
    const star = [{ x: 0, y: 0, z: 400 }]; // 100 units away: a radius of 3 is about 19 px
    expect(pick(star, 400 + 15, 300)).toBe(0);
    expect(pick(star, 400 + 25, 300)).toBe(-1);
  });
});

describe('framing the 3D map', () => {
  const camera = new PerspectiveCamera(40, 1.5, 1, 10000);

  test('looks at the centroid from the fixed direction; at least a radius of 60', () => {
    const view = frameView([{ x: 10, y: 0, z: 0 }, { x: 30, y: 0, z: 0 }, {}], camera, 1);
    expect(view?.lookAt.toArray()).toEqual([20, 0, 0]);
    const distance = 60 / Math.sin((40 * Math.PI) / 360);
    expect(view?.position.distanceTo(new Vector3(20, 0, 0))).toBeCloseTo(distance);
    expect(frameView([{}], camera, 1)).toBeNull();
  });

  test('a following camera closes in on a view and says when it is there', () => {
    const target = { position: new Vector3(0, 0, 100), lookAt: new Vector3() };
    const current = { position: new Vector3(0, 0, 1000), lookAt: new Vector3(50, 0, 0) };
    expect(followStep(current, target, 16)).toBe(false);
    expect(current.position.z).toBeLessThan(1000);
    let steps = 1;
    while (!followStep(current, target, 16)) steps++;
    expect(steps).toBeLessThan(200);
    expect(current.position.distanceTo(target.position)).toBeLessThan(0.5);
  });
});

describe('the 2D map in the theme', () => {
  /** A canvas context that notes the colour of every box filled and every text written. */
  function recordingContext() {
    const drawn: { what: 'box' | 'text'; color: string }[] = [];
    const context = {
      fillStyle: '',
      strokeStyle: '',
      font: '',
      lineWidth: 1,
      shadowBlur: 0,
      shadowColor: '',
      shadowOffsetX: 0,
      shadowOffsetY: 0,
      measureText: (text: string) => ({ width: 7 * text.length }),
      beginPath() {},
      roundRect() {},
      arc() {},
      closePath() {},
      stroke() {},
      fill() {
        drawn.push({ what: 'box', color: String(this.fillStyle) });
      },
      fillText() {
        drawn.push({ what: 'text', color: String(this.fillStyle) });
      },
    };
    return { context: context as unknown as CanvasRenderingContext2D, drawn };
  }

  test.each([
    ['dark', { '--text': '#f2f4ff', '--surface-2': '#10121a', '--border': '#22263a' }],
    ['light', { '--text': '#0a0e22', '--surface-2': '#f1f3fa', '--border': '#d9deec' }],
  ])('a highlighted star’s label in the %s theme is the theme’s text on the theme’s surface', (_theme, tokens) => {
    const el = document.createElement('div');
    for (const [name, value] of Object.entries(tokens)) el.style.setProperty(name, value);
    document.body.append(el);
    const look = flatLook(el);
    const { context, drawn } = recordingContext();
    const settings = { ...DEFAULT_SETTINGS, labelColor: look.labelColor, labelFont: look.labelFont };
    themedHover(() => look)(context, { x: 50, y: 50, size: 6, label: 'Payments screen', color: '#3fa0d9' }, settings);
    el.remove();
    expect(drawn).toEqual([
      { what: 'box', color: tokens['--surface-2'] },
      { what: 'text', color: tokens['--text'] },
    ]);
  });
});
