import { Component, type ReactNode } from 'react';
import { ErrorState } from './kit/states';

const NOT_LOADED = new Error(
  'This page could not be loaded. The engine may have been updated while the window stayed open: reload to get the new version.',
);
const NOT_SHOWN = new Error('This page failed to show. Try again, or go to another page.');

// What browsers say when the code of a view could not be fetched.
const CHUNK_FAILURE = /dynamically imported module|Importing a module script failed|error loading dynamically imported module|Loading chunk/i;

/** True for an error that says a view's code could not be fetched. */
export function isChunkLoadError(error: unknown): boolean {
  if (!(error instanceof Error)) return false;
  return error.name === 'ChunkLoadError' || CHUNK_FAILURE.test(error.message);
}

interface ViewBoundaryProps {
  children: ReactNode;
  /** The route the view was shown for; leaving it clears a failure. */
  route?: string;
}

interface ViewBoundaryState {
  /** The route the failure happened on ('' until it is known), or null while all is well. */
  failedOn: string | null;
  chunk: boolean;
}

/**
 * Catches a view whose code could not be fetched (offering a reload for the
 * new version) or that failed to draw (offering to draw it again).
 */
export class ViewBoundary extends Component<ViewBoundaryProps, ViewBoundaryState> {
  override state: ViewBoundaryState = { failedOn: null, chunk: false };

  static getDerivedStateFromError(error: unknown): Partial<ViewBoundaryState> {
    return { failedOn: '', chunk: isChunkLoadError(error) };
  }

  static getDerivedStateFromProps(props: ViewBoundaryProps, state: ViewBoundaryState): Partial<ViewBoundaryState> | null {
    if (state.failedOn === '') return { failedOn: props.route ?? '' };
    if (state.failedOn !== null && state.failedOn !== (props.route ?? '')) return { failedOn: null };
    return null;
  }

  override render() {
    if (this.state.failedOn === null) return this.props.children;
    const { chunk } = this.state;
    return (
      <div className="page">
        <ErrorState
          error={chunk ? NOT_LOADED : NOT_SHOWN}
          onRetry={() => (chunk ? window.location.reload() : this.setState({ failedOn: null, chunk: false }))}
        />
      </div>
    );
  }
}
