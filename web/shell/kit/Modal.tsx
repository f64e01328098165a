import { useEffect, useRef, type MouseEvent, type ReactNode } from 'react';
import { IconClose } from './icons';
import { isTopLayer, useEscapeLayer } from './layers';

export interface ModalProps {
  title: string;
  onClose: () => void;
  children?: ReactNode;
  width?: number;
}

const FIRST_FOCUS = 'input, textarea, select, button:not([data-modal-close])';
const FOCUSABLE = 'input, textarea, select, button, a[href]';

function focusable(dialog: HTMLElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => !el.hasAttribute('disabled'));
}

/** The one modal dialog: open while mounted; Escape, the close button and the backdrop close it. */
export function Modal({ title, onClose, children, width = 520 }: ModalProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });
  const layer = useEscapeLayer(true, () => close.current());

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const dialog = dialogRef.current;
    // The first control that can take focus: a disabled submit button cannot.
    const first = dialog ? [...dialog.querySelectorAll<HTMLElement>(FIRST_FOCUS)].find((el) => !el.matches(':disabled')) : null;
    first?.focus();

    function onKeyDown(event: KeyboardEvent) {
      // Escape is the layer's; Tab stays inside the topmost layer only.
      if (event.key !== 'Tab' || !dialog || !isTopLayer(layer)) return;
      const items = focusable(dialog);
      const first = items[0];
      const last = items[items.length - 1];
      if (!first || !last) return;
      if (event.shiftKey && document.activeElement === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && document.activeElement === last) {
        event.preventDefault();
        first.focus();
      }
    }
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      if (previous?.isConnected) previous.focus();
    };
  }, [layer]);

  function onBackdrop(event: MouseEvent<HTMLDivElement>) {
    if (event.target === event.currentTarget) close.current();
  }

  return (
    <div className="palette-backdrop dialog" onMouseDown={onBackdrop}>
      <div
        ref={dialogRef}
        className="palette"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        style={{ width: `min(${width}px, 94vw)`, maxWidth: '94vw' }}
      >
        <div className="card-head">
          <h2>{title}</h2>
          <span className="spacer" />
          <button
            type="button"
            className="btn ghost sm icon-btn"
            data-modal-close=""
            aria-label="Close (Esc)"
            onClick={() => close.current()}
          >
            <IconClose size={16} />
          </button>
        </div>
        <div className="card-pad stack dialog-body">{children}</div>
      </div>
    </div>
  );
}
