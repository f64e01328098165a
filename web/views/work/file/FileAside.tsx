import { Link } from 'react-router';
import type { PresenceEntry } from '../../../engine/app-state';
import type { ProjectFile } from '../../../engine/types';
import { formatNumber, relativeTime } from '../../../shell/kit/format';
import { agentIdentity } from '../../../shell/kit/identity';
import { shownFields, type LinkedFile } from './fileLogic';
import { FrontMatterField } from './FrontMatterField';

export interface FileAsideProps {
  slug: string;
  file: ProjectFile;
  fields: [string, string][];
  here: PresenceEntry[];
  linked: LinkedFile[];
}

export function FileAside({ slug, file, fields, here, linked }: FileAsideProps) {
  return (
    <aside className="stack" style={{ gap: 'var(--sp-4)' }}>
      <section className="card card-pad" aria-label="Details">
        <dl className="fields">
          <dt>Status</dt>
          <dd>{file.status}</dd>
          <dt>Updated</dt>
          <dd>{relativeTime(file.updated)}</dd>
          <dt>Last edit</dt>
          <dd>{agentIdentity(file.author).label}</dd>
          <dt>Version</dt>
          <dd className="mono">{(file.version ?? '').slice(0, 12)}</dd>
          <dt>Size</dt>
          <dd>{formatNumber(file.tokens)} tokens</dd>
          {shownFields(fields).map(([k, v], i) => (
            <FrontMatterField key={`${k}-${i}`} k={k} v={v} />
          ))}
        </dl>
      </section>
      {here.length > 0 && (
        <section className="card card-pad row wrap" aria-label="Agents here now">
          {here.map((entry) => (
            <span key={entry.agent} className="pill accent">
              {agentIdentity(entry.agent).label} is {entry.action === 'write' ? 'writing' : 'reading'} this now
            </span>
          ))}
        </section>
      )}
      <section className="card" aria-label="Linked files">
        <div className="card-head">
          <h2>Linked files</h2>
        </div>
        {linked.length === 0 ? (
          <p className="card-pad muted">No links yet.</p>
        ) : (
          <ul className="list">
            {linked.map((link) => (
              <li key={link.id}>
                <Link to={`/file/${slug}/${encodeURIComponent(link.id)}`}>{link.title}</Link>
                <div className="small muted">
                  {link.direction === 'in' ? 'links here' : 'linked from this file'} · {link.type}
                </div>
              </li>
            ))}
          </ul>
        )}
      </section>
    </aside>
  );
}
