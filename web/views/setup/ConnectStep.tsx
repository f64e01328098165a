import type { Connection } from '../../engine/types';
import { IconPlug } from '../../shell/kit/icons';
import { AlertLine } from './AlertLine';
import { useFocusOnMount } from './useFocusOnMount';

export interface ConnectStepProps {
  /** The Claude Code entry of the connection list, when it is known. */
  claude: Connection | null;
  error: string;
  busy: boolean;
  onConnect: () => void;
  onSkip: () => void;
}

export function ConnectStep({ claude, error, busy, onConnect, onSkip }: ConnectStepProps) {
  const first = useFocusOnMount<HTMLButtonElement>();
  const label = busy ? 'Connecting…' : claude?.registered ? 'Reconnect Claude Code' : 'Connect Claude Code';
  return (
    <>
      <div className="step-n">Step 2 of 2</div>
      <h1>Connect Claude Code</h1>
      <p className="lead">
        Claude Code will read this project's brief whenever you start a session, and write down what it did. Your
        Claude Code settings are backed up first; nothing else in them changes.
      </p>
      {claude && !claude.detected && (
        <p className="hint">
          Claude Code isn't installed on this PC yet. You can connect now; it takes effect once it's installed.
        </p>
      )}
      <AlertLine text={error} />
      <div className="row wrap">
        <button type="button" className="btn primary lg" ref={first} disabled={busy} onClick={onConnect}>
          <IconPlug size={16} /> {label}
        </button>
        <button type="button" className="btn ghost lg" disabled={busy} onClick={onSkip}>
          Skip for now
        </button>
      </div>
    </>
  );
}
