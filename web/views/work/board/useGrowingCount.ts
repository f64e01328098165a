import { useEffect, useState } from 'react';

/** Cards a list draws at once: more than a tall screen shows. */
export const FIRST_COUNT = 40;
/** Cards added in each later task. */
export const COUNT_STEP = 60;

/**
 * How many items of a long list to draw: the first screenful at once, then
 * the rest a step per task, so a project of thousands of tasks shows its
 * board without first making every card, and the page answers keys and
 * clicks between the steps. Grows until it covers `total`.
 */
export function useGrowingCount(total: number): number {
  const [count, setCount] = useState(FIRST_COUNT);
  useEffect(() => {
    if (count >= total) return undefined;
    const timer = setTimeout(() => setCount((shown) => shown + COUNT_STEP));
    return () => clearTimeout(timer);
  }, [count, total]);
  return count;
}
