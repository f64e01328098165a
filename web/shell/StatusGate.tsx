import { useState, type ReactNode } from 'react';
import { useApp } from '../engine/app-state';
import { IconWarning } from './kit/icons';
import { newVisit, VisitContext } from './visit';

/** The fixed beginning of every engine token. */
const TOKEN_PREFIX = 'qt_';

/** The start-up screen: while the engine is reached, and while the first page is chosen. */
export function Connecting() {
  return (
    <div className="state full" aria-busy="true">
      <img
        src="./icon.svg"
        width={48}
        height={48}
        alt=""
        style={{ animation: 'fade-in 1.2s ease-in-out infinite alternate' }}
      />
      <p>Connecting to the engine…</p>
    </div>
  );
}

function DriveMissing() {
  const { statusMessage, retry } = useApp();
  return (
    <div className="gate">
      <div className="drive-missing card card-pad stack" role="alert">
        <div className="row warn-head">
          <IconWarning size={22} />
          <h2 style={{ fontSize: 'var(--fs-20)' }}>Your Quillanthorpe drive is not connected</h2>
        </div>
        {statusMessage && <p className="message">{statusMessage}</p>}
        <p className="muted">
          Nothing is lost: every project lives on that drive. Plug it back in and press Try again. If the drive now has a
          different letter, open Health after reconnecting and press Fix to point Quillanthorpe at it.
        </p>
        <div className="row">
          <button type="button" className="btn primary" onClick={retry}>
            Try again
          </button>
        </div>
      </div>
    </div>
  );
}

function SignIn() {
  const { status, statusMessage, retry, setToken } = useApp();
  const [token, setTokenText] = useState('');
  const offline = status === 'offline';
  return (
    <div className="gate">
      <div className="drive-missing card card-pad stack" role="alert">
        <h2 style={{ fontSize: 'var(--fs-20)' }}>
          {offline ? 'The engine is not running' : 'Open Velmo Quillanthorpe from the Start menu'}
        </h2>
        <p className="muted">
          {offline
            ? 'The Quillanthorpe engine on this PC did not answer. Open Velmo Quillanthorpe from the Start menu, which starts the engine and opens this window signed in.'
            : 'This window is not signed in to the engine on this PC. Opening Velmo Quillanthorpe from the Start menu signs it in automatically.'}
        </p>
        {statusMessage !== '' && status !== 'no_token' && <p className="small muted">{statusMessage}</p>}
        <div className="row">
          <button type="button" className="btn primary" onClick={retry}>
            Try again
          </button>
        </div>
        <details>
          <summary className="small muted" style={{ cursor: 'pointer' }}>
            Advanced: paste an engine token
          </summary>
          <div className="row" style={{ marginTop: 8 }}>
            <input
              className="field"
              aria-label="Engine token"
              placeholder={`${TOKEN_PREFIX}…`}
              value={token}
              spellCheck={false}
              autoComplete="off"
              onChange={(event) => setTokenText(event.target.value)}
            />
            <button
              type="button"
              className="btn"
              disabled={token.trim() === ''}
              onClick={() => setToken(token.trim())}
            >
              Use token
            </button>
          </div>
        </details>
      </div>
    </div>
  );
}

/** Mounted exactly while the gate is open, so each opening is a stay of its own. */
function Open({ children }: { children: ReactNode }) {
  const [visit] = useState(newVisit);
  return <VisitContext.Provider value={visit}>{children}</VisitContext.Provider>;
}

/** Every page waits here until the engine answers and the page is signed in. */
export function StatusGate({ children }: { children: ReactNode }) {
  const { status } = useApp();
  switch (status) {
    case 'ok':
      return <Open>{children}</Open>;
    case 'starting':
      return <Connecting />;
    case 'drive_missing':
      return <DriveMissing />;
    default:
      return <SignIn />;
  }
}
