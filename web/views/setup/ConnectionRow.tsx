import { useEffect, useRef } from 'react';
import type { Access, Connection } from '../../engine/types';
import { IconPlug } from '../../shell/kit/icons';
import { clientColors } from '../../shell/kit/identity';
import { clientBadge, clientBlurb, clientLabel, connectionStatus, lightTone, rowActions } from './connectionLogic';

export interface ConnectionRowProps {
  connection: Connection;
  access: Access;
  busy: boolean;
  onApply: (disconnect: boolean) => void;
  onChooseAccess: (access: Access) => void;
}

const accessOptions: readonly { access: Access; text: string; title: string }[] = [
  { access: 'write', text: 'Read and write', title: 'Reads and writes project files' },
  { access: 'read', text: 'Read only', title: 'Reads only; every write is refused' },
];

/** One AI client: its logo, state and the buttons its state allows. */
export function ConnectionRow({ connection, access, busy, onApply, onChooseAccess }: ConnectionRowProps) {
  const status = connectionStatus(connection);
  const actions = rowActions(connection, status);
  const label = clientLabel(connection);
  const blurb = clientBlurb(connection.client);
  const disconnectText = busy ? 'Working…' : status.light === 'bad' ? 'Remove' : 'Disconnect';
  const connectText = busy ? 'Connecting…' : connection.registered ? 'Repair' : 'Connect';

  // A button gives up the focus while its row is busy, and the one pressed may
  // be gone once the list is reloaded: the row then gives the focus to the
  // pressed access button or to its last action, so the keyboard stays here.
  const actionsBox = useRef<HTMLDivElement>(null);
  const refocus = useRef<{ kind: 'access' | 'apply'; endedWith: Connection | null } | null>(null);
  useEffect(() => {
    const pending = refocus.current;
    if (!pending || busy) return;
    if (pending.endedWith === null) pending.endedWith = connection;
    else if (pending.endedWith !== connection) refocus.current = null; // the reloaded entry: the last chance
    const lost = document.activeElement === null || document.activeElement === document.body;
    const box = actionsBox.current;
    if (!lost || !box) return;
    const target =
      pending.kind === 'access'
        ? box.querySelector<HTMLButtonElement>('.seg button[aria-pressed="true"]')
        : box.querySelector<HTMLButtonElement>(':scope > button:last-of-type');
    target?.focus();
  }, [busy, connection]);
  const start = (kind: 'access' | 'apply', action: () => void) => {
    refocus.current = { kind, endedWith: null };
    action();
  };

  return (
    <div className="conn-row" data-client={connection.client}>
      <div
        className="client-logo"
        aria-hidden="true"
        style={{ background: clientColors[connection.client] ?? 'var(--muted)' }}
      >
        {clientBadge(connection.client)}
      </div>
      <div className="conn-main">
        <div className="row wrap">
          <strong>{label}</strong>
          <span className={`light ${status.light}`} />
          <span className="conn-word" style={{ color: lightTone[status.light] }}>
            {status.word}
          </span>
          {connection.registered && access === 'read' && <span className="pill">read only</span>}
        </div>
        <div className="small muted">{status.line}</div>
        {blurb && <div className="small muted">{blurb}</div>}
      </div>
      <div className="conn-actions" ref={actionsBox}>
        <div className="seg" role="group" aria-label={`What ${label} may do`}>
          {accessOptions.map((option) => (
            <button
              key={option.access}
              type="button"
              title={option.title}
              aria-pressed={access === option.access}
              disabled={busy}
              onClick={() => start('access', () => onChooseAccess(option.access))}
            >
              {option.text}
            </button>
          ))}
        </div>
        {actions.disconnect && (
          <button
            type="button"
            className="btn ghost"
            aria-label={`Disconnect ${label}`}
            disabled={busy}
            onClick={() => start('apply', () => onApply(true))}
          >
            {disconnectText}
          </button>
        )}
        {actions.connect && (
          <button
            type="button"
            className="btn primary"
            aria-label={`Connect ${label}`}
            disabled={busy}
            onClick={() => start('apply', () => onApply(false))}
          >
            <IconPlug size={15} /> {connectText}
          </button>
        )}
      </div>
    </div>
  );
}
