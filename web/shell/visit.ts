import { createContext, useContext, useRef } from 'react';

/**
 * One stay of the user in the app: from the moment the status gate opens to
 * the moment it closes. Moving between the layout and the onboarding is part
 * of the same stay.
 */
export interface Visit {
  /** The what's-new dialog has had its turn in this stay. */
  whatsNewRan: boolean;
}

export const VisitContext = createContext<Visit | null>(null);

export const newVisit = (): Visit => ({ whatsNewRan: false });

/** The current stay; outside the gate (in a view's own test), a stay of the caller's own. */
export function useVisit(): Visit {
  const own = useRef<Visit | null>(null);
  const scoped = useContext(VisitContext);
  own.current ??= newVisit();
  return scoped ?? own.current;
}
