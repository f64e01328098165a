import type { ProjectFile } from '../../../engine/types';
import { formatNumber } from '../../../shell/kit/format';
import { typeColor } from '../../../shell/kit/identity';
import { Kbd } from '../../../shell/kit/shortcuts';
import { readOnlyNotes } from './fileLogic';
import type { FileDirectory } from './links';
import { MarkdownBody } from './MarkdownBody';

export function SummaryCard({ file, readOnly }: { file: ProjectFile; readOnly: 'engine' | 'asset' | null }) {
  const total = file.checklist?.total ?? 0;
  return (
    <section
      className="card summary-card"
      aria-label="Summary"
      style={{ borderLeftColor: typeColor(file.type, file.status) }}
    >
      <div className="row small muted">
        <span className="type-badge">{file.type}</span>
        <span>{file.status}</span>
        {file.stale && <span className="pill warn">may be out of date</span>}
        {total > 0 && (
          <span>
            {file.checklist?.done ?? 0}/{total} ticked
          </span>
        )}
      </div>
      <p>{file.summary}</p>
      {readOnly && <p className="small muted read-only-note">{readOnlyNotes[readOnly]}</p>}
    </section>
  );
}

export interface FullTextCardProps {
  file: ProjectFile;
  body: string;
  slug: string;
  files: FileDirectory | null;
  shown: boolean;
  onToggle: () => void;
}

export function FullTextCard({ file, body, slug, files, shown, onToggle }: FullTextCardProps) {
  return (
    <section className="card" aria-label="Full text">
      <div className="card-head">
        <h2>Full text</h2>
        <span className="spacer" />
        <span className="small muted">{formatNumber(file.tokens)} tokens</span>
        <button type="button" className="btn ghost sm" aria-expanded={shown} onClick={onToggle}>
          {shown ? 'Hide' : 'Show'} <Kbd keys="b" />
        </button>
      </div>
      {shown && (
        <div className="card-pad">
          <MarkdownBody text={body} project={slug} path={file.path} files={files} />
        </div>
      )}
    </section>
  );
}
