import type { DiffLine } from '../../../shell/kit/diff';
import { diffRows } from './fileLogic';

export function DiffLines({ lines }: { lines: readonly DiffLine[] }) {
  const rows = diffRows(lines);
  if (rows.length === 0) return <p className="muted">No changes.</p>;
  return (
    <div className="diff" role="region" aria-label="Changes" tabIndex={0}>
      {rows.map((row, i) => (
        <span key={i} className={row.kind}>
          {row.text}
        </span>
      ))}
    </div>
  );
}
