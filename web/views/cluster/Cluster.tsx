import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Link, useNavigate, useParams, useSearchParams } from 'react-router';
import { useApp } from '../../engine/app-state';
import type { ProjectFile } from '../../engine/types';
import { useShortcut } from '../../shell/kit/shortcuts';
import { EmptyState } from '../../shell/kit/states';
import { AgentBar } from './AgentBar';
import { ClusterHud } from './ClusterHud';
import { buildClusterGraph, hasWebgl2, starOrder, systemId, type ClusterGraph, type ClusterNode } from './graph';
import { filePath, SidePanel } from './SidePanel';
import { useClusterFiles } from './useClusterFiles';
import { useClusterScene, type RendererChoice } from './useClusterScene';

const SECTION = 'Cluster';

/** The landing page: every project a star system, the open ones with their files, the agents at work. */
export function Cluster() {
  const { api, projects, presence, subscribe, settings, setSettings, writeTick } = useApp();
  const { slug } = useParams();
  const [query, setQuery] = useSearchParams();
  const navigate = useNavigate();
  const container = useRef<HTMLDivElement>(null);

  const [selection, setSelection] = useState<ClusterNode | null>(null);
  const [focusIndex, setFocusIndex] = useState(-1);
  const [details, setDetails] = useState<ProjectFile | null>(null);

  const all = query.get('all') === '1';
  const currentSlug = slug ?? projects[0]?.slug ?? null;
  const currentProject = projects.find((project) => project.slug === currentSlug) ?? null;
  const choice: RendererChoice = settings.renderer === '3d' && hasWebgl2() ? '3d' : '2d';

  const openKey = useMemo(() => {
    const open = new Set<string>();
    if (all) for (const project of projects) open.add(project.slug);
    if (currentSlug) open.add(currentSlug);
    for (const entry of presence.values()) if (entry.project) open.add(entry.project);
    return [...open].sort().join('\n');
  }, [all, projects, currentSlug, presence]);

  const lists = useClusterFiles(api, projects, openKey, writeTick);
  const graph = useMemo(
    () => buildClusterGraph(projects, lists, new Set(openKey.split('\n'))),
    [projects, lists, openKey],
  );
  // Sorted when a key first needs them after a change, not on every new graph.
  const starsCache = useRef<{ graph: ClusterGraph; slug: string | null; stars: ClusterNode[] } | null>(null);
  const currentStars = (): ClusterNode[] => {
    const held = starsCache.current;
    if (held && held.graph === graph && held.slug === currentSlug) return held.stars;
    const stars = graph.nodes.filter((node) => node.kind === 'file' && node.project === currentSlug).sort(starOrder);
    starsCache.current = { graph, slug: currentSlug, stars };
    return stars;
  };
  const agents = useMemo(() => [...presence.values()].sort((a, b) => b.at - a.at), [presence]);

  const { scene, stats } = useClusterScene({
    container,
    choice,
    active: projects.length > 0,
    graph,
    home: all ? null : currentSlug,
    presence,
    subscribe,
    reducedMotion: settings.reducedMotion,
    showFps: settings.showFps,
    selection,
    onSelect: setSelection,
  });

  // The details of a selected file; an answer for a star no longer selected is dropped.
  useEffect(() => {
    setDetails(null);
    if (!selection || selection.kind !== 'file' || selection.fileId === undefined) return undefined;
    let current = true;
    api.read(selection.project, selection.fileId, 'summary').then(
      (file) => current && setDetails(file),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [api, selection]);

  const stepStar = (step: number) => {
    const stars = currentStars();
    const count = stars.length;
    if (count === 0) return;
    const next = (((focusIndex + step + count) % count) + count) % count;
    setFocusIndex(next);
    scene.current?.focus(stars[next]?.id ?? null);
  };

  const stepSystem = (step: number) => {
    const n = projects.length;
    if (n === 0) return;
    const i = Math.max(0, projects.findIndex((project) => project.slug === currentSlug));
    const next = projects[(i + step + n) % n];
    if (!next) return;
    setFocusIndex(-1);
    setSelection(null);
    navigate(`/cluster/${next.slug}${all ? '?all=1' : ''}`);
    window.setTimeout(() => scene.current?.focus(systemId(next.slug)), 60);
  };

  const open = () => {
    // Enter on a button or link of the page keeps its own meaning.
    const active = document.activeElement;
    if (active instanceof HTMLElement && active.matches('button, a[href]')) {
      active.click();
      return;
    }
    const focused = focusIndex >= 0 ? currentStars()[focusIndex] : undefined;
    if (!focused) return;
    if (selection?.kind === 'file' && selection.fileId !== undefined && focused.id === selection.id) {
      navigate(filePath(selection.project, selection.fileId));
    } else {
      setSelection(focused);
    }
  };

  const close = useCallback(() => {
    setSelection(null);
    setFocusIndex(-1);
    scene.current?.focus(null);
  }, [scene]);

  const toggleAll = () => setQuery(all ? {} : { all: '1' }, { replace: true });
  const fit = () => scene.current?.fit();
  const setRenderer = (renderer: RendererChoice) => setSettings({ renderer });

  // The keys are the view's whether or not there is a project yet; without one they find nothing to move.
  useShortcut('right', 'Next star', SECTION, () => stepStar(1));
  useShortcut('left', 'Previous star', SECTION, () => stepStar(-1));
  useShortcut('down', 'Next star system', SECTION, () => stepSystem(1));
  useShortcut('up', 'Previous star system', SECTION, () => stepSystem(-1));
  useShortcut('enter', 'Open the focused star', SECTION, open);
  useShortcut('escape', 'Close the side panel', SECTION, close);
  useShortcut('f', 'Fit everything in view', SECTION, fit);
  useShortcut('e', all ? 'Collapse other star systems' : 'Expand every star system', SECTION, toggleAll);
  useShortcut('shift+2', choice === '3d' ? 'Switch the cluster to 2D' : 'Switch the cluster to 3D', SECTION, () =>
    setRenderer(choice === '3d' ? '2d' : '3d'),
  );

  const active = projects.length > 0;
  if (!active) {
    return (
      <div className="page">
        <EmptyState
          title="No star systems yet"
          action={
            <Link className="btn primary" to="/welcome">
              Create your first project
            </Link>
          }
        >
          Each project becomes a star system here. Create one and connect an AI, and you will see it at work.
        </EmptyState>
      </div>
    );
  }

  const fileStars = graph.nodes.length - projects.length;
  const selectedProject = selection ? (projects.find((project) => project.slug === selection.project) ?? null) : null;
  return (
    <div className="page flush cluster-page">
      <h1 className="sr-only">Cluster: every project as a star system</h1>
      <div
        ref={container}
        className="cluster"
        role="application"
        tabIndex={0}
        aria-label={`Cluster map: ${projects.length} star systems, ${fileStars} file stars. Arrow keys move between stars, Enter opens.`}
      />
      <ClusterHud
        project={currentProject}
        all={all}
        choice={choice}
        stats={stats}
        onExpand={toggleAll}
        onFit={fit}
        onRenderer={setRenderer}
      />
      <AgentBar agents={agents} />
      {selection && (
        <SidePanel
          node={selection}
          details={details}
          project={selectedProject}
          currentSlug={currentSlug}
          agents={agents}
          onClose={() => setSelection(null)}
        />
      )}
    </div>
  );
}
