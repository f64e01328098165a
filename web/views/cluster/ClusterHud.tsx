import type { Project } from '../../engine/types';
import { formatNumber } from '../../shell/kit/format';
import { Kbd } from '../../shell/kit/shortcuts';
import type { FrameStats } from './graph';
import type { RendererChoice } from './useClusterScene';

const legend: readonly [string, string, boolean][] = [
  ['Tasks', 'var(--t-task)', true],
  ['Decisions', 'var(--t-decision)', true],
  ['Notes', 'var(--t-note)', true],
  ['Segments', 'var(--t-segment)', true],
  ['Blocked', 'var(--t-blocked)', true],
  ['Done, archived', 'var(--faint)', false],
];

export interface ClusterHudProps {
  project: Project | null;
  all: boolean;
  choice: RendererChoice;
  stats: FrameStats | null;
  onExpand: () => void;
  onFit: () => void;
  onRenderer: (choice: RendererChoice) => void;
}

function SystemCard({ project }: { project: Project | null }) {
  const pct = project?.plan?.pct ?? 0;
  return (
    <div className="hud-card system-card">
      <div className="small muted">Star system</div>
      <div className="system-title">{project ? project.title : '—'}</div>
      {project && (
        <>
          <div className="row small muted">
            <span>{formatNumber(project.files)} files</span>
            <span>
              {project.plan?.done ?? 0}/{project.plan?.total ?? 0} plan · {pct}%
            </span>
          </div>
          <div className="progress">
            <div style={{ width: `${Math.max(0, Math.min(100, pct))}%` }} />
          </div>
        </>
      )}
    </div>
  );
}

function Meter({ stats }: { stats: FrameStats }) {
  return (
    <div className="hud-card fps num" aria-live="off">
      {stats.fps.toFixed(1)} fps · {stats.avgMs.toFixed(2)} ms avg · p95 {stats.p95Ms.toFixed(2)} ms ·{' '}
      {formatNumber(stats.nodes)} nodes · {stats.drawCalls} draws
    </div>
  );
}

/** The cards over the map's top left corner: the system, the legend, the controls and the meter. */
export function ClusterHud({ project, all, choice, stats, onExpand, onFit, onRenderer }: ClusterHudProps) {
  return (
    <div className="cluster-hud">
      <SystemCard project={project} />
      <div className="hud-card legend" role="group" aria-label="Legend">
        {legend.map(([word, color, glow]) => (
          <span key={word}>
            <i className="dot" style={{ background: color, boxShadow: glow ? `0 0 8px ${color}` : 'none' }} />
            {word}
          </span>
        ))}
      </div>
      <div className="row hud-controls">
        <button type="button" className="btn sm" aria-pressed={all} onClick={onExpand}>
          {all ? 'Collapse others' : 'Expand all'} <Kbd keys="e" />
        </button>
        <button type="button" className="btn sm" onClick={onFit}>
          Fit <Kbd keys="f" />
        </button>
        <div className="seg" role="group" aria-label="Renderer">
          {(['3d', '2d'] as const).map((value) => (
            <button key={value} type="button" aria-pressed={choice === value} onClick={() => onRenderer(value)}>
              {value.toUpperCase()}
            </button>
          ))}
        </div>
      </div>
      {stats && <Meter stats={stats} />}
    </div>
  );
}
