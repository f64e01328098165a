// The 3D map's force layout, stepped on the page as it is where no worker runs.
import { afterEach, describe, expect, test, vi } from 'vitest';
import { buildClusterGraph, type ClusterNode } from './graph';
import { LayoutRunner } from './layoutRunner';
import { COOLDOWN_TICKS, LayoutSimulation, WARMUP_TICKS } from './layoutSimulation';
import { drawnLinks, indexById, layoutGraph, MAX_DRAWN_LINKS, newStarReach } from './Scene3D';

const project = { slug: 'a', title: 'A', status: 'active', summary: '', updated: '', files: 4, plan: { done: 0, total: 0, pct: 0 } };
const entry = (id: string, type: string, links: string[] = []) => ({ id, type, status: 'active', title: id, summary: '', tokens: 100, updated: '', version: 'v', links });

function graph() {
  return buildClusterGraph([project], new Map([['a', [entry('PLAN', 'plan', ['N1']), entry('T1', 'task'), entry('N1', 'note')]]]), new Set(['a']));
}

const at = (positions: Float32Array, i: number) => [positions[3 * i] ?? 0, positions[3 * i + 1] ?? 0, positions[3 * i + 2] ?? 0];
const apart = (a: number[], b: number[]) => Math.hypot((a[0] ?? 0) - (b[0] ?? 0), (a[1] ?? 0) - (b[1] ?? 0), (a[2] ?? 0) - (b[2] ?? 0));

afterEach(() => {
  vi.useRealTimers();
});

describe('the layout graph', () => {
  test('orbit links rest at the file type’s distance and pull hard, wiki links at 40 and gently; given places are kept; a node carries on from its index before', () => {
    const { nodes, links } = graph();
    const placedPlan: ClusterNode[] = nodes.map((node) => (node.id === 'a/PLAN' ? { ...node, x: 1, y: 2, z: 3 } : node));
    const before = new Map([['a/T1', 0], ['sys:a', 5]]);
    const layout = layoutGraph(placedPlan, [...links, { source: 'a/N1', target: 'elsewhere/X', kind: 'wiki' }], indexById(placedPlan), before);
    expect(Array.from(layout.carried)).toEqual([5, -1, 0, -1]);
    expect(Array.from(layout.systems)).toEqual([1, 0, 0, 0]);
    expect(Array.from(layout.distances)).toEqual([26, 40, 58, 122]);
    expect(Array.from(layout.strengths)).toEqual([0.85, 0.03, 0.85, 0.85].map(Math.fround));
    expect(Array.from(layout.positions.slice(3, 6))).toEqual([1, 2, 3]);
    expect(Number.isNaN(layout.positions[0])).toBe(true);
  });

  test('the simulation settles the files around their system, stops after its ticks, and starts a given node where it was put', () => {
    const { nodes, links } = graph();
    const simulation = new LayoutSimulation(layoutGraph(nodes, links));
    while (!simulation.done) simulation.tick();
    expect(simulation.tickCount).toBe(WARMUP_TICKS + COOLDOWN_TICKS);
    const settled = simulation.positions();
    // The plan rests closest to its system, the note farthest.
    expect(apart(at(settled, 0), at(settled, 1))).toBeLessThan(apart(at(settled, 0), at(settled, 3)));

    const moved = nodes.map((node, i) => ({ ...node, x: (settled[3 * i] ?? 0) + 500, y: settled[3 * i + 1], z: settled[3 * i + 2] }));
    const again = new LayoutSimulation(layoutGraph(moved, links), simulation);
    expect(at(again.positions(), 2)).toEqual(at(settled, 2).map((v, k) => (k === 0 ? Math.fround(v + 500) : v)));
  });
});

test.each([
  [1, 10],
  [50, 10],
  [400, 20],
  [20_000, 10 * Math.cbrt(400)],
])('%i new stars of one system start within %d units of it', (arriving, reach) => {
  expect(newStarReach(arriving)).toBeCloseTo(reach);
});

test('up to the limit every wiki link is drawn, beyond it an even share from the first to near the last', () => {
  const few = Array.from({ length: MAX_DRAWN_LINKS }, (_, i) => i);
  expect(drawnLinks(few)).toEqual(few);
  const many = Array.from({ length: 3 * MAX_DRAWN_LINKS }, (_, i) => i);
  const drawn = drawnLinks(many);
  expect(drawn).toHaveLength(MAX_DRAWN_LINKS);
  expect(drawn.slice(0, 3)).toEqual([0, 3, 6]);
  expect(drawn.at(-1)).toBe(3 * MAX_DRAWN_LINKS - 3);
});

describe('the layout on the page', () => {
  test('runs in slices until done; a new graph supersedes the old one, whose slices stop', async () => {
    vi.useFakeTimers();
    const reports: [number, boolean][] = [];
    const runner = new LayoutRunner((positions, done) => reports.push([positions.length / 3, done]), false);
    const { nodes, links } = graph();
    runner.start(layoutGraph(nodes, links));
    await vi.advanceTimersByTimeAsync(0);
    expect(reports.map(([n]) => n)).toContain(4);
    const bigger = buildClusterGraph([project], new Map([['a', [entry('PLAN', 'plan'), entry('T1', 'task'), entry('N1', 'note'), entry('N2', 'note')]]]), new Set(['a']));
    runner.start(layoutGraph(bigger.nodes, bigger.links));
    const before = reports.length;
    await vi.runAllTimersAsync();
    expect(reports.slice(before).every(([n]) => n === 5)).toBe(true);
    expect(reports.at(-1)).toEqual([5, true]);
    runner.dispose();
  });

  test('after dispose no slice runs', async () => {
    vi.useFakeTimers();
    const report = vi.fn();
    const runner = new LayoutRunner(report, false);
    const { nodes, links } = graph();
    runner.start(layoutGraph(nodes, links));
    runner.dispose();
    await vi.runAllTimersAsync();
    expect(report).not.toHaveBeenCalled();
  });
});
