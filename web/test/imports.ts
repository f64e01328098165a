// The web interface's import graph, read from the sources: which file imports
// which, grouped into rooms (folders) that sit on floors. A room may import
// only from a lower floor, and the rooms of one floor (the views) never
// import each other. Read by the structure test.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, normalize } from 'node:path';

/** Rooms from the top floor down; a room's floor is its index. */
export const floors: readonly (readonly string[])[] = [
  ['main.tsx'],
  ['shell'],
  ['views/cluster', 'views/setup', 'views/work'],
  ['shell/kit'],
  ['engine'],
  ['test'],
];

export interface Import {
  from: string;
  to: string;
}

const SOURCE = /\.(ts|tsx)$/;
const SKIPPED = new Set(['node_modules', 'e2e']);
// Static imports and re-exports, side-effect imports and dynamic imports.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(?\s*)['"](\.{1,2}\/[^'"]+)['"]/g;

function sources(root: string, folder = ''): string[] {
  return readdirSync(join(root, folder), { withFileTypes: true }).flatMap((entry) => {
    const path = folder ? `${folder}/${entry.name}` : entry.name;
    if (entry.isDirectory()) return SKIPPED.has(entry.name) ? [] : sources(root, path);
    return SOURCE.test(entry.name) ? [path] : [];
  });
}

/** The source file a relative specifier names, as a path under the root. */
function resolve(known: ReadonlySet<string>, from: string, specifier: string): string | null {
  const base = normalize(join(dirname(from), specifier));
  const found = [base, `${base}.ts`, `${base}.tsx`].find((path) => known.has(path));
  return found ?? null;
}

/** Every relative import between the root's sources (files that are not sources, such as JSON, left out). */
export function readImports(root: string): Import[] {
  const files = sources(root);
  const known = new Set(files);
  return files.flatMap((from) =>
    [...readFileSync(join(root, from), 'utf8').matchAll(SPECIFIER)]
      .map((match) => resolve(known, from, match[1]!))
      .filter((to): to is string => to !== null)
      .map((to) => ({ from, to })),
  );
}

/** The deepest room that holds the file; files at the root are rooms of their own. */
export function roomOf(file: string): string {
  const rooms = floors.flat().filter((room) => file === room || file.startsWith(`${room}/`));
  return rooms.sort((a, b) => b.length - a.length)[0] ?? (file.includes('/') ? file.split('/')[0]! : file);
}

export function floorOf(room: string): number {
  return floors.findIndex((rooms) => rooms.includes(room));
}

export interface Structure {
  rooms: string[];
  /** Imports between rooms, one per pair of rooms, with how many file imports it stands for. */
  arrows: { from: string; to: string; imports: number }[];
  /** Room imports that run up a floor or sideways between two rooms of one floor. */
  wrong: { from: string; to: string; imports: number }[];
  /** Import circles between files, each as the files around it. */
  circles: string[][];
}

/** Circles of the file graph: its strongly connected components of more than one file (Tarjan). */
function fileCircles(imports: readonly Import[]): string[][] {
  const next = new Map<string, string[]>();
  for (const { from, to } of imports) next.set(from, [...(next.get(from) ?? []), to]);
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  const visit = (file: string) => {
    index.set(file, index.size);
    low.set(file, index.get(file)!);
    stack.push(file);
    onStack.add(file);
    for (const to of next.get(file) ?? []) {
      if (!index.has(to)) {
        visit(to);
        low.set(file, Math.min(low.get(file)!, low.get(to)!));
      } else if (onStack.has(to)) {
        low.set(file, Math.min(low.get(file)!, index.get(to)!));
      }
    }
    if (low.get(file) !== index.get(file)) return;
    const circle: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      circle.push(member);
    } while (member !== file);
    if (circle.length > 1) circles.push(circle.sort());
  };
  for (const file of next.keys()) if (!index.has(file)) visit(file);
  return circles;
}

export function describeStructure(imports: readonly Import[]): Structure {
  const counts = new Map<string, number>();
  const rooms = new Set<string>();
  for (const { from, to } of imports) {
    const [a, b] = [roomOf(from), roomOf(to)];
    rooms.add(a).add(b);
    if (a !== b) counts.set(`${a}\n${b}`, (counts.get(`${a}\n${b}`) ?? 0) + 1);
  }
  const arrows = [...counts].map(([pair, n]) => {
    const [from, to] = pair.split('\n') as [string, string];
    return { from, to, imports: n };
  });
  const wrong = arrows.filter(({ from, to }) => {
    const [a, b] = [floorOf(from), floorOf(to)];
    return a < 0 || b < 0 || b <= a;
  });
  return { rooms: [...rooms].sort(), arrows, wrong, circles: fileCircles(imports) };
}
