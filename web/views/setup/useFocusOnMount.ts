import { useEffect, useRef } from 'react';

/**
 * Focuses the element once it is shown, without scrolling to it: in a window
 * too short for the step, the browser would otherwise scroll the step's
 * heading out of view to bring its first control into it.
 */
export function useFocusOnMount<T extends HTMLElement>() {
  const element = useRef<T>(null);
  useEffect(() => {
    element.current?.focus({ preventScroll: true });
  }, []);
  return element;
}
