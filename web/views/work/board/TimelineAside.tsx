import type { TimelineEntry } from '../../../engine/types';
import { SkeletonRows } from '../../../shell/kit/states';
import { FeedLine } from './feed';

const FEED_LINES = 40;

export function TimelineAside({ entries, loading }: { entries: TimelineEntry[] | null; loading: boolean }) {
  const lines = (entries ?? []).filter((entry) => entry.event !== 'edit').slice(0, FEED_LINES);
  return (
    <aside className="card timeline-aside" aria-label="Timeline">
      <div className="card-head">
        <h2>Who did what</h2>
        <span className="spacer" />
        <span className="small muted">how and why</span>
      </div>
      {loading && !entries && (
        <div className="card-pad">
          <SkeletonRows rows={4} />
        </div>
      )}
      {entries && entries.length === 0 && (
        <p className="card-pad muted">Nothing yet. When an AI starts or finishes work, it shows here.</p>
      )}
      <ul className="feed" aria-live="polite">
        {lines.map((entry, index) => (
          <FeedLine key={`${entry.ts}|${entry.id}|${index}`} e={entry} />
        ))}
      </ul>
    </aside>
  );
}
