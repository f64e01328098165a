import type { CSSProperties, ReactNode } from 'react';
import { isApiError } from '../../engine/client';
import { failureText } from './failure';
import { IconWarning } from './icons';

export interface EmptyStateProps {
  title: string;
  children?: ReactNode;
  action?: ReactNode;
}

/** Placeholder for content that is empty. */
export function EmptyState({ title, children, action }: EmptyStateProps) {
  return (
    <div className="state" role="status">
      <svg width="56" height="56" viewBox="0 0 56 56" aria-hidden="true" focusable="false">
        <circle cx="28" cy="28" r="6" fill="var(--hi)" opacity={0.9} />
        <circle cx="28" cy="28" r="17" fill="none" stroke="var(--border-strong)" strokeDasharray="2 5" />
        <circle cx="45" cy="28" r="2.5" fill="var(--t-decision)" />
      </svg>
      <h2>{title}</h2>
      {children !== undefined && children !== null && <p>{children}</p>}
      {action}
    </div>
  );
}

const errorTexts: Readonly<Record<string, string>> = {
  engine_offline:
    'The engine on this PC is not running. Open Velmo Quillanthorpe from the Start menu to start it again.',
  not_found: 'This item no longer exists. Another agent may have archived or renamed it.',
  forbidden: 'This connection has read access only.',
  rate_limited: 'Too many requests at once. Wait a moment and try again.',
};

/** What the user is told about a failure: a fixed text for known engine codes, else its message. */
export function errorText(error: unknown): string {
  if (isApiError(error)) return errorTexts[error.code] ?? error.message;
  return failureText(error);
}

export interface ErrorStateProps {
  error: unknown;
  onRetry?: () => void;
}

/** Placeholder for a failed fetch, with a retry when the caller offers one. */
export function ErrorState({ error, onRetry }: ErrorStateProps) {
  return (
    <div className="state error" role="alert">
      <IconWarning size={32} />
      <h2>Something went wrong</h2>
      <p>{errorText(error)}</p>
      {onRetry && (
        <button type="button" className="btn" onClick={onRetry}>
          Try again
        </button>
      )}
    </div>
  );
}

export interface SkeletonProps {
  h?: number;
  w?: string;
  style?: CSSProperties;
}

/** One shimmering loading bar. */
export function Skeleton({ h = 16, w = '100%', style }: SkeletonProps) {
  return <div className="skeleton" aria-hidden="true" style={{ height: h, width: w, ...style }} />;
}

/** A block of loading bars: a heading bar, then bars that get shorter. */
export function SkeletonRows({ rows = 4 }: { rows?: number }) {
  const bars = [<Skeleton key={0} h={28} w="40%" />];
  // From the eighth bar on the narrowing would reach zero; keep such bars at 12 %.
  for (let k = 1; k < rows; k++) bars.push(<Skeleton key={k} w={`${Math.max(12, 90 - 12 * k)}%`} />);
  return (
    <div className="stack" aria-busy="true" aria-label="Loading">
      {bars}
    </div>
  );
}
