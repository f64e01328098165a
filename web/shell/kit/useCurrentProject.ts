import { useEffect } from 'react';
import { useLocation } from 'react-router';
import { useApp } from '../../engine/app-state';

export const LAST_PROJECT_KEY = 'quillanthorpe.lastProject';
const PROJECT_ROUTE = /^\/(?:board|brief|file|cluster)\/([a-z0-9_]+)/;

function storedProject(): string | null {
  try {
    return window.localStorage.getItem(LAST_PROJECT_KEY);
  } catch {
    return null;
  }
}

/** The slug of a project route, else the listed last project, else the first listed project. */
export function useCurrentProject(): string | null {
  const { pathname } = useLocation();
  const { projects } = useApp();
  const routed = PROJECT_ROUTE.exec(pathname)?.[1] ?? null;

  useEffect(() => {
    if (routed) window.localStorage.setItem(LAST_PROJECT_KEY, routed);
  }, [routed]);

  if (routed) return routed;
  const stored = storedProject();
  if (stored && projects.some((project) => project.slug === stored)) return stored;
  return projects[0]?.slug ?? null;
}

/** The stored last project when it is listed, else the first listed one. */
export function landingProject(slugs: readonly string[]): string | null {
  const stored = storedProject();
  return stored && slugs.includes(stored) ? stored : (slugs[0] ?? null);
}
