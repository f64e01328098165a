import { useEffect, useRef } from 'react';

// The open layers (dialogs, the command palette), the most recently opened
// last. Escape belongs to the topmost one alone.
const stack: object[] = [];

/** Whether the layer is the topmost open one. */
export function isTopLayer(layer: object): boolean {
  return stack[stack.length - 1] === layer;
}

/**
 * Registers an open layer while `open` is true and gives it Escape when it is
 * the topmost one: the key is then stopped in the capture phase, so no layer
 * underneath, shortcut or field sees it. Returns the layer's handle.
 */
export function useEscapeLayer(open: boolean, onEscape: () => void): object {
  const layer = useRef<object>({}).current;
  const handler = useRef(onEscape);
  useEffect(() => {
    handler.current = onEscape;
  });

  useEffect(() => {
    if (!open) return undefined;
    stack.push(layer);
    function onKeyDown(event: KeyboardEvent) {
      if (event.key !== 'Escape' || !isTopLayer(layer)) return;
      event.stopPropagation();
      event.preventDefault();
      handler.current();
    }
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      const at = stack.lastIndexOf(layer);
      if (at >= 0) stack.splice(at, 1);
    };
  }, [open, layer]);

  return layer;
}
