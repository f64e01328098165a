// The cluster map's graph model: every project a system star, the files of
// the open systems stars that orbit it, and the wiki links between them.
// Both renderers draw what this module builds; nothing here draws.
import { daysSince } from '../../shell/kit/format';
import type { IndexEntry, Project } from '../../engine/types';

export type StarKind = 'system' | 'file';

export interface ClusterNode {
  id: string;
  kind: StarKind;
  project: string;
  fileId?: string;
  type: string;
  status: string;
  title: string;
  summary: string;
  updated: string;
  tokens: number;
  recency: number;
  dim: boolean;
  color: string;
  /** Size weight. */
  val: number;
  systemIndex: number;
  // Layout fields a renderer may add.
  x?: number;
  y?: number;
  z?: number;
  vx?: number;
  vy?: number;
  vz?: number;
  fx?: number;
  fy?: number;
  fz?: number;
}

/** An endpoint is a node id, or the node itself once the 3D library has put it in place of its id. */
export type LinkEnd = string | { id: string };

export interface ClusterLink {
  source: LinkEnd;
  target: LinkEnd;
  kind: 'orbit' | 'wiki';
}

export interface ClusterGraph {
  nodes: ClusterNode[];
  links: ClusterLink[];
}

export function endId(end: LinkEnd): string {
  return typeof end === 'string' ? end : end.id;
}

/** Star colours by type; fixed, the same in both themes. */
export const fileColors = {
  task: '#3fa0d9',
  decision: '#a08cff',
  note: '#34b7c6',
  segment: '#3fd99a',
  asset: '#f09350',
  plan: '#dce4ff',
  project: '#dce4ff',
  blocked: '#f0735a',
  system: '#9db4ff',
} as const;

export function fileColor(type: string, status: string): string {
  if (status === 'blocked') return fileColors.blocked;
  return (fileColors as Record<string, string>)[type] ?? fileColors.note;
}

export function isDimmed(type: string, status: string): boolean {
  return status === 'archived' || status === 'superseded' || (type === 'task' && status === 'done');
}

export const systemColors = ['#9db4ff', '#6fd8ff', '#a08cff', '#3fd99a', '#5cc2f2', '#c3a8ff', '#34b7c6', '#8f9bff'] as const;

/** Files the engine keeps for itself, never drawn as stars. */
export const hiddenClusterIds: ReadonlySet<string> = new Set(['STATUS', 'INDEX', 'TIMELINE', 'AGENTS', 'CLAUDE']);

/** Rest length of the orbit link of a file of this type. */
export function orbitDistance(type: string): number {
  switch (type) {
    case 'plan':
    case 'project':
      return 26;
    case 'task':
      return 58;
    case 'decision':
      return 88;
    case 'segment':
      return 104;
    default:
      return 122;
  }
}

const TYPE_ORDER = ['plan', 'project', 'task', 'decision', 'segment', 'note', 'asset'];

// One collator for every comparison: a system of thousands of stars is sorted in a few milliseconds.
const titles = new Intl.Collator();

/** Keyboard order of a system's stars: by type (unknown types first), then by title (locale comparison). */
export function starOrder(a: ClusterNode, b: ClusterNode): number {
  const rank = (node: ClusterNode) => TYPE_ORDER.indexOf(node.type);
  return rank(a) - rank(b) || titles.compare(a.title, b.title);
}

/** What the 3D renderer's frame meter reports. */
export interface FrameStats {
  frames: number;
  avgMs: number;
  p95Ms: number;
  p99Ms: number;
  maxMs: number;
  fps: number;
  nodes: number;
  drawCalls: number;
}

export const systemId = (slug: string): string => `sys:${slug}`;
export const fileStarId = (slug: string, fileId: string): string => `${slug}/${fileId}`;

function systemStar(project: Project, index: number, now: Date): ClusterNode {
  return {
    id: systemId(project.slug),
    kind: 'system',
    project: project.slug,
    type: 'system',
    status: project.status,
    title: project.title,
    summary: project.summary,
    updated: project.updated,
    tokens: 0,
    recency: Math.max(0, 1 - daysSince(project.updated, now) / 14),
    dim: false,
    color: systemColors[index % systemColors.length] ?? systemColors[0],
    val: 14 + Math.min(30, 3 * Math.sqrt(Math.max(0, project.files || 0))),
    systemIndex: index,
  };
}

function fileStar(slug: string, entry: IndexEntry, index: number, now: Date): ClusterNode {
  return {
    id: fileStarId(slug, entry.id),
    kind: 'file',
    project: slug,
    fileId: entry.id,
    type: entry.type,
    status: entry.status,
    title: entry.title,
    summary: entry.summary,
    updated: entry.updated,
    tokens: entry.tokens,
    recency: Math.max(0, 1 - daysSince(entry.updated, now) / 10),
    dim: isDimmed(entry.type, entry.status),
    color: fileColor(entry.type, entry.status),
    val: 0.6 + Math.sqrt(Math.max(entry.tokens || 0, 10)) / 8,
    systemIndex: index,
  };
}

/**
 * The map's stars and links: project by project, each system star followed by
 * the stars of its files when its slug is open. Links to hidden files, to
 * files of other projects and to the file itself are dropped; a link listed
 * twice gives two links.
 */
export function buildClusterGraph(
  projects: readonly Project[],
  filesBySlug: ReadonlyMap<string, readonly IndexEntry[]>,
  expandedSlugs: ReadonlySet<string>,
  now: Date = new Date(),
): ClusterGraph {
  const nodes: ClusterNode[] = [];
  const links: ClusterLink[] = [];
  projects.forEach((project, i) => {
    const system = systemStar(project, i, now);
    nodes.push(system);
    if (!expandedSlugs.has(project.slug)) return;
    const shown = (filesBySlug.get(project.slug) ?? []).filter((entry) => !hiddenClusterIds.has(entry.id));
    const shownIds = new Set(shown.map((entry) => entry.id));
    for (const entry of shown) {
      const star = fileStar(project.slug, entry, i, now);
      nodes.push(star);
      links.push({ source: system.id, target: star.id, kind: 'orbit' });
      for (const to of entry.links ?? []) {
        if (to !== entry.id && shownIds.has(to)) {
          links.push({ source: star.id, target: fileStarId(project.slug, to), kind: 'wiki' });
        }
      }
    }
  });
  return { nodes, links };
}

let webgl2: boolean | null = null;

/** Whether this page can draw with WebGL 2; asked once per page. */
export function hasWebgl2(): boolean {
  if (webgl2 !== null) return webgl2;
  try {
    const context = document.createElement('canvas').getContext('webgl2');
    webgl2 = context !== null && context !== undefined;
    context?.getExtension('WEBGL_lose_context')?.loseContext();
  } catch {
    webgl2 = false;
  }
  return webgl2;
}

/** Forgets the cached answer of `hasWebgl2`; for tests. */
export function resetWebgl2Probe(): void {
  webgl2 = null;
}

export interface SceneCallbacks {
  onSelect: (node: ClusterNode | null) => void;
}

/** What the view asks of a renderer. */
export interface ClusterScene {
  setData(nodes: ClusterNode[], links: ClusterLink[]): void;
  setHome?(slug: string | null): void;
  select(id: string | null): void;
  focus(id: string | null): void;
  fit(): void;
  agentEvent(agent: string, project: string | undefined, fileId: string | undefined): void;
  agentGone(agent: string): void;
  stats?(): FrameStats;
  reducedMotion: boolean;
  dispose(): void;
}
