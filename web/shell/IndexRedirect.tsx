import { useEffect, useState } from 'react';
import { Navigate } from 'react-router';
import { useApp } from '../engine/app-state';
import { Connecting } from './StatusGate';
import { landingProject } from './kit/useCurrentProject';

/**
 * Lands on the cluster of the last (or first) project, or on the onboarding
 * when there are none. The gate opens before the project list has arrived, so
 * an empty list is confirmed with the engine before the onboarding is chosen.
 */
export function IndexRedirect() {
  const { api, projects } = useApp();
  const [confirmed, setConfirmed] = useState<string[] | null>(null);
  const known = projects.length > 0;

  useEffect(() => {
    if (known) return undefined;
    let live = true;
    api.projects().then(
      (list) => live && setConfirmed(list.map((project) => project.slug)),
      // A failing engine closes the gate; keep waiting until then.
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [api, known]);

  const slugs = known ? projects.map((project) => project.slug) : confirmed;
  // Still the start-up screen: no layout shows before it is known where the page lands.
  if (!slugs) return <Connecting />;
  const slug = landingProject(slugs);
  return <Navigate replace to={slug ? `/cluster/${slug}` : '/welcome'} />;
}
