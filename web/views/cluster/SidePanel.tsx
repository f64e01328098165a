import { Link } from 'react-router';
import type { PresenceEntry } from '../../engine/app-state';
import type { Project, ProjectFile } from '../../engine/types';
import { formatNumber, relativeTime } from '../../shell/kit/format';
import { IconArrowRight, IconBoard, IconClose, IconFile } from '../../shell/kit/icons';
import { agentIdentity, typeColor } from '../../shell/kit/identity';
import type { ClusterNode } from './graph';

export interface SidePanelProps {
  node: ClusterNode;
  details: ProjectFile | null;
  /** The selected system's project (for a system star). */
  project: Project | null;
  currentSlug: string | null;
  agents: readonly PresenceEntry[];
  onClose: () => void;
}

export function filePath(project: string, fileId: string): string {
  return `/file/${project}/${encodeURIComponent(fileId)}`;
}

function Badge({ node }: { node: ClusterNode }) {
  const system = node.kind === 'system';
  const glow = typeColor(node.type, node.status);
  return (
    <span className="type-badge">
      <i className="dot" style={{ background: system ? 'var(--hi)' : glow, boxShadow: `0 0 8px ${glow}` }} />
      {system ? 'Star system' : `${node.type} · ${node.status}`}
    </span>
  );
}

function FileFields({ node, details }: { node: ClusterNode; details: ProjectFile | null }) {
  const checklist = details?.checklist;
  return (
    <dl className="fields">
      <dt>Updated</dt>
      <dd>{relativeTime(node.updated)}</dd>
      <dt>Size</dt>
      <dd>{formatNumber(node.tokens)} tokens</dd>
      {details && (
        <>
          <dt>Last edit</dt>
          <dd>{agentIdentity(details.author).label}</dd>
          {checklist && checklist.total > 0 && (
            <>
              <dt>Checklist</dt>
              <dd>
                {checklist.done}/{checklist.total}
              </dd>
            </>
          )}
          {details.stale && (
            <>
              <dt>Stale</dt>
              <dd style={{ color: 'var(--warning)' }}>A linked file changed after this one</dd>
            </>
          )}
        </>
      )}
    </dl>
  );
}

/** The floating panel of the selected star. */
export function SidePanel({ node, details, project, currentSlug, agents, onClose }: SidePanelProps) {
  const file = node.kind === 'file' && node.fileId !== undefined;
  const here = file ? agents.filter((entry) => entry.project === node.project && entry.file_id === node.fileId) : [];
  return (
    <aside className="side-panel" aria-label="Star details">
      <div className="card-head">
        <Badge node={node} />
        <span className="spacer" />
        <button type="button" className="btn ghost sm icon-btn" aria-label="Close (Esc)" onClick={onClose}>
          <IconClose size={16} />
        </button>
      </div>
      <div className="body">
        <h2>{node.title}</h2>
        {node.summary && <p className="summary">{node.summary}</p>}
        {file ? (
          <FileFields node={node} details={details} />
        ) : (
          <dl className="fields">
            <dt>Files</dt>
            <dd>{formatNumber(project?.files ?? 0)}</dd>
            <dt>Plan</dt>
            <dd>{project?.plan?.pct ?? 0}% done</dd>
          </dl>
        )}
        {here.length > 0 && (
          <div className="row wrap">
            {here.map((entry) => (
              <span className="pill accent" key={entry.agent}>
                {agentIdentity(entry.agent).label} is {entry.action === 'write' ? 'writing' : 'reading'} this now
              </span>
            ))}
          </div>
        )}
        <div className="row wrap panel-actions">
          {file && node.fileId !== undefined ? (
            <Link className="btn primary" to={filePath(node.project, node.fileId)}>
              <IconFile size={16} /> Open the full file
            </Link>
          ) : (
            <>
              <Link className="btn primary" to={`/board/${node.project}`}>
                <IconBoard size={16} /> Open the board
              </Link>
              {node.project !== currentSlug && (
                <Link className="btn" to={`/cluster/${node.project}`}>
                  Explore <IconArrowRight size={16} />
                </Link>
              )}
            </>
          )}
        </div>
      </div>
    </aside>
  );
}
