import { Component, type ReactNode } from 'react';
import { ErrorState } from './states';

const NOT_LOADED = new Error(
  'This page could not be loaded. The engine may have been updated while the window stayed open: reload to get the new version.',
);

interface ViewBoundaryProps {
  children: ReactNode;
  /** The route the view was shown for; leaving it clears a failure. */
  route?: string;
}

interface ViewBoundaryState {
  failedOn: string | null;
}

/** Catches a view whose code could not be fetched or that failed to draw, and offers a reload. */
export class ViewBoundary extends Component<ViewBoundaryProps, ViewBoundaryState> {
  override state: ViewBoundaryState = { failedOn: null };

  static getDerivedStateFromError(): Partial<ViewBoundaryState> {
    return { failedOn: '' };
  }

  static getDerivedStateFromProps(props: ViewBoundaryProps, state: ViewBoundaryState): Partial<ViewBoundaryState> | null {
    if (state.failedOn === '') return { failedOn: props.route ?? '' };
    if (state.failedOn !== null && state.failedOn !== (props.route ?? '')) return { failedOn: null };
    return null;
  }

  override render() {
    if (this.state.failedOn === null) return this.props.children;
    return (
      <div className="page">
        <ErrorState error={NOT_LOADED} onRetry={() => window.location.reload()} />
      </div>
    );
  }
}
