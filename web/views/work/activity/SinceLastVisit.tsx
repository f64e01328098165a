import { Link } from 'react-router';
import { useApp } from '../../../engine/app-state';
import type { ChangesReport } from '../../../engine/types';
import type { AsyncState } from '../../../engine/useAsync';
import { ErrorState, SkeletonRows } from '../../../shell/kit/states';
import { changedProjects, visitLabel } from './activity';

/** What changed in each project since the user last left the page. */
export function SinceLastVisit({ lastVisit, changes }: { lastVisit: string; changes: AsyncState<ChangesReport> }) {
  const { projects } = useApp();
  const title = (slug: string) => projects.find((project) => project.slug === slug)?.title || slug;
  let body;
  if (changes.error) body = <ErrorState error={changes.error} onRetry={changes.reload} />;
  else if (!changes.data) body = <SkeletonRows rows={2} />;
  else {
    const changed = changedProjects(changes.data);
    body =
      changed.length === 0 ? (
        <p className="muted">Nothing changed. Every project is as you left it.</p>
      ) : (
        <div className="grid-3">
          {changed.map((block) => (
            <div key={block.slug}>
              <Link to={`/board/${block.slug}`}>{title(block.slug)}</Link>
              <div className="small muted">
                {block.updates} updates · {block.finished} finished · {block.decided} decided
              </div>
              <div className="small">By {block.by.join(', ')}</div>
            </div>
          ))}
        </div>
      );
  }
  return (
    <section className="card" aria-label="Since your last visit" style={{ marginBottom: 'var(--sp-5)' }}>
      <div className="card-head">
        <h2>Since your last visit</h2>
        <span className="spacer" />
        <span className="small muted">{visitLabel(lastVisit)}</span>
      </div>
      <div className="change-blocks">{body}</div>
    </section>
  );
}
