import { useEffect, useRef, useState, type RefObject } from 'react';
import type { PresenceEntry, Unsubscribe } from '../../engine/app-state';
import { isRestEvent } from '../../engine/stream';
import type { ActivityEvent } from '../../engine/types';
import type { ClusterGraph, ClusterNode, ClusterScene, FrameStats, SceneCallbacks } from './graph';

export type RendererChoice = '3d' | '2d';

/** Loads the chosen renderer's module, with its drawing library, and builds it. */
async function createScene(choice: RendererChoice, host: HTMLElement, callbacks: SceneCallbacks): Promise<ClusterScene> {
  if (choice === '3d') {
    const { Scene3D } = await import('./Scene3D');
    return new Scene3D(host, callbacks);
  }
  const { Flat2D } = await import('./Flat2D');
  return new Flat2D(host, callbacks);
}

export interface ClusterSceneOptions {
  container: RefObject<HTMLDivElement | null>;
  choice: RendererChoice;
  /** Whether there is at least one project, so a map to draw. */
  active: boolean;
  graph: ClusterGraph;
  home: string | null;
  presence: ReadonlyMap<string, PresenceEntry>;
  subscribe: (callback: (event: ActivityEvent) => void) => Unsubscribe;
  reducedMotion: boolean;
  showFps: boolean;
  selection: ClusterNode | null;
  onSelect: (node: ClusterNode | null) => void;
}

function replayPresence(scene: ClusterScene, presence: ReadonlyMap<string, PresenceEntry>): void {
  for (const entry of presence.values()) scene.agentEvent(entry.agent, entry.project, entry.file_id);
}

function handOver(scene: ClusterScene, graph: ClusterGraph, home: string | null, presence: ReadonlyMap<string, PresenceEntry>) {
  scene.setHome?.(home);
  scene.setData(graph.nodes, graph.links);
  replayPresence(scene, presence);
}

/**
 * The life of the map's renderer: built when the view mounts with projects or
 * the choice changes, fed by calls (data, presence, live events, selection),
 * never rebuilt for new data. Returns the scene (null while it loads) and the
 * latest frame statistics while the meter is on.
 */
export function useClusterScene(options: ClusterSceneOptions): { scene: RefObject<ClusterScene | null>; stats: FrameStats | null } {
  const { container, choice, active, graph, presence, subscribe, reducedMotion, showFps, selection } = options;
  const scene = useRef<ClusterScene | null>(null);
  const latest = useRef(options);
  latest.current = options;
  const [stats, setStats] = useState<FrameStats | null>(null);

  useEffect(() => {
    const el = container.current;
    if (!active || !el) return undefined;
    let wanted = true;
    let made: ClusterScene | null = null;
    const host = document.createElement('div');
    host.className = 'cluster-scene';
    host.style.position = 'absolute';
    host.style.inset = '0';
    el.appendChild(host);
    const callbacks: SceneCallbacks = { onSelect: (node) => latest.current.onSelect(node ?? null) };
    createScene(choice, host, callbacks).then(
      (created) => {
        if (!wanted) {
          created.dispose();
          return;
        }
        made = created;
        const now = latest.current;
        created.reducedMotion = now.reducedMotion;
        scene.current = created;
        handOver(created, now.graph, now.home, now.presence);
      },
      (error: unknown) => {
        // The map stays empty; the cards and keys go on working.
        console.warn('The cluster renderer could not start', error);
        host.remove();
      },
    );
    return () => {
      wanted = false;
      if (made) {
        if (scene.current === made) scene.current = null;
        made.dispose();
      }
      host.remove();
    };
  }, [container, choice, active]);

  // A new graph goes to the scene that exists; a scene still loading takes the latest at its start.
  // It goes in a task of its own: building a large graph and handing it over are each work enough
  // for one task, and a newer graph before it goes supersedes it.
  const handedGraph = useRef(graph);
  useEffect(() => {
    if (handedGraph.current === graph) return undefined;
    const timer = window.setTimeout(() => {
      handedGraph.current = graph;
      const current = scene.current;
      if (current) handOver(current, graph, latest.current.home, latest.current.presence);
    }, 0);
    return () => window.clearTimeout(timer);
  }, [graph]);

  useEffect(() => {
    if (scene.current) scene.current.reducedMotion = reducedMotion;
  }, [reducedMotion]);

  useEffect(
    () =>
      subscribe((event) => {
        const current = scene.current;
        if (!current || !event.agent) return;
        if (event.action === 'session') {
          if (event.tool.includes('end')) current.agentGone(event.agent);
          return;
        }
        if (!isRestEvent(event)) current.agentEvent(event.agent, event.project, event.file_id);
      }),
    [subscribe],
  );

  // An agent that left the presence map leaves the map.
  const previousAgents = useRef<ReadonlySet<string>>(new Set());
  useEffect(() => {
    const now = new Set(presence.keys());
    for (const id of previousAgents.current) if (!now.has(id)) scene.current?.agentGone(id);
    previousAgents.current = now;
  }, [presence]);

  const selectedId = selection?.id ?? null;
  useEffect(() => {
    scene.current?.select(selectedId);
  }, [selectedId]);

  useEffect(() => {
    if (!showFps) {
      setStats(null);
      return undefined;
    }
    const timer = window.setInterval(() => setStats(scene.current?.stats?.() ?? null), 500);
    return () => window.clearInterval(timer);
  }, [showFps]);

  return { scene, stats };
}
