import type { BackupPlan } from '../../engine/types';
import { Modal } from '../../shell/kit/Modal';
import { backupLine, lastPushText } from './connectionLogic';

export interface BackupDialogProps {
  plan: BackupPlan;
  ticks: Readonly<Record<string, boolean>>;
  onTick: (project: string, ticked: boolean) => void;
  pushing: boolean;
  onPush: () => void;
  onClose: () => void;
}

/** The projects of a backup plan to tick before a push. */
export function BackupDialog({ plan, ticks, onTick, pushing, onPush, onClose }: BackupDialogProps) {
  const selected = plan.items.filter((item) => item.allowed && ticks[item.project]).length;
  const pushText = pushing ? 'Pushing…' : selected > 0 ? `Push ${selected} now` : 'Push now';
  return (
    <Modal title="Push to GitHub" width={640} onClose={onClose}>
      <p>
        {/* Without a remote set up there is no address to name: the items say why they can't go. */}
        Pick the projects to push{plan.remote_base ? <> to <code>{plan.remote_base}</code></> : null}. Counts compare with
        the last push from this PC.
      </p>
      <div className="stack backup-items" role="group" aria-label="Projects to push">
        {plan.items.map((item) => (
          <label key={item.project} className="row backup-item" style={item.allowed ? undefined : { opacity: 0.55 }}>
            <input
              type="checkbox"
              checked={item.allowed && Boolean(ticks[item.project])}
              disabled={!item.allowed}
              onChange={(event) => onTick(item.project, event.target.checked)}
            />
            <span>
              <b>{item.project}</b>
              <span className="small muted backup-detail">
                {backupLine(item)} · last push {lastPushText(item.last_push)}
              </span>
            </span>
          </label>
        ))}
      </div>
      <div className="row dialog-foot">
        <span className="muted small">{selected > 0 ? `${selected} selected` : 'Nothing selected'}</span>
        <span className="spacer" />
        <button type="button" className="btn ghost" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="btn primary" disabled={selected === 0 || pushing} onClick={onPush}>
          {pushText}
        </button>
      </div>
    </Modal>
  );
}
