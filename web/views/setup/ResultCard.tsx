import type { ConnectResult } from '../../engine/types';
import { IconCheck, IconWarning } from '../../shell/kit/icons';
import { backupsText, resultNotes } from './connectionLogic';

function CodexHooks() {
  return (
    <div className="explain">
      <p>
        <b>Why Codex asks you to trust its hooks.</b> A hook is a small command Codex runs at the start and end of a
        session and after each edit; ours writes one line in the project timeline. Codex will not run a new hook until
        you say it may, so nothing runs behind your back.
      </p>
      <ol>
        <li>Open Codex in any folder.</li>
        <li>
          Type <code>/hooks</code> and press Enter.
        </li>
        <li>Find the three hooks marked Quillanthorpe and choose Trust.</li>
      </ol>
      <p>
        You only do this once. Until then Codex still reads and writes the projects; it just isn't recorded
        automatically.
      </p>
    </div>
  );
}

/** What the user must still do after a connect. */
export function ResultCard({ result }: { result: ConnectResult }) {
  const backups = backupsText(result.backups ?? []);
  return (
    <section className="card card-pad stack result-card" role="status" aria-label="What to do next">
      <h2 className="row">
        <IconCheck size={18} /> One more step for {result.status?.label || result.client}
      </h2>
      <p>{result.restart || result.status?.restart}</p>
      {result.client === 'codex' && result.status?.hooks === true && <CodexHooks />}
      {resultNotes(result).map((note) => (
        <p key={note} className="row small muted">
          <IconWarning size={14} /> {note}
        </p>
      ))}
      {backups && (
        <p className="small muted">
          Backup of the old settings: <code>{backups.first}</code>
          {backups.more}
        </p>
      )}
    </section>
  );
}
