import { Component, type ReactNode } from 'react';
import { ErrorState } from './states';

const NOT_LOADED = new Error(
  'This page could not be loaded. The engine may have been updated while the window stayed open: reload to get the new version.',
);

/** Catches a view whose code could not be fetched or that failed to draw, and offers a reload. */
export class ViewBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="page">
        <ErrorState error={NOT_LOADED} onRetry={() => window.location.reload()} />
      </div>
    );
  }
}
