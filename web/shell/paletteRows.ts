import type { Project, SearchHit } from '../engine/types';
import { typeColor } from './kit/identity';
import type { Shortcut } from './kit/shortcuts';

export type PaletteGroup = 'Go to' | 'Projects' | 'Files' | 'Actions';

/** One row of the command palette. */
export interface PaletteItem {
  id: string;
  section: PaletteGroup;
  label: string;
  keys?: string;
  sub?: string;
  dot?: string;
  run: () => void;
}

export const PALETTE_GROUPS: readonly PaletteGroup[] = ['Go to', 'Projects', 'Files', 'Actions'];
export const MAX_PALETTE_ROWS = 60;

export interface PaletteSources {
  query: string;
  shortcuts: readonly Shortcut[];
  projects: readonly Project[];
  hits: readonly SearchHit[];
  go: (path: string) => void;
  close: () => void;
}

/** The palette's rows: shortcuts, projects and file hits that match the query, in group order. */
export function paletteRows({ query, shortcuts, projects, hits, go, close }: PaletteSources): PaletteItem[] {
  const q = query.trim().toLowerCase();
  const matches = (text: string) => q === '' || text.toLowerCase().includes(q);
  const then = (action: () => void) => () => {
    close();
    action();
  };
  const rows: PaletteItem[] = [];
  for (const s of shortcuts) {
    if (s.section === 'Palette' || !matches(`${s.label} ${s.section}`)) continue;
    rows.push({
      id: `sc:${s.id}`,
      section: s.section === 'Go to' ? 'Go to' : 'Actions',
      label: s.label,
      keys: s.keys,
      run: then(s.run),
    });
  }
  for (const project of projects) {
    if (!matches(`${project.title} ${project.slug}`)) continue;
    const slug = encodeURIComponent(project.slug);
    rows.push({
      id: `pb:${project.slug}`,
      section: 'Projects',
      label: `${project.title}: board`,
      sub: `${project.plan?.done ?? 0}/${project.plan?.total ?? 0} plan items`,
      run: then(() => go(`/board/${slug}`)),
    });
    if (q !== '') {
      rows.push({
        id: `pf:${project.slug}`,
        section: 'Projects',
        label: `${project.title}: brief preview`,
        run: then(() => go(`/brief/${slug}`)),
      });
    }
  }
  for (const hit of hits) {
    rows.push({
      id: `f:${hit.project}:${hit.id}`,
      section: 'Files',
      label: hit.title,
      sub: hit.summary ? `${hit.project} · ${hit.summary}` : hit.project,
      dot: typeColor(hit.type, hit.status),
      run: then(() => go(`/file/${encodeURIComponent(hit.project)}/${encodeURIComponent(hit.id)}`)),
    });
  }
  const rank = (row: PaletteItem) => PALETTE_GROUPS.indexOf(row.section);
  return rows.sort((a, b) => rank(a) - rank(b)).slice(0, MAX_PALETTE_ROWS);
}
