import { createRoot } from 'react-dom/client';
import { Modal } from './Modal';

export interface YesNoOptions {
  /** The button that answers yes; "Yes" unless given. */
  yes?: string;
  /** The button that answers no, focused first; "No" unless given. */
  no?: string;
  /** More words under the question. */
  detail?: string;
  /** Styles the yes button as a destructive action. */
  destructive?: boolean;
}

/**
 * Asks a yes/no question in the page's own dialog and resolves with the
 * answer; Escape, the close button and the backdrop answer no. Used in place
 * of the browser's confirm, which the desktop window cannot show.
 */
export function askYesNo(question: string, { yes = 'Yes', no = 'No', detail, destructive }: YesNoOptions = {}): Promise<boolean> {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const root = createRoot(host);
  return new Promise<boolean>((resolve) => {
    let answered = false;
    function answer(value: boolean) {
      if (answered) return;
      answered = true;
      resolve(value);
      // Unmount after this event has finished, so focus goes back where it was.
      queueMicrotask(() => {
        root.unmount();
        host.remove();
      });
    }
    root.render(
      <Modal title={question} onClose={() => answer(false)} width={440}>
        {detail && <p className="muted">{detail}</p>}
        <div className="row">
          <span className="spacer" />
          <button type="button" className="btn ghost" onClick={() => answer(false)}>
            {no}
          </button>
          <button type="button" className={destructive ? 'btn danger' : 'btn primary'} onClick={() => answer(true)}>
            {yes}
          </button>
        </div>
      </Modal>,
    );
  });
}
