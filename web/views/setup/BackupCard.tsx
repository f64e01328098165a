import { useEffect, useRef, useState } from 'react';
import { useApp } from '../../engine/app-state';
import type { BackupPlan, BackupResult } from '../../engine/types';
import { failureText } from '../../shell/kit/failure';
import { IconCheck, IconWarning } from '../../shell/kit/icons';
import { BackupDialog } from './BackupDialog';
import { pushToast } from './connectionLogic';

type Busy = 'none' | 'plan' | 'push';

function BackupOutcome({ result }: { result: BackupResult }) {
  return (
    <div className="stack backup-result" role="status">
      {result.pushed.map((entry) => (
        <div key={entry.project} className="row small">
          <IconCheck size={14} /> {entry.project} pushed to <code>{entry.remote}</code>
        </div>
      ))}
      {result.failed.map((entry) => (
        <div key={entry.project} className="row small backup-failed">
          <IconWarning size={14} /> {entry.project}: {entry.error}
        </div>
      ))}
    </div>
  );
}

/** A manual push of chosen projects to their own private repositories. */
export function BackupCard() {
  const { api, toast } = useApp();
  const [plan, setPlan] = useState<BackupPlan | null>(null);
  const [ticks, setTicks] = useState<Record<string, boolean>>({});
  const [busy, setBusy] = useState<Busy>('none');
  const [result, setResult] = useState<BackupResult | null>(null);
  // The button gives up the focus while it waits for the plan, so the dialog has
  // nothing to give it back to: once the dialog is gone the button takes it again.
  const pushButton = useRef<HTMLButtonElement>(null);
  const dialogOpen = plan !== null;
  const wasOpen = useRef(false);
  useEffect(() => {
    const lost = document.activeElement === null || document.activeElement === document.body;
    if (wasOpen.current && !dialogOpen && lost) pushButton.current?.focus();
    wasOpen.current = dialogOpen;
  }, [dialogOpen]);

  async function loadBackupPlan() {
    setBusy('plan');
    setResult(null);
    try {
      setTicks({});
      setPlan(await api.backupPlan());
    } catch (failure) {
      toast(failureText(failure), 'bad');
    } finally {
      setBusy('none');
    }
  }

  async function push() {
    if (!plan) return;
    const chosen = plan.items.filter((item) => item.allowed && ticks[item.project]).map((item) => item.project);
    if (chosen.length === 0) return;
    setBusy('push');
    try {
      const answer = await api.backup(chosen);
      setResult(answer);
      setPlan(null);
      const { text, tone } = pushToast(answer);
      toast(text, tone);
    } catch (failure) {
      toast(failureText(failure), 'bad');
    } finally {
      setBusy('none');
    }
  }

  // The dialog stays outside the card: the card's backdrop filter would hold its fixed backdrop.
  return (
    <>
      <section className="card" aria-label="GitHub backup">
        <div className="card-head">
          <h2>GitHub backup</h2>
          <span className="pill">manual only</span>
          <span className="spacer" />
          <button
            ref={pushButton}
            type="button"
            className="btn primary"
            disabled={busy !== 'none'}
            onClick={loadBackupPlan}
          >
            {busy === 'plan' ? 'Checking…' : 'Push to GitHub'}
          </button>
        </div>
        <div className="card-pad stack">
          <p className="small muted">
            Your projects live on this PC. Nothing goes to GitHub until you press Push to GitHub, check what will be sent,
            and confirm. Each project goes to its own private repo; private projects never leave this PC.
          </p>
          {result && <BackupOutcome result={result} />}
        </div>
      </section>
      {plan && (
        <BackupDialog
          plan={plan}
          ticks={ticks}
          onTick={(project, ticked) => setTicks((previous) => ({ ...previous, [project]: ticked }))}
          pushing={busy === 'push'}
          onPush={push}
          onClose={() => setPlan(null)}
        />
      )}
    </>
  );
}
