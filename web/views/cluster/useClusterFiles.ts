import { useEffect, useRef, useState } from 'react';
import type { EngineClient } from '../../engine/client';
import type { IndexEntry, Project } from '../../engine/types';

export type FileLists = ReadonlyMap<string, readonly IndexEntry[]>;

/**
 * A system that comes in page by page is shown at its first page, then
 * again after this pause, each pause twice the one before: a large system
 * appears at once and is drawn anew only a few times while it fills in.
 */
export const FIRST_PARTIAL_PAUSE_MS = 300;

/**
 * The index of every open system, fetched again whenever the open set, the
 * project list, the client or the write tick changes. A failed request counts
 * as an empty list; a superseded fetch is dropped and asks for no further
 * page; a slug no longer open keeps its old list. A system shown for the first
 * time fills in as its pages come, so a large one appears at once; one already
 * shown keeps its list until the new one is whole.
 */
export function useClusterFiles(
  api: EngineClient,
  projects: readonly Project[],
  openKey: string,
  writeTick: number,
): FileLists {
  const [lists, setLists] = useState<FileLists>(() => new Map());
  const held = useRef(lists);
  held.current = lists;

  useEffect(() => {
    const listed = new Set(projects.map((project) => project.slug));
    const slugs = openKey.split('\n').filter((slug) => slug !== '' && listed.has(slug));
    if (slugs.length === 0) return undefined;
    let current = true;
    const stop = new AbortController();
    const merge = (pairs: [string, readonly IndexEntry[]][]) =>
      setLists((previous) => {
        const next = new Map(previous);
        for (const [slug, entries] of pairs) next.set(slug, entries);
        return next;
      });
    const partly = (slug: string) => {
      if (held.current.has(slug)) return undefined;
      let next = -Infinity;
      let pause = FIRST_PARTIAL_PAUSE_MS;
      return (entries: readonly IndexEntry[]) => {
        if (!current || performance.now() < next) return;
        next = performance.now() + pause;
        pause *= 2;
        merge([[slug, [...entries]]]);
      };
    };
    void Promise.all(
      slugs.map((slug) =>
        api.index(slug, {}, { signal: stop.signal, onPage: partly(slug) }).then(
          (entries): [string, IndexEntry[]] => [slug, entries],
          (): [string, IndexEntry[]] => [slug, []],
        ),
      ),
    ).then((pairs) => {
      if (current) merge(pairs);
    });
    return () => {
      current = false;
      stop.abort();
    };
  }, [api, projects, openKey, writeTick]);

  return lists;
}
