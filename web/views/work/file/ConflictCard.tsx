import { useMemo } from 'react';
import { lineDiff } from '../../../shell/kit/diff';
import { DiffLines } from './DiffLines';

export interface ConflictCardProps {
  theirs: string;
  mine: string;
  saving: boolean;
  onChange: (text: string) => void;
  onSaveMine: () => void;
  onKeepTheirs: () => void;
}

/** Their stored text beside the user's edit: nothing is overwritten until the user picks a way out. */
export function ConflictCard({ theirs, mine, saving, onChange, onSaveMine, onKeepTheirs }: ConflictCardProps) {
  const diff = useMemo(() => lineDiff(theirs, mine), [theirs, mine]);
  return (
    <section className="card card-pad conflict stack" aria-label="Conflict" role="alert">
      <h2>Someone else changed this file while you were editing</h2>
      <p>
        Nothing was overwritten. Their version is in the middle; what changed between theirs and yours is on the right.
        Edit yours on the left, then save it over their version.
      </p>
      <div className="conflict-grid">
        <div>
          <div className="small muted lbl">Yours (editable)</div>
          <textarea
            className="code"
            aria-label="Your version"
            spellCheck={false}
            value={mine}
            onChange={(event) => onChange(event.target.value)}
          />
        </div>
        <div>
          <div className="small muted lbl">Theirs (now on disk)</div>
          <pre tabIndex={0}>{theirs}</pre>
        </div>
        <div>
          <div className="small muted lbl">Theirs → yours</div>
          <DiffLines lines={diff} />
        </div>
      </div>
      <div className="row">
        <button type="button" className="btn primary" disabled={saving} onClick={onSaveMine}>
          Save mine over theirs
        </button>
        <button type="button" className="btn ghost" onClick={onKeepTheirs}>
          Keep theirs, drop mine
        </button>
      </div>
    </section>
  );
}
