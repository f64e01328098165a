import { useEffect, useState, type RefObject } from 'react';

const MIN_WIDTH = 240;

/** The element's client width, rounded and at least 240, kept up to date by a resize observer. */
export function useWidth(ref: RefObject<HTMLElement | null>, initial: number): number {
  const [width, setWidth] = useState(initial);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === 'undefined') return undefined;
    // The observer reports the first size as soon as it observes.
    const observer = new ResizeObserver(() => setWidth(Math.max(MIN_WIDTH, Math.round(element.clientWidth))));
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}
