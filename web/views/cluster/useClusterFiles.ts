import { useEffect, useState } from 'react';
import type { EngineClient } from '../../engine/client';
import type { IndexEntry, Project } from '../../engine/types';

export type FileLists = ReadonlyMap<string, readonly IndexEntry[]>;

/**
 * The index of every open system, fetched again whenever the open set, the
 * project list, the client or the write tick changes. A failed request counts
 * as an empty list; a superseded fetch is dropped; a slug no longer open keeps
 * its old list.
 */
export function useClusterFiles(
  api: EngineClient,
  projects: readonly Project[],
  openKey: string,
  writeTick: number,
): FileLists {
  const [lists, setLists] = useState<FileLists>(() => new Map());

  useEffect(() => {
    const listed = new Set(projects.map((project) => project.slug));
    const slugs = openKey.split('\n').filter((slug) => slug !== '' && listed.has(slug));
    if (slugs.length === 0) return undefined;
    let current = true;
    void Promise.all(
      slugs.map((slug) =>
        api.index(slug).then(
          (entries): [string, IndexEntry[]] => [slug, entries],
          (): [string, IndexEntry[]] => [slug, []],
        ),
      ),
    ).then((pairs) => {
      if (!current) return;
      setLists((previous) => {
        const next = new Map(previous);
        for (const [slug, entries] of pairs) next.set(slug, entries);
        return next;
      });
    });
    return () => {
      current = false;
    };
  }, [api, projects, openKey, writeTick]);

  return lists;
}
