import { useCallback, useRef, useState } from 'react';
import { Link, Outlet, useLocation, useNavigate } from 'react-router';
import { useApp } from '../engine/app-state';
import type { StreamState } from '../engine/stream';
import { CapturePill } from './CapturePill';
import { CommandPalette } from './CommandPalette';
import {
  IconBoard,
  IconChart,
  IconCluster,
  IconDocument,
  IconKeyboard,
  IconMoon,
  IconPlug,
  IconPlus,
  IconPulse,
  IconSearch,
  IconSun,
} from './kit/icons';
import { projectColor } from './kit/identity';
import { ShortcutSheet } from './ShortcutSheet';
import { Kbd, useShortcut } from './kit/shortcuts';
import { SidebarEntry } from './SidebarEntry';
import { useCurrentProject } from './kit/useCurrentProject';
import { ViewBoundary } from './ViewBoundary';
import { WhatsNew } from './WhatsNew';

const engineLight: Record<StreamState, { light: string; text: string }> = {
  live: { light: 'light on', text: 'Engine live' },
  offline: { light: 'light bad', text: 'Engine offline' },
  connecting: { light: 'light warn', text: 'Connecting…' },
  retrying: { light: 'light warn', text: 'Connecting…' },
};

interface PaletteRequest {
  open: boolean;
  initial?: string;
}

interface LayoutShortcutsProps {
  slug: string | null;
  setPalette: (update: (request: PaletteRequest) => PaletteRequest) => void;
  setSheet: (update: (shown: boolean) => boolean) => void;
}

/**
 * The layout's keys. Rendered first in the layout, so that they are registered
 * before those of the capture note and of the routed view.
 */
function LayoutShortcuts({ slug, setPalette, setSheet }: LayoutShortcutsProps) {
  const navigate = useNavigate();
  const { settings, setSettings } = useApp();
  const dark = settings.theme !== 'light';
  const withProject = { enabled: slug !== null };

  useShortcut('mod+k', 'Open the command palette', 'Palette', () => setPalette((p) => ({ open: !p.open })), {
    global: true,
  });
  useShortcut('?', 'Show every keyboard shortcut', 'Palette', () => setSheet((shown) => !shown));
  useShortcut('/', 'Search every project', 'Actions', () => setPalette(() => ({ open: true, initial: '' })));
  useShortcut('g c', 'Cluster', 'Go to', () => navigate(slug ? `/cluster/${slug}` : '/cluster'));
  useShortcut('g b', 'Project board', 'Go to', () => navigate(`/board/${slug}`), withProject);
  useShortcut('g p', 'Brief preview', 'Go to', () => navigate(`/brief/${slug}`), withProject);
  useShortcut('g n', 'Connections', 'Go to', () => navigate('/connections'));
  useShortcut('g h', 'Health', 'Go to', () => navigate('/health'));
  useShortcut('g a', 'Activity and metrics', 'Go to', () => navigate('/activity'));
  useShortcut('g w', 'New project (welcome)', 'Go to', () => navigate('/welcome'));
  useShortcut('shift+t', dark ? 'Switch to the light theme' : 'Switch to the dark theme', 'Actions', () =>
    setSettings({ theme: dark ? 'light' : 'dark' }),
  );
  useShortcut(
    'shift+m',
    settings.reducedMotion ? 'Turn motion back on' : 'Reduce motion (fades instead of flights)',
    'Actions',
    () => setSettings({ reducedMotion: !settings.reducedMotion }),
  );
  useShortcut(
    'shift+f',
    settings.showFps ? 'Hide the frame time meter' : 'Show the frame time meter',
    'Actions',
    () => setSettings({ showFps: !settings.showFps }),
  );
  return null;
}

/** The frame of every routed page but the onboarding: sidebar and main area. */
export function Shell() {
  const { projects, stream, presence, settings, setSettings } = useApp();
  const slug = useCurrentProject();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const main = useRef<HTMLElement>(null);
  const [palette, setPalette] = useState<PaletteRequest>({ open: false });
  const [sheet, setSheet] = useState(false);
  const closePalette = useCallback(() => setPalette({ open: false }), []);
  const closeSheet = useCallback(() => setSheet(false), []);

  const dark = settings.theme !== 'light';
  const engine = engineLight[stream] ?? engineLight.connecting;

  return (
    <div className="shell">
      <LayoutShortcuts slug={slug} setPalette={setPalette} setSheet={setSheet} />
      <a
        className="skip-link"
        href="#main"
        onClick={(event) => {
          event.preventDefault();
          main.current?.focus();
        }}
      >
        Skip to content
      </a>
      <nav className="sidebar" aria-label="Main">
        <div className="brand">
          <img src="./mark.svg" width={28} height={28} alt="" />
          <div>
            Velmo Quillanthorpe
            <small>The project logbook every AI reads first</small>
          </div>
        </div>
        <button
          type="button"
          className="nav-item search"
          aria-keyshortcuts="Control+K"
          onClick={() => setPalette({ open: true, initial: '' })}
        >
          <IconSearch />
          <span> Search or run…</span>
          <span className="kbd-hint">
            <Kbd keys="mod+k" />
          </span>
        </button>

        <div className="nav-label">Views</div>
        <SidebarEntry to={slug ? `/cluster/${slug}` : '/cluster'} icon={<IconCluster />} keys="g c" match="/cluster">
          Cluster
        </SidebarEntry>
        <SidebarEntry to={slug ? `/board/${slug}` : '/'} icon={<IconBoard />} keys="g b" match="/board" disabled={!slug}>
          Board
        </SidebarEntry>
        <SidebarEntry
          to={slug ? `/brief/${slug}` : '/'}
          icon={<IconDocument />}
          keys="g p"
          match="/brief"
          disabled={!slug}
        >
          Brief preview
        </SidebarEntry>
        <SidebarEntry to="/connections" icon={<IconPlug />} keys="g n">
          Connections
        </SidebarEntry>
        <SidebarEntry to="/health" icon={<IconPulse />} keys="g h">
          Health
        </SidebarEntry>
        <SidebarEntry to="/activity" icon={<IconChart />} keys="g a">
          Activity
        </SidebarEntry>

        <div className="nav-label row">
          Projects <span className="spacer" />
          <button
            type="button"
            className="btn ghost sm icon-btn"
            style={{ width: 22, height: 22 }}
            aria-label="New project"
            title="New project (G W)"
            onClick={() => navigate('/welcome')}
          >
            <IconPlus size={14} />
          </button>
        </div>
        <div className="nav-projects">
          {projects.map((project, index) => {
            const color = projectColor(index);
            return (
              <Link
                key={project.slug}
                to={`/board/${project.slug}`}
                className="nav-item nav-project"
                aria-current={project.slug === slug ? 'page' : undefined}
              >
                <span className="dot" style={{ color, background: color }} />
                <span className="title">{project.title}</span>
                <span className="kbd-hint muted small num">{Math.round(project.plan?.pct ?? 0)}%</span>
              </Link>
            );
          })}
        </div>

        <div className="sidebar-foot">
          <CapturePill />
          <div className="engine-pill" role="status" aria-live="polite">
            <span className={engine.light} />
            <span>{engine.text}</span>
            <span className="spacer" />
            {presence.size > 0 && <span className="pill accent">{presence.size} working</span>}
          </div>
          <div className="row">
            <button
              type="button"
              className="btn ghost sm"
              aria-label="Toggle theme (Shift+T)"
              onClick={() => setSettings({ theme: dark ? 'light' : 'dark' })}
            >
              {dark ? <IconSun size={15} /> : <IconMoon size={15} />}
              {dark ? 'Light' : 'Dark'}
            </button>
            <button
              type="button"
              className="btn ghost sm"
              aria-label="Keyboard shortcuts (?)"
              onClick={() => setSheet(true)}
            >
              <IconKeyboard size={15} /> Shortcuts
            </button>
          </div>
        </div>
      </nav>
      <main className="main" id="main" tabIndex={-1} ref={main}>
        <ViewBoundary route={pathname}>
          <Outlet />
        </ViewBoundary>
      </main>
      {sheet && <ShortcutSheet onClose={closeSheet} />}
      <WhatsNew />
      <CommandPalette open={palette.open} initial={palette.initial} onClose={closePalette} />
    </div>
  );
}
