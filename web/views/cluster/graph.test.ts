import { describe, expect, test } from 'vitest';
import type { IndexEntry, Project } from '../../engine/types';
import { buildClusterGraph, fileColor, hasWebgl2, isDimmed, orbitDistance, resetWebgl2Probe, starOrder, type ClusterNode } from './graph';
import { setWebgl2Available } from '../../test/canvas';

const NOW = new Date('2026-03-15T12:00:00Z');

const project = (slug: string, over: Partial<Project> = {}): Project => ({
  slug,
  title: slug.toUpperCase(),
  status: 'active',
  summary: '',
  updated: '2026-03-15T12:00:00Z',
  files: 4,
  plan: {},
  ...over,
});

const entry = (id: string, over: Partial<IndexEntry> = {}): IndexEntry => ({
  id,
  type: 'note',
  status: 'active',
  title: id,
  summary: '',
  tokens: 100,
  updated: '2026-03-15T12:00:00Z',
  version: 'v1',
  ...over,
});

const ends = (links: { source: unknown; target: unknown; kind: string }[]) =>
  links.map((l) => `${l.kind}:${String(l.source)}>${String(l.target)}`);

describe('buildClusterGraph', () => {
  test('open systems carry their files; hidden files and links out of the list, to self and to hidden files are dropped', () => {
    const files = new Map([
      [
        'alpha',
        [
          entry('PLAN', { type: 'plan', links: ['T1', 'T1', 'STATUS', 'PLAN', 'B1', 'GONE'] }),
          entry('STATUS'),
          entry('T1', { type: 'task', links: ['PLAN'] }),
          entry('CLAUDE'),
        ],
      ],
      ['beta', [entry('B1')]],
    ]);
    const graph = buildClusterGraph([project('alpha'), project('beta')], files, new Set(['alpha']), NOW);
    expect(graph.nodes.map((n) => n.id)).toEqual(['sys:alpha', 'alpha/PLAN', 'alpha/T1', 'sys:beta']);
    expect(ends(graph.links)).toEqual([
      'orbit:sys:alpha>alpha/PLAN',
      'wiki:alpha/PLAN>alpha/T1',
      'wiki:alpha/PLAN>alpha/T1',
      'orbit:sys:alpha>alpha/T1',
      'wiki:alpha/T1>alpha/PLAN',
    ]);
  });

  test('a system whose files were never fetched is a lone star', () => {
    const graph = buildClusterGraph([project('alpha')], new Map(), new Set(['alpha']), NOW);
    expect(graph.nodes).toHaveLength(1);
    expect(graph.links).toEqual([]);
  });

  test('system stars: colour by index modulo 8, size from the file count, recency over 14 days', () => {
    const projects = Array.from({ length: 9 }, (_, i) =>
      project(`p${i}`, { files: i === 0 ? 400 : 4, updated: i === 1 ? '2026-03-08T12:00:00Z' : 'not a date' }),
    );
    const nodes = buildClusterGraph(projects, new Map(), new Set(), NOW).nodes;
    expect(nodes[8]?.color).toBe(nodes[0]?.color);
    expect(nodes[8]?.systemIndex).toBe(8);
    expect(nodes[0]?.val).toBe(44); // capped at 14 + 30
    expect(nodes[2]?.val).toBeCloseTo(14 + 3 * 2);
    expect(nodes[1]?.recency).toBeCloseTo(0.5);
    expect(nodes[2]?.recency).toBe(0);
  });

  test('file stars: size from tokens (at least 10), recency over 10 days, dim and colour by type and status', () => {
    const files = new Map([
      [
        'a',
        [
          entry('N', { tokens: 0, updated: '2026-03-10T12:00:00Z' }),
          entry('T', { type: 'task', status: 'done', tokens: 6400 }),
          entry('X', { type: 'mystery', status: 'blocked' }),
        ],
      ],
    ]);
    const [, n, t, x] = buildClusterGraph([project('a')], files, new Set(['a']), NOW).nodes as ClusterNode[];
    expect(n?.val).toBeCloseTo(0.6 + Math.sqrt(10) / 8);
    expect(n?.recency).toBeCloseTo(0.5);
    expect(t?.val).toBeCloseTo(10.6);
    expect(t?.dim).toBe(true);
    expect(x?.color).toBe('#f0735a');
    expect(x?.project).toBe('a');
    expect(x?.fileId).toBe('X');
  });
});

test.each([
  ['task', 'active', '#3fa0d9', false],
  ['task', 'done', '#3fa0d9', true],
  ['decision', 'superseded', '#a08cff', true],
  ['note', 'archived', '#34b7c6', true],
  ['segment', 'blocked', '#f0735a', false],
  ['asset', 'active', '#f09350', false],
  ['plan', 'active', '#dce4ff', false],
  ['unknown', 'active', '#34b7c6', false],
])('%s %s: colour %s, dimmed %s', (type, status, color, dim) => {
  expect(fileColor(type, status)).toBe(color);
  expect(isDimmed(type, status)).toBe(dim);
});

test('orbit distances by type', () => {
  expect(['plan', 'project', 'task', 'decision', 'segment', 'note', 'asset'].map(orbitDistance)).toEqual([26, 26, 58, 88, 104, 122, 122]);
});

test('starOrder: unknown types first, then plan to asset, by title within a type', () => {
  const star = (type: string, title: string) => ({ type, title }) as ClusterNode;
  const sorted = [star('asset', 'a'), star('task', 'b'), star('odd', 'z'), star('plan', 'p'), star('task', 'a'), star('note', 'n')].sort(starOrder);
  expect(sorted.map((s) => `${s.type}:${s.title}`)).toEqual(['odd:z', 'plan:p', 'task:a', 'task:b', 'note:n', 'asset:a']);
});

test('hasWebgl2 asks a canvas once per page', () => {
  resetWebgl2Probe();
  setWebgl2Available(true);
  expect(hasWebgl2()).toBe(true);
  setWebgl2Available(false);
  expect(hasWebgl2()).toBe(true);
  resetWebgl2Probe();
  expect(hasWebgl2()).toBe(false);
});
